# Precompiled headers for the targets whose files all parse the same large headers:
# the Qt windows and the test programs. One target compiles each set and the others
# reuse it, so every user must be compiled as that target is: the same flags, the
# same position-independent code, and every macro it defines.
#
# Only for builds without optimisation (the sanitizer builds): with -O2, GCC reports
# warnings from standard-library code inlined out of a precompiled header as if the
# code were ours, and warnings are errors. A precompiled header that does not fit a
# file's options is an error with clang and a warning with GCC (-Winvalid-pch), so
# an error here too: it never goes unused unnoticed.
option(TESSALINE_PRECOMPILED_HEADERS "Precompile the Qt and test framework headers (unoptimised builds)" OFF)
set(tessaline_use_pch OFF)
if(TESSALINE_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  set(tessaline_use_pch ON)
endif()

set(TESSALINE_PCH_SOURCE ${CMAKE_BINARY_DIR}/pch/empty.cpp)
file(CONFIGURE OUTPUT ${TESSALINE_PCH_SOURCE} CONTENT "// The precompiled headers' own file.\n")

# The Qt Widgets headers the windows use, for a library or program on Qt6::Widgets.
function(tessaline_precompile_qt_headers target)
  if(NOT tessaline_use_pch)
    return()
  endif()
  if(NOT TARGET tessaline_qt_headers)
    # Position-independent like the libraries; Qt makes its programs so too.
    add_library(tessaline_qt_headers OBJECT ${TESSALINE_PCH_SOURCE})
    target_link_libraries(tessaline_qt_headers PRIVATE Qt6::Widgets tessaline_warnings)
    target_precompile_headers(tessaline_qt_headers PRIVATE
      <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFileDialog> <QGroupBox>
      <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QListWidget> <QMainWindow> <QMenu>
      <QMenuBar> <QMessageBox> <QPainter> <QPlainTextEdit> <QPushButton> <QRadioButton>
      <QScrollBar> <QSplitter> <QStatusBar> <QTableWidget> <QTimer> <QToolButton> <QTreeWidget>
      <QVBoxLayout>)
  endif()
  target_precompile_headers(${target} REUSE_FROM tessaline_qt_headers)
  # A Qt Test program includes its moc output in its own file, which leaves the
  # target's moc file empty; loading the headers into it would take seconds.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# Google Test and the standard headers most tests include, for a gtest program.
function(tessaline_precompile_test_headers target)
  if(NOT tessaline_use_pch)
    return()
  endif()
  if(NOT TARGET tessaline_test_headers)
    # A program, so that it is position-independent as the test programs are.
    add_executable(tessaline_test_headers ${TESSALINE_PCH_SOURCE})
    set_target_properties(tessaline_test_headers PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
    target_link_libraries(tessaline_test_headers PRIVATE GTest::gtest GTest::gtest_main tessaline_warnings)
    target_precompile_headers(tessaline_test_headers PRIVATE
      <gtest/gtest.h> <algorithm> <chrono> <cstdint> <filesystem> <functional> <memory> <mutex>
      <optional> <string> <string_view> <thread> <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM tessaline_test_headers)
  # The headers are C++: a test program's C files, which check that our headers
  # are C, go without.
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.c$")
  set_source_files_properties(${sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
