# Debian 12 packages only.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets OpenGL Concurrent Charts Network Test)
find_package(HDF5 REQUIRED COMPONENTS C)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil libswscale)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
find_package(libssh 0.10 CONFIG REQUIRED)

# CGNS ships neither a CMake config nor a .pc file.
find_path(CGNS_INCLUDE_DIR cgnslib.h PATH_SUFFIXES cgns)
find_library(CGNS_LIBRARY NAMES cgns)
if(NOT CGNS_INCLUDE_DIR OR NOT CGNS_LIBRARY)
  message(FATAL_ERROR "CGNS not found: install libcgns-dev")
endif()
# Included once more where a build adds the main project below its own
# (the fuzz targets'): the targets made here then exist already.
if(NOT TARGET orvik::cgns)
  add_library(orvik::cgns UNKNOWN IMPORTED)
  set_target_properties(orvik::cgns PROPERTIES
    IMPORTED_LOCATION ${CGNS_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${CGNS_INCLUDE_DIR})
endif()

# QtKeychain (qt5keychain-dev) for the desktop credential store.
if(NOT TARGET orvik::keychain)
  find_package(Qt5Keychain QUIET CONFIG)
  if(TARGET qt5keychain)
    add_library(orvik::keychain INTERFACE IMPORTED)
    set_target_properties(orvik::keychain PROPERTIES INTERFACE_LINK_LIBRARIES qt5keychain)
  else()
    find_path(QTKEYCHAIN_INCLUDE_DIR qt5keychain/keychain.h)
    find_library(QTKEYCHAIN_LIBRARY NAMES qt5keychain)
    if(NOT QTKEYCHAIN_INCLUDE_DIR OR NOT QTKEYCHAIN_LIBRARY)
      message(FATAL_ERROR "QtKeychain not found: install qt5keychain-dev")
    endif()
    add_library(orvik::keychain UNKNOWN IMPORTED)
    set_target_properties(orvik::keychain PROPERTIES
      IMPORTED_LOCATION ${QTKEYCHAIN_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${QTKEYCHAIN_INCLUDE_DIR})
  endif()
endif()
