# Bytes as an expected answer file and a received answer line.
rz_add_fuzz_target(fuzz_harness_answers SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_harness_answers.cpp"
  LIBS TavrinCore MAX_SECONDS 10)
