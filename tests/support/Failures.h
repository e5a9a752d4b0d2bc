#pragma once
// Test helper: the number of the lum::Failure a piece of code raises.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lumapp/base/Failure.h"

namespace lum::test {

// The number of the lum::Failure that `body` raised, or 0 when it raised none.
template <class F>
int32_t FailureOf(F&& body) {
  try {
    body();
  } catch (const Failure& e) {
    return e.Number();
  }
  return 0;
}

// The lum::Failure that `body` raised (number 0 and an empty description when it raised none).
template <class F>
Failure CaptureFailure(F&& body) {
  try {
    body();
  } catch (const Failure& e) {
    return e;
  }
  return Failure(0, "");
}

// One row of a table of refusals: what raises, and the number and description it must raise.
struct FailureCase {
  const char* name;
  std::function<void()> raise;
  int32_t number;
  std::string description;
};

// Each case raises exactly its number and description.
inline void ExpectFailures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Failure f = CaptureFailure(c.raise);
    EXPECT_EQ(f.Number(), c.number);
    EXPECT_EQ(f.Description(), c.description);
  }
}

}  // namespace lum::test
