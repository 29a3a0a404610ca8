rz_add_fuzz_target(fuzz_engine_project_files SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_engine_project_files.cpp" LIBS JornAppIF RZCommon)
target_include_directories(fuzz_engine_project_files PRIVATE "${CMAKE_SOURCE_DIR}/engine/src")
