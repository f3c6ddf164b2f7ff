# The core's hot paths (narrow, Gehalt, the pay text) in the hardware long
# double (extended_bench) and in the software extended type
# (extended_soft_bench): one executable for each, built from the same source,
# both run by script/bench; extended_bench_ratio runs the two alone and prints
# the ratios (cmake --build --preset bench --target extended_bench_ratio).
function(veltrano_extended_bench name core)
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/extended_bench.cpp)
  target_link_libraries(${name} PRIVATE ${core} benchmark::benchmark)
endfunction()

if(VELTRANO_EXTENDED_IS_SOFT)
  veltrano_extended_bench(extended_soft_bench veltrano_core)
else()
  veltrano_extended_bench(extended_bench veltrano_core)
  veltrano_extended_bench(extended_soft_bench veltrano_core_soft)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_target(extended_bench_ratio
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/extended_ratio.py
            $<TARGET_FILE:extended_bench> $<TARGET_FILE:extended_soft_bench>
    DEPENDS extended_bench extended_soft_bench
    USES_TERMINAL)
endif()
