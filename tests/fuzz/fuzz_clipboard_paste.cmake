# A clipboard as another program leaves it, through the device's three pastes, with guard
# bytes after every buffer.
rz_add_fuzz_target(fuzz_clipboard_paste
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_clipboard_paste.cpp"
  LIBS RzTestDoubles LUMBRACore MAX_SECONDS 10)
