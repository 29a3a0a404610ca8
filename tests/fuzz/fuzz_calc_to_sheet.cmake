# Calculator bytes into ConvertFormulaToSheet with the English or a ","/";" table; short
# inputs are also checked against the retrying form of the rules.
rz_add_fuzz_target(fuzz_calc_to_sheet SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_calc_to_sheet.cpp" LIBS LumbraConv)
target_include_directories(fuzz_calc_to_sheet PRIVATE "${CMAKE_SOURCE_DIR}/tests/lumbra_conv")
