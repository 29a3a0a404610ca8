# Bytes as a key-log file, loaded through the document's own serialisation with its
# view, a stand-in main window and a message sink; a file that loads saves and loads
# again with the same records.
rz_add_fuzz_target(fuzz_keylog_load
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_keylog_load.cpp"
  LIBS RzFakeKeyLogHost)
