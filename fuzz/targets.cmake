# One line per fuzz target: orvik_fuzz_target(fuzz_<name> <sources>...)
orvik_fuzz_target(fuzz_formula solution/formula.cpp)
orvik_fuzz_target(fuzz_datapack core/datapack.cpp core/geometry.cpp)
orvik_fuzz_target(fuzz_dataproperty core/dataproperty.cpp core/datapack.cpp core/geometry.cpp)
