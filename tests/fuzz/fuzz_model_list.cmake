rz_add_fuzz_target(fuzz_model_list SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_model_list.cpp" LIBS TavrinCore)
