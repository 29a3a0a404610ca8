# SYLK text into ParseSYLK, then every cell through ConvertFormulaToCalc.
rz_add_fuzz_target(fuzz_sylk SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_sylk.cpp" LIBS LumbraConv)
