# The numeric core computes in the 80-bit extended format (64-bit significand).
# Refuse a target whose long double is anything else, rather than build a
# program that silently prints other digits.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
  #include <limits>
  static_assert(std::numeric_limits<long double>::digits == 64 &&
                std::numeric_limits<long double>::max_exponent == 16384);
  int main() { return 0; }
]=] VELTRANO_LONG_DOUBLE_IS_X87)
if(NOT VELTRANO_LONG_DOUBLE_IS_X87)
  message(FATAL_ERROR
    "Veltrano needs a target whose long double is the 80-bit extended format "
    "with a 64-bit significand (x86 and x86-64 with GCC or Clang). "
    "This target's long double is a different format.")
endif()
