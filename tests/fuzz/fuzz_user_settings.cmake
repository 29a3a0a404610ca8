# Bytes as the model profile, then the settings load: every value obeys its rule.
rz_add_fuzz_target(fuzz_user_settings
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_user_settings.cpp"
  LIBS tavrin_settings)
