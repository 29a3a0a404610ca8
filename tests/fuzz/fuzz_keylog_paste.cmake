# Bytes as pasted rich text, text or both, through the clipboard into a key-log view
# with keys and text; then Select All and Copy, whose texts and rich text are checked.
rz_add_fuzz_target(fuzz_keylog_paste
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_keylog_paste.cpp"
          "${CMAKE_SOURCE_DIR}/tests/documents/FakeKeyLogHost.cpp"
          "${CMAKE_SOURCE_DIR}/tests/documents/FakeKeyLogHost.h"
          "${CMAKE_SOURCE_DIR}/tests/support/FakeClipboard.cpp"
  LIBS TavrinCore
  MAX_SECONDS 10)
target_include_directories(fuzz_keylog_paste PRIVATE "${CMAKE_SOURCE_DIR}/tests/documents"
                           "${CMAKE_SOURCE_DIR}/tests/support")
