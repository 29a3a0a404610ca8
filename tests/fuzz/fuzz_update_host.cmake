# Any text as the configured update host: an accepted one gives exactly that host and
# port and the service's path.
rz_add_fuzz_target(fuzz_update_host SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_update_host.cpp"
  LIBS tavrin_update MAX_SECONDS 10)
