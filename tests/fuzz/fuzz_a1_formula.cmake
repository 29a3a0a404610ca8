# The office suite's A1 formulas into R1C1 text, and its link into a range's corner.
rz_add_fuzz_target(fuzz_a1_formula SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_a1_formula.cpp" LIBS LumbraConv MAX_SECONDS 10)
