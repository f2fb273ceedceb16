# One line per fuzz target: orvik_fuzz_target(fuzz_<name> <sources>...)
orvik_fuzz_target(fuzz_dataproperty core/dataproperty.cpp core/datapack.cpp core/geometry.cpp)
