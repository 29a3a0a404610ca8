rz_add_fuzz_target(fuzz_wildcard SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_wildcard.cpp" LIBS RZCommon)
