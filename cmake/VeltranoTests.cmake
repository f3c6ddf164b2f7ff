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

# The private runtime folder of the tests that run Qt offscreen; Qt wants it
# to be the user's alone.
set(VELTRANO_TEST_RUNTIME_DIR "${PROJECT_BINARY_DIR}/tests/runtime")
file(MAKE_DIRECTORY "${VELTRANO_TEST_RUNTIME_DIR}")
file(CHMOD "${VELTRANO_TEST_RUNTIME_DIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# veltrano_qt_test(<name> <sources>... [LIBRARIES <target>...] [TEST <ctest name>]
#                  [ENVIRONMENT <var=value>...] [LABELS <label>...] [TIMEOUT <seconds>]
#                  [ON_X]):
# a Qt Test executable of the Qt glue or of the window (linked with
# LIBRARIES and Qt Test), registered as one ctest entry named TEST (the
# executable's name when not given). Everything the run depends on comes
# through ctest's environment, nothing from the program itself: Qt's
# offscreen platform, a private runtime folder, the locale (LC_ALL=C unless
# ENVIRONMENT names another), then ENVIRONMENT. ON_X runs it on a virtual X
# server with a window manager instead (tests/e2e/with_display.py, which sets
# the platform and the runtime folder). Call it again with the same <name>,
# no sources and another TEST to add a run under other settings.
function(veltrano_qt_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ON_X" "TEST;TIMEOUT" "LIBRARIES;ENVIRONMENT;LABELS")
  if(arg_UNPARSED_ARGUMENTS)
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} Qt6::Test)
  elseif(NOT TARGET ${name})
    message(FATAL_ERROR "veltrano_qt_test(${name}): no sources, and no such test executable yet")
  endif()
  if(NOT arg_TEST)
    set(arg_TEST ${name})
  endif()
  set(locale ${arg_ENVIRONMENT})
  list(FILTER locale INCLUDE REGEX "^LC_ALL=")
  set(environment "")
  if(NOT locale)
    set(environment LC_ALL=C)
  endif()
  if(arg_ON_X)
    add_test(NAME ${arg_TEST}
             COMMAND python3 ${PROJECT_SOURCE_DIR}/tests/e2e/with_display.py $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${arg_TEST} COMMAND ${name})
    list(APPEND environment QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${VELTRANO_TEST_RUNTIME_DIR})
  endif()
  list(APPEND environment ${arg_ENVIRONMENT})
  set_tests_properties(${arg_TEST} PROPERTIES ENVIRONMENT "${environment}")
  if(arg_TIMEOUT)
    set_tests_properties(${arg_TEST} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_LABELS)
    set_tests_properties(${arg_TEST} PROPERTIES LABELS "${arg_LABELS}")
  endif()
endfunction()
