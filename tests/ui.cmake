# The window on Qt's offscreen platform, once under the C locale and once
# under a German one (decimal comma).
find_package(Qt6 REQUIRED COMPONENTS Test)

add_executable(U_io_test U_io_test.cpp)
set_target_properties(U_io_test PROPERTIES AUTOMOC ON)
target_link_libraries(U_io_test PRIVATE veltrano_ui Qt6::Test)
target_include_directories(U_io_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
foreach(run IN ITEMS "C;." "de_DE.UTF-8;,")
  list(GET run 0 locale)
  list(GET run 1 sep)
  add_test(NAME U_io_test.${locale} COMMAND U_io_test)
  set_tests_properties(U_io_test.${locale} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;LC_ALL=${locale};VELTRANO_TEST_SEPARATOR=${sep};XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/runtime")
endforeach()

# The window through Qt's accessibility interfaces, as a screen reader sees it.
add_executable(accessibility_test accessibility_test.cpp)
set_target_properties(accessibility_test PROPERTIES AUTOMOC ON)
target_link_libraries(accessibility_test PRIVATE veltrano_ui Qt6::Test)
target_include_directories(accessibility_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME accessibility COMMAND accessibility_test)
set_tests_properties(accessibility PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;LC_ALL=C;XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/runtime")

# The real program on a virtual X server with a window manager.
add_test(NAME e2e COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/e2e_test.py $<TARGET_FILE:Veltrano>)
set_tests_properties(e2e PROPERTIES LABELS e2e TIMEOUT 300)

# The platform layer's toolkit glue (GoogleTest with an offscreen QApplication).
add_executable(platform_test platform/platform_test.cpp)
target_link_libraries(platform_test PRIVATE veltrano_ui GTest::gtest)
gtest_discover_tests(platform_test DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/runtime")

# Desktop integration: what cmake --install puts in place.
add_test(NAME install COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${PROJECT_BINARY_DIR})

# A million workers shown and removed, then 10^5 clicks on the empty window.
add_executable(endurance_test endurance_test.cpp)
set_target_properties(endurance_test PROPERTIES AUTOMOC ON)
target_link_libraries(endurance_test PRIVATE veltrano_ui Qt6::Test)
add_test(NAME endurance COMMAND endurance_test)
set_tests_properties(endurance PROPERTIES LABELS endurance ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/runtime")

# A whole session of the real program under valgrind: nothing of its own leaks.
add_test(NAME leak COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/leak_test.py $<TARGET_FILE:Veltrano>)
set_tests_properties(leak PROPERTIES LABELS "e2e;leak" TIMEOUT 600)

# Error boxes on a real X server, closed with the X keyboard.
add_executable(Faults_test e2e/faults_test.cpp)
set_target_properties(Faults_test PROPERTIES AUTOMOC ON)
target_link_libraries(Faults_test PRIVATE veltrano_ui Qt6::Test)
add_test(NAME faults_on_x COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/with_display.py $<TARGET_FILE:Faults_test>)
set_tests_properties(faults_on_x PROPERTIES LABELS e2e TIMEOUT 120)

# The Debian package: contents, derived dependencies, lintian (not installed).
add_test(NAME package COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh ${PROJECT_BINARY_DIR})
set_tests_properties(package PROPERTIES LABELS package TIMEOUT 300)
