rz_add_fuzz_target(fuzz_engine_memory_image SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_engine_memory_image.cpp" LIBS JornAppIF RZCommon)
target_include_directories(fuzz_engine_memory_image PRIVATE "${CMAKE_SOURCE_DIR}/engine/src")
