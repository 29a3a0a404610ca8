# Bytes as the harness's list file.
rz_add_fuzz_target(fuzz_harness_list SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_harness_list.cpp" LIBS TavrinCore
  MAX_SECONDS 10)
