# Bytes as text typed into the edit bar's size and record combos.
rz_add_fuzz_target(fuzz_keylog_bar_text
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_keylog_bar_text.cpp"
  LIBS tavrin_keylog
  MAX_SECONDS 10)
