# veltrano_numeric_library(<name> <soft> <sources>...): a static library of the
# Qt-free numeric layers, computing in the software extended type (soft ON) or
# the hardware long double (soft OFF). The folders that hold the sources call
# it, once for the program and, for the benchmarks, once more as a soft twin.
# Headers are included with the folder of their layer: "core/payroll.h",
# "platform/extended.h".
function(veltrano_numeric_library name soft)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(soft)
    target_compile_definitions(${name} PUBLIC VELTRANO_SOFT_EXTENDED=1)
  else()
    target_compile_definitions(${name} PUBLIC VELTRANO_SOFT_EXTENDED=0)
  endif()
endfunction()

# The benchmarks compare the hardware type with the software one in the same
# build: then each numeric library gets a twin named <name>_soft.
if(VELTRANO_BUILD_BENCH AND NOT VELTRANO_EXTENDED_IS_SOFT)
  set(VELTRANO_SOFT_TWIN ON)
else()
  set(VELTRANO_SOFT_TWIN OFF)
endif()
