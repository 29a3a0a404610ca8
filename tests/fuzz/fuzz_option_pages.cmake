# Bytes as a user profile, a language file and a script of page actions, then OK: every
# setting the sheet writes stays within its rule.
rz_add_fuzz_target(fuzz_option_pages
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_option_pages.cpp"
  LIBS tavrin_options)
