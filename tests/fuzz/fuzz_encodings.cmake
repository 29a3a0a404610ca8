rz_add_fuzz_target(fuzz_encodings SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_encodings.cpp" LIBS RZCommon)
