# Helpers for the test folders.
#
# veltrano_discover_tests(<target> <ctest name> <properties> <arguments>...):
# gtest_discover_tests(<target> <arguments>...), which lists the cases when
# ctest starts (DISCOVERY_MODE PRE_TEST), not while building. A program that
# cannot list them (a table that throws while the program starts) would stop
# ctest as a whole there; here it is listed first, and when that fails it
# becomes the one test <ctest name> with <properties> (a list of name;value),
# which fails with the program's own message.
function(veltrano_discover_tests target test properties)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${ARGN})
  # gtest_discover_tests appended its include file; the guard takes its place.
  get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(POP_BACK includes discovered)
  string(REGEX REPLACE "_include\\.cmake$" "_tests.cmake" cases "${discovered}")
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)  # qemu for aarch64
  set(guard "${CMAKE_CURRENT_BINARY_DIR}/${test}_guard.cmake")
  file(GENERATE OUTPUT "${guard}" CONTENT "\
set(program [==[$<TARGET_FILE:${target}>]==])
if(EXISTS \"\${program}\" AND (NOT EXISTS [==[${cases}]==] OR
   NOT [==[${cases}]==] IS_NEWER_THAN \"\${program}\"))
  execute_process(COMMAND ${emulator} \"\${program}\" --gtest_list_tests TIMEOUT 60
                  RESULT_VARIABLE listed OUTPUT_QUIET ERROR_QUIET)
  if(NOT listed EQUAL 0)
    add_test([==[${test}]==] ${emulator} \"\${program}\")
    set_tests_properties([==[${test}]==] PROPERTIES ${properties})
    return()
  endif()
endif()
include([==[${discovered}]==])
")
  list(APPEND includes "${guard}")
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES "${includes}")
endfunction()

# veltrano_core_test(<name> <sources>... [LABELS <label>...]): a GoogleTest
# executable of the Qt-free layers; each case becomes a ctest entry.
function(veltrano_core_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE veltrano_core GTest::gtest_main)
  if(arg_LABELS)
    veltrano_discover_tests(${name} ${name} "LABELS;${arg_LABELS}" PROPERTIES LABELS "${arg_LABELS}")
  else()
    veltrano_discover_tests(${name} ${name} "TIMEOUT;60")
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
    veltrano_discover_tests(${target} ${target}.${arg_LOCALE} "TIMEOUT;60" NO_PRETTY_VALUES
                            TEST_SUFFIX .${arg_LOCALE} EXTRA_ARGS --locale=${arg_LOCALE}
                            PROPERTIES TIMEOUT 60)
  else()
    veltrano_discover_tests(${target} ${target} "TIMEOUT;60" NO_PRETTY_VALUES PROPERTIES TIMEOUT 60)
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
