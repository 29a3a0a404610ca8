rz_add_fuzz_target(fuzz_engine_expression SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_engine_expression.cpp" LIBS JornAppIF RZCommon)
target_include_directories(fuzz_engine_expression PRIVATE "${CMAKE_SOURCE_DIR}/engine/src")
