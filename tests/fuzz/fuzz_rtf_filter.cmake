# Bytes through the pasted-text filter: the output never outgrows the input by more than
# a row end's extra byte in six, and the RTF reader takes it.
rz_add_fuzz_target(fuzz_rtf_filter
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_rtf_filter.cpp"
  LIBS tavrin_keylog
  MAX_SECONDS 10)
