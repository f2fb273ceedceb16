# One line per fuzz target: orvik_fuzz_target(fuzz_<name> <sources>...)
orvik_fuzz_target(fuzz_formula solution/formula.cpp)
orvik_fuzz_target(fuzz_datapack core/datapack.cpp core/geometry.cpp)
orvik_fuzz_target(fuzz_plot3dgrid core/datapack.cpp core/geometry.cpp core/preferences.cpp core/debuglog.cpp core/task.cpp core/taskmanager.cpp grid/memorymanager.cpp grid/gridmanager.cpp grid/grid.cpp grid/gridprecision.cpp grid/gridio.cpp grid/gridfiletype.cpp grid/largearray.cpp render/viewer/boxtreenode.cpp modules/plot3d/plot3drecord.cpp)
