# Precompiled headers of the test tree (clang with the tests on). The most used headers of
# the standard library and Qt are parsed once for the program's libraries, the tools, the
# fuzz targets and the benchmarks (RzQtPch), and once more with GoogleTest's and QTest's
# for the suites and their fixtures (RzTestPch). A reuse needs the flags the headers were
# parsed with: every reusing target has the project's flags and, from Qt, -fPIC; one
# that does not link Qt (LumbraConv and its fuzz targets) reuses none and keeps its wall.
# Only headers from outside the project belong here. The release tree precompiles
# nothing, so an include a file misses still fails there.
include_guard(GLOBAL)

set(RZ_QT_PCH_HEADERS
  <algorithm> <array> <atomic> <cstdint> <cstring> <functional> <map> <memory> <mutex>
  <optional> <string> <string_view> <vector>
  <QAction> <QApplication> <QByteArray> <QDir> <QFile> <QFileInfo> <QKeyEvent> <QLabel>
  <QMainWindow> <QMdiArea> <QMenu> <QObject> <QPainter> <QPixmap> <QPointer> <QString>
  <QStringList> <QTextDocument> <QThread> <QWidget>)
set(RZ_TEST_PCH_HEADERS ${RZ_QT_PCH_HEADERS}
  <gmock/gmock.h> <gtest/gtest.h>
  <QImage> <QSettings> <QTemporaryDir> <QTest> <QTimer>)

set(RZ_PCH OFF)
if(TAVRIN_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(RZ_PCH ON)
endif()

# A target that only precompiles the headers: CMake precompiles for a target's own
# sources, so an empty file stands in.
function(_rz_add_pch_owner name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  set(source "${CMAKE_BINARY_DIR}/pch/${name}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "")
  add_library(${name} OBJECT "${source}")
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  rz_project_flags(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

if(RZ_PCH)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  _rz_add_pch_owner(RzQtPch HEADERS ${RZ_QT_PCH_HEADERS} LIBS Qt6::Widgets)
  _rz_add_pch_owner(RzTestPch HEADERS ${RZ_TEST_PCH_HEADERS} LIBS Qt6::Widgets GTest::gtest GTest::gmock)
  # QTest's headers without Qt6::Test itself, whose definitions name each suite's folder.
  target_include_directories(RzTestPch PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
endif()

# rz_reuse_test_pch(target): the suites' precompiled headers, for a suite or a fixture
# library that links RzTestSupport.
function(rz_reuse_test_pch target)
  if(RZ_PCH)
    target_precompile_headers(${target} REUSE_FROM RzTestPch)
  endif()
endfunction()

# Sets out to TRUE when one of the libraries, or one they pass on to their users, is
# Qt's: a user of those gets Qt's headers and flags.
function(rz_links_qt out)
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST seen OR NOT TARGET "${lib}")
      continue()
    endif()
    if(lib MATCHES "^Qt6::")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    list(APPEND seen "${lib}")
    get_target_property(passed "${lib}" INTERFACE_LINK_LIBRARIES)
    if(passed)
      # What a library links only for itself gives its users no headers.
      list(FILTER passed EXCLUDE REGEX "^\\$<LINK_ONLY:")
      list(APPEND pending ${passed})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# A project target reuses the Qt headers if it links Qt and reuses nothing else yet;
# decided at the end of its folder, once the folder has named what it links.
function(rz_reuse_pch_later target)
  if(RZ_PCH)
    # A deferred call reads its arguments when it runs: the name goes in as text now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _rz_reuse_qt_pch [[${target}]])")
  endif()
endfunction()

function(_rz_reuse_qt_pch target)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(libs ${target} LINK_LIBRARIES)
  # A target that hides its symbols (the plug-in) parses its headers itself.
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  if(reused OR NOT libs OR visibility)
    return()
  endif()
  rz_links_qt(uses_qt ${libs})
  if(uses_qt)
    target_precompile_headers(${target} REUSE_FROM RzQtPch)
  endif()
endfunction()
