# A cell position and an R1C1 formula into ConvertFormulaToCalc.
rz_add_fuzz_target(fuzz_sheet_to_calc SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_sheet_to_calc.cpp" LIBS LumbraConv)
