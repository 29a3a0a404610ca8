# Bytes as a key log and a script of key-log commands and engine events, played on the
# real main window and the stand-in engine with timers that fire at once.
rz_add_fuzz_target(fuzz_playback SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_playback.cpp" LIBS TavrinCore JornAppIF)
target_compile_definitions(fuzz_playback PRIVATE RZ_PROGRAM_DIR="${TAVRIN_PROGRAM_DIR}")
add_dependencies(fuzz_playback Tavrin TavrinData LUMBRA)
target_include_directories(fuzz_playback PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
