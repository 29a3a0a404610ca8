# Bytes as an expected screen picture compared with a received one.
rz_add_fuzz_target(fuzz_harness_screen SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_harness_screen.cpp"
  LIBS TavrinCore MAX_SECONDS 10)
