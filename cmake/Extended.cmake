# The numeric core computes in the 80-bit extended format (64-bit significand).
# Where long double is that format (x86 and x86-64 with GCC or Clang) the
# hardware computes; elsewhere the software type SoftExtended does, with the
# same bits. VELTRANO_SOFT_EXTENDED=ON forces the software type, so that it can
# be tested against the hardware on x86-64.
option(VELTRANO_SOFT_EXTENDED "Compute in the software 80-bit type even where long double is that format" OFF)

# Whether long double is that format is decided in extendedbits.h; this asks it.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_INCLUDES ${PROJECT_SOURCE_DIR}/src)
check_cxx_source_compiles([=[
  #include "platform/extendedbits.h"
  static_assert(VELTRANO_LONG_DOUBLE_IS_EXTENDED);
  int main() { return 0; }
]=] VELTRANO_LONG_DOUBLE_IS_EXTENDED)
unset(CMAKE_REQUIRED_INCLUDES)

if(VELTRANO_SOFT_EXTENDED OR NOT VELTRANO_LONG_DOUBLE_IS_EXTENDED)
  set(VELTRANO_EXTENDED_IS_SOFT ON)
  message(STATUS "Extended: the software 80-bit type")
else()
  set(VELTRANO_EXTENDED_IS_SOFT OFF)
  message(STATUS "Extended: the hardware long double")
endif()
