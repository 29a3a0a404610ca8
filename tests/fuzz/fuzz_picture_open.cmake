# Bytes as a BMP file, read as the picture document reads one (64 MB limit here), then
# the open rule's sizes, the packed bitmap at the file's depth and a zoom of 2.
rz_add_fuzz_target(fuzz_picture_open
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_picture_open.cpp"
  LIBS tavrin_picture
  MAX_SECONDS 10)
