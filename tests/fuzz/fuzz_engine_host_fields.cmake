rz_add_fuzz_target(fuzz_engine_host_fields SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_engine_host_fields.cpp" LIBS JornAppIF RZCommon)
target_include_directories(fuzz_engine_host_fields PRIVATE "${CMAKE_SOURCE_DIR}/engine/src")
