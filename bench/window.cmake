# Benchmarks of the window and the program (need Qt and, for start-up, an X server).
if(VELTRANO_BUILD_UI)
  find_package(benchmark REQUIRED)  # (Qt is found in the top CMakeLists.txt)
  add_executable(window_bench window_bench.cpp)
  target_link_libraries(window_bench PRIVATE veltrano_ui benchmark::benchmark)
  target_include_directories(window_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)  # the sample states

  add_executable(bare_window bare_window.cpp)
  target_link_libraries(bare_window PRIVATE Qt6::Widgets)
  add_executable(plain_window plain_window.cpp)  # the bare window in the form's font and colours
  target_link_libraries(plain_window PRIVATE veltrano_platform_qt)  # the form's size rule

  find_package(PkgConfig REQUIRED)
  pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
  add_executable(startup_probe startup_probe.cpp)
  target_link_libraries(startup_probe PRIVATE PkgConfig::XCB)
endif()
