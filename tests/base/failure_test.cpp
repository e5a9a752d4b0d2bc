#include "lumapp/base/Failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lumapp/base/Arithmetic.h"
#include "lumapp/base/Regional.h"
#include "support/Failures.h"

namespace lum {
namespace {


// A failure with detail keeps its number and puts the detail after the number's standard text,
// in parentheses (what it concerns) or after a colon (why); a number without a standard text
// takes the generic one.
TEST(Failure, DetailFollowsTheStandardText) {
  test::ExpectFailures({
      {"with", [] { RaiseWith(err::ItemNotFound, "CODIGO"); }, err::ItemNotFound,
       "Item cannot be found in the collection corresponding to the requested name or ordinal. "
       "(CODIGO)"},
      {"with, empty detail", [] { RaiseWith(err::KeyExists, ""); }, err::KeyExists,
       "This key is already associated with an element of this collection ()"},
      {"because", [] { RaiseBecause(err::TypeMismatch, "the value is not a number"); },
       err::TypeMismatch, "Type mismatch: the value is not a number"},
      {"with, own number", [] { RaiseWith(err::ObjectError + 1, "x"); }, err::ObjectError + 1,
       "Application-defined or object-defined error (x)"},
      {"plain", [] { Raise(err::OutOfMemory); }, err::OutOfMemory, "Out of memory"},
  });
}

// The texts the run time's own refusals show, word for word.
TEST(Failure, TextsOfTheRunTime) {
  test::ExpectFailures({
      {"formula", [] { EvaluateArithmetic("1 + x"); }, err::TypeMismatch,
       "Type mismatch: the formula \"1 + x\" is not arithmetic (a number expected at position 5)"},
      {"locale", [] { Regional::FromLocale("xx_NOWHERE"); }, err::InvalidArgument,
       "Invalid procedure call or argument: unknown locale \"xx_NOWHERE\""},
  });
}

}  // namespace
}  // namespace lum
