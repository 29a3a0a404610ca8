# Bytes as pasted rich text, text or both, through the clipboard into a key-log view
# with keys and text; then Select All and Copy, whose texts and rich text are checked.
rz_add_fuzz_target(fuzz_keylog_paste
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_keylog_paste.cpp"
  LIBS RzFakeKeyLogHost
  MAX_SECONDS 10)
