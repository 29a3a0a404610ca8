rz_add_fuzz_target(fuzz_hand_over SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_hand_over.cpp" LIBS tavrin_instance)
