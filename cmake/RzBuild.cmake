# Build helpers shared by every folder: sanitizer flags, test suites, fuzz targets
# and benchmarks.

# Line tables are all the sanitizers' reports need (file, line and inlined calls) and
# cost a fraction of full debug information to compile and link; -g gives a debugger
# the variables too.
set(TAVRIN_SANITIZE_DEBUG_INFO "-g1" CACHE STRING
    "Debug information of the sanitizer build: -g1 (line tables) or -g (full)")

set(RZ_SANITIZE_COMPILE "")
set(RZ_SANITIZE_LINK "")
if(TAVRIN_SANITIZE)
  # The library's own range checks too: an index past a vector's end fails at once, also
  # where it lands in memory the sanitizer sees as valid.
  set(RZ_SANITIZE_COMPILE -fsanitize=address,undefined -fno-sanitize-recover=all
                          -fno-omit-frame-pointer -O1 ${TAVRIN_SANITIZE_DEBUG_INFO} -D_GLIBCXX_ASSERTIONS)
  set(RZ_SANITIZE_LINK -fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND RZ_SANITIZE_COMPILE -fsanitize=fuzzer-no-link)
  endif()
endif()

# lld links the big sanitizer binaries of the test tree in a fraction of ld's time.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  find_program(RZ_LLD NAMES ld.lld)
  if(RZ_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# The flags of project code (not third-party): the warnings and the sanitizers.
function(rz_project_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter ${RZ_SANITIZE_COMPILE})
  target_link_options(${target} PRIVATE ${RZ_SANITIZE_LINK})
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/Pch.cmake")

# Project code gets the warnings and the sanitizers, and in the test tree the
# precompiled headers.
function(rz_project_target target)
  rz_project_flags(${target})
  rz_reuse_pch_later(${target})
endfunction()

# Sources of a folder: every .cpp in it (and its subfolders when RECURSE), minus EXCLUDE.
function(rz_glob_sources out dir)
  cmake_parse_arguments(ARG "RECURSE" "" "EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  else()
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  endif()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "${ex}")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(RZ_TEST_ROOT "${CMAKE_BINARY_DIR}/test-home")
file(MAKE_DIRECTORY "${RZ_TEST_ROOT}")
set(RZ_LSAN_SUPPRESSIONS "${CMAKE_SOURCE_DIR}/tests/support/lsan.supp")

set(RZ_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "HOME=${RZ_TEST_ROOT}/home"
    "XDG_CONFIG_HOME=${RZ_TEST_ROOT}/config"
    "XDG_DATA_HOME=${RZ_TEST_ROOT}/data"
    "XDG_CACHE_HOME=${RZ_TEST_ROOT}/cache"
    "XDG_RUNTIME_DIR=${RZ_TEST_ROOT}/runtime"
    "TMPDIR=${RZ_TEST_ROOT}"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${RZ_LSAN_SUPPRESSIONS}:print_suppressions=0"
    "RZ_PROGRAM_DIR=${TAVRIN_PROGRAM_DIR}")

# rz_add_test_suite(name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT seconds])
# One GoogleTest executable; every test runs as its own CTest test with a private
# temporary home (made by the support main), offscreen Qt and a time-out (120 s unless
# given). Labels: unit unless given.
function(rz_add_test_suite name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  rz_project_target(${name})
  rz_reuse_test_pch(${name})
  target_link_libraries(${name} PRIVATE RzTestSupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/bin")
  # Discovered tests take one environment value only (a list would be split); the
  # support main makes the private home and carries the sanitizer options itself.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# rz_add_font_set_runs(name FILTER pattern): the suite's tests that lay text out or
# measure it, once more under each of two font sets of their own, whatever the machine
# has: DejaVu alone (what "Arial" falls back to without a metric-compatible face) and
# DejaVu with Liberation (what an office suite installs; "Arial" is then Liberation Sans,
# whose kerning, leading and rounding differ). A set whose fonts are missing is skipped
# with the reason. The fontconfig files are written here, with caches of their own.
set(RZ_FONT_SETS dejavu liberation)
set(RZ_FONT_SET_DIRS_dejavu "/usr/share/fonts/truetype/dejavu")
set(RZ_FONT_SET_DIRS_liberation "/usr/share/fonts/truetype/dejavu" "/usr/share/fonts/truetype/liberation2")
function(rz_add_font_set_runs name)
  cmake_parse_arguments(ARG "" "FILTER;TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  foreach(set IN LISTS RZ_FONT_SETS)
    set(missing "")
    set(dirs "")
    foreach(dir IN LISTS RZ_FONT_SET_DIRS_${set})
      if(NOT IS_DIRECTORY "${dir}")
        set(missing "${dir}")
      endif()
      string(APPEND dirs "  <dir>${dir}</dir>\n")
    endforeach()
    set(test "${name}_under_${set}_fonts")
    if(missing)
      add_test(NAME ${test} COMMAND "${CMAKE_COMMAND}" -E echo "Skipped: no fonts in ${missing}")
      set_tests_properties(${test} PROPERTIES LABELS unit SKIP_REGULAR_EXPRESSION "Skipped: ")
      continue()
    endif()
    set(conf "${CMAKE_BINARY_DIR}/font-sets/${set}/fonts.conf")
    file(WRITE "${conf}"
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
      "${dirs}"
      "  <cachedir>${CMAKE_BINARY_DIR}/font-sets/${set}/cache</cachedir>\n"
      "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n")
    add_test(NAME ${test} COMMAND ${name} "--gtest_filter=${ARG_FILTER}")
    set_tests_properties(${test} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS unit
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FONTCONFIG_FILE=${conf}")
  endforeach()
endfunction()

# rz_add_fuzz_target(name SOURCES ... LIBS ... [MAX_SECONDS n])
# With clang a libFuzzer binary run for a bounded number of inputs and at most
# MAX_SECONDS (10 unless given; longer runs are made by hand); with g++ a driver that
# runs every seed once.
function(rz_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "MAX_SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_MAX_SECONDS)
    set(ARG_MAX_SECONDS 10)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${ARG_SOURCES} "${CMAKE_SOURCE_DIR}/tests/fuzz/SeedDriver.cpp")
  endif()
  rz_project_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/fuzz")
  set(seeds "${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name}")
  file(MAKE_DIRECTORY "${seeds}")
  add_test(NAME ${name}
    COMMAND "${CMAKE_SOURCE_DIR}/tests/fuzz/run_fuzz.sh" $<TARGET_FILE:${name}> "${seeds}"
            "${CMAKE_CXX_COMPILER_ID}" "${ARG_MAX_SECONDS}")
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS fuzz ENVIRONMENT "${RZ_TEST_ENVIRONMENT}")
endfunction()

# rz_add_benchmark(name SOURCES ... LIBS ...)
# A Google Benchmark program in <build>/bench/; the test tree runs it once, briefly.
function(rz_add_benchmark name)
  cmake_parse_arguments(ARG "QT_MAIN" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_QT_MAIN)
    # The shared main: a Qt application around the benchmarks (bench/).
    list(APPEND ARG_LIBS RzQtBenchMain)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  rz_project_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  if(TAVRIN_TESTS)
    add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.01)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS bench ENVIRONMENT "${RZ_TEST_ENVIRONMENT}")
  endif()
endfunction()

# rz_add_xvfb_test(name COMMAND ... [LABELS ...] [TIMEOUT seconds] [ENVIRONMENT ...])
# A test that needs a real X server: run under xvfb-run on a free display with a
# 1280 x 1024 screen and Qt's xcb platform, with the suites' private folders. It always
# carries the label xvfb; without xvfb-run it is skipped (return code 77) with a reason.
function(rz_add_xvfb_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "COMMAND;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_test(NAME ${name}
    COMMAND "${CMAKE_SOURCE_DIR}/tests/support/run_under_xvfb.sh" ${ARG_COMMAND})
  set(environment ${RZ_TEST_ENVIRONMENT} ${ARG_ENVIRONMENT})
  list(FILTER environment EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND environment "QT_QPA_PLATFORM=xcb")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "xvfb;${ARG_LABELS}"
    SKIP_RETURN_CODE 77 ENVIRONMENT "${environment}")
endfunction()

# Adds every subfolder of the current folder that has its own CMakeLists.txt.
function(rz_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# rz_copy_key_fonts(target): the key-top fonts beside a program that links the Lumbra
# device statically (it registers them from its own folder).
function(rz_copy_key_fonts target)
  add_dependencies(${target} LumbraKeyFonts)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${TAVRIN_PROGRAM_DIR}/Lumbra/DZW01.ttf"
            "${TAVRIN_PROGRAM_DIR}/Lumbra/DZW02.ttf" "${TAVRIN_PROGRAM_DIR}/Lumbra/DZW03.ttf"
            "${TAVRIN_PROGRAM_DIR}/Lumbra/DZW04.ttf" "$<TARGET_FILE_DIR:${target}>"
    VERBATIM)
endfunction()
