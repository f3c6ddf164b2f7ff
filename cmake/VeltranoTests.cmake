# Helpers for the test folders.
#
# veltrano_core_test(<name> <sources>... [LABELS <label>...]): a GoogleTest
# executable of the Qt-free layers; each case becomes a ctest entry.
function(veltrano_core_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE veltrano_core GTest::gtest_main)
  if(arg_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${arg_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Qt on its offscreen platform, with a private runtime folder, for every test
# that makes widgets without a display.
set(VELTRANO_OFFSCREEN_ENV
    "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${PROJECT_BINARY_DIR}/tests/runtime")

# veltrano_qt_gtest(<target> [LOCALE <name>]): registers each case of a
# GoogleTest executable of the toolkit glue (built with
# support/qt_gtest_main.cpp, which sets up the offscreen platform and its
# runtime folder), under LOCALE when given, with ".<name>" after each case.
function(veltrano_qt_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LOCALE" "")
  target_compile_definitions(${target} PRIVATE
    VELTRANO_TEST_RUNTIME_DIR="${PROJECT_BINARY_DIR}/tests/runtime")
  if(arg_LOCALE)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_SUFFIX .${arg_LOCALE}
                         EXTRA_ARGS --locale=${arg_LOCALE} PROPERTIES TIMEOUT 60)
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 60)
  endif()
endfunction()

# veltrano_window_test(<name> <sources>... [ENVIRONMENT <var=value>...]
#                      [LABELS <label>...] [TEST <ctest name>]): a Qt Test
# executable of the window, run offscreen; ENVIRONMENT adds to the offscreen
# settings. Call it again with another TEST name to add a run of the same
# executable under other settings.
function(veltrano_window_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST" "ENVIRONMENT;LABELS")
  if(NOT TARGET ${name})
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE veltrano_ui Qt6::Test)
  endif()
  if(NOT arg_TEST)
    set(arg_TEST ${name})
  endif()
  add_test(NAME ${arg_TEST} COMMAND ${name})
  set_tests_properties(${arg_TEST} PROPERTIES
    ENVIRONMENT "${VELTRANO_OFFSCREEN_ENV};${arg_ENVIRONMENT}")
  if(arg_LABELS)
    set_tests_properties(${arg_TEST} PROPERTIES LABELS "${arg_LABELS}")
  endif()
endfunction()
