# Section, key, value and a file's bytes, then one write and a read back.
rz_add_fuzz_target(fuzz_settings_file SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_settings_file.cpp"
  LIBS RZCommon MAX_SECONDS 10)
