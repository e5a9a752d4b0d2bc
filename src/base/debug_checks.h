#pragma once
// LUM_DEBUG_CHECK(condition, what): where LUM_DEBUG_CHECKS is defined (the asan preset: CMake
// option LUM_DEBUG_CHECKS) a false condition stops the program, saying where and what broke;
// elsewhere the condition is compiled but never evaluated, so optimised builds and the
// benchmarks run the same code as without it.
#include <cstdio>
#include <cstdlib>

#ifdef LUM_DEBUG_CHECKS
namespace lum::detail {
[[noreturn]] inline void DebugCheckFailed(const char* condition, const char* what, const char* file,
                                          int line) {
  std::fprintf(stderr, "%s:%d: broken invariant: %s (%s)\n", file, line, what, condition);
  std::abort();
}
}  // namespace lum::detail
#define LUM_DEBUG_CHECK(condition, what) \
  ((condition) ? (void)0 : ::lum::detail::DebugCheckFailed(#condition, what, __FILE__, __LINE__))
#else
#define LUM_DEBUG_CHECK(condition, what) ((void)sizeof((condition) ? 1 : 0))
#endif
