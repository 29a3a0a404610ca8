# Any bytes as the update service's answer: the number a saturating reference reads from
# the first 2048 of them.
rz_add_fuzz_target(fuzz_update_answer SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_update_answer.cpp"
  LIBS tavrin_update MAX_SECONDS 10)
