# Any set of file names beside the program: at most ten add-ins, exact ".v1a", at most
# twelve bytes, in byte order.
rz_add_fuzz_target(fuzz_addin_names SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_addin_names.cpp"
  LIBS tavrin_calcupdate MAX_SECONDS 10)
