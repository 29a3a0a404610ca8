rz_add_fuzz_target(fuzz_lock_name SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_lock_name.cpp" LIBS ParvelCore)
