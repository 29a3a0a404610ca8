# Any text as the saved model name: the query carries it as one value without blanks,
# "+" and "/", and no more keys than its own five.
rz_add_fuzz_target(fuzz_update_query SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_update_query.cpp"
  LIBS tavrin_update MAX_SECONDS 10)
