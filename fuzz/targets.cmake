# One line per fuzz target: orvik_fuzz_target(fuzz_<name> <sources>...)
