# Spreadsheet language files: headers and name tables from any bytes.
rz_add_fuzz_target(fuzz_language_file SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_language_file.cpp" LIBS tavrin_dataexchange MAX_SECONDS 10)
