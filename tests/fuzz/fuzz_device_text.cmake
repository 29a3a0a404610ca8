rz_add_fuzz_target(fuzz_device_text SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_device_text.cpp" LIBS LUMBRACore)
