# A clipboard as another program leaves it, through the device's three pastes, with guard
# bytes after every buffer. The test support library holds the test main, so the fake
# clipboard is compiled here.
rz_add_fuzz_target(fuzz_clipboard_paste
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_clipboard_paste.cpp" "${CMAKE_SOURCE_DIR}/tests/support/FakeClipboard.cpp"
  LIBS LUMBRACore MAX_SECONDS 10)
target_include_directories(fuzz_clipboard_paste PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
