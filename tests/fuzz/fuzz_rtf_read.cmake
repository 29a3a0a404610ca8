# Bytes as RTF, read whole and into a selection; what was read writes and reads back
# to the same text.
rz_add_fuzz_target(fuzz_rtf_read
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_rtf_read.cpp"
  LIBS RZCommon Qt6::Gui)
