rz_add_fuzz_target(fuzz_engine_notices SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_engine_notices.cpp" LIBS tavrin_enginehost JornAppIF)
