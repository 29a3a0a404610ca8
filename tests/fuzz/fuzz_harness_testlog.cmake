# Bytes as a test-log line through the harness's import parser with the real key table.
rz_add_fuzz_target(fuzz_harness_testlog SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_harness_testlog.cpp"
  LIBS TavrinCore LUMBRACore MAX_SECONDS 10)
