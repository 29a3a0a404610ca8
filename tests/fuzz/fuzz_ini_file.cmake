rz_add_fuzz_target(fuzz_ini_file SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_ini_file.cpp" LIBS RZCommon)
