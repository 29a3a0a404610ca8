# The Lumbra plug-in's build, included at the end of this folder's CMakeLists.txt (after
# LUMBRACore and LUMBRA are defined):
# - the skin: drawn at build time by tools/skin (lumbra_skingen) from this folder's
#   tables, compiled into LUMBRACore as Qt resources; review pictures of the five key
#   pads go to <build>/skin-review/ (never installed);
# - the plug-in in the model folder Lumbra/ below the program folder, reaching RZCommon
#   one level up, with the key-top fonts beside it (tools/keyfonts);
# - only the four exports visible.
include("${CMAKE_SOURCE_DIR}/tools/skin/DejaVuFonts.cmake")

set(lumbra_skin_dir "${CMAKE_CURRENT_BINARY_DIR}/skin")
set(lumbra_skin_qrc "${lumbra_skin_dir}/lumbra_skin.qrc")
set(lumbra_skin_cpp "${CMAKE_CURRENT_BINARY_DIR}/qrc_lumbra_skin.cpp")
add_custom_command(
  OUTPUT "${lumbra_skin_qrc}"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${lumbra_skin_dir}"
  COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:lumbra_skingen> --out "${lumbra_skin_dir}" --regular "${RZ_DEJAVU_SANS}"
          --bold "${RZ_DEJAVU_SANS_BOLD}" --review "${CMAKE_BINARY_DIR}/skin-review"
  DEPENDS lumbra_skingen "${RZ_DEJAVU_SANS}" "${RZ_DEJAVU_SANS_BOLD}"
  COMMENT "Drawing the Lumbra skin"
  VERBATIM)
# The pictures are PNG already; a fixed date keeps the compiled resources reproducible.
add_custom_command(
  OUTPUT "${lumbra_skin_cpp}"
  COMMAND "${CMAKE_COMMAND}" -E env QT_RCC_SOURCE_DATE_OVERRIDE=1
          $<TARGET_FILE:Qt6::rcc> --name lumbra_skin --no-compress -o "${lumbra_skin_cpp}" "${lumbra_skin_qrc}"
  DEPENDS "${lumbra_skin_qrc}" Qt6::rcc
  VERBATIM)
set_source_files_properties("${lumbra_skin_cpp}" PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
target_sources(LUMBRACore PRIVATE "${lumbra_skin_cpp}")

# Everything but the exports stays inside the library.
set_target_properties(LUMBRACore PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
set(lumbra_exports "${CMAKE_CURRENT_BINARY_DIR}/lumbra_exports.map")
file(WRITE "${lumbra_exports}"
     "{\n  global: CreateCRZDevice; DeleteCRZDevice; GetMajorVersion; GetMinorVersion; rz_version_info;\n  local: *;\n};\n")
target_link_options(LUMBRA PRIVATE "-Wl,--version-script=${lumbra_exports}")
set_target_properties(LUMBRA PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY "${TAVRIN_PROGRAM_DIR}/Lumbra"
  BUILD_RPATH "$ORIGIN/.."
  INSTALL_RPATH "$ORIGIN/.."
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LINK_DEPENDS "${lumbra_exports}")
# The key-top fonts belong beside the plug-in.
add_dependencies(LUMBRA LumbraKeyFonts)

# A plug-in from before the model folder existed would be found by nobody, but confuse
# whoever looks into the program folder.
file(REMOVE "${TAVRIN_PROGRAM_DIR}/libLUMBRA.so")
