rz_add_fuzz_target(fuzz_command_line SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_command_line.cpp" LIBS TavrinCore)
