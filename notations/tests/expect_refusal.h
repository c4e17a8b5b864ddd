#pragma once
// The one check of a notation's refusal in the tests: that `convert` throws
// NotationError at the expected place and with a reason that says `says`.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "glyphmill/notations/notation_error.h"

namespace glyphmill::notations::testing {

// A place of {0, 0} checks only the reason.
template <typename Convert>
::testing::AssertionResult Refuses(Convert convert, TextPlace place, std::string_view says) {
  try {
    convert();
  } catch (const NotationError& error) {
    const std::string reason = error.what();
    if (reason.find(says) == std::string::npos) {
      return ::testing::AssertionFailure()
             << "refused with \"" << reason << "\", not \"" << says << "\"";
    }
    if (place.line != 0 && error.Place() != place) {
      return ::testing::AssertionFailure() << "refused at " << DescribePlace(error.Place())
                                           << ", not " << DescribePlace(place) << ": " << reason;
    }
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "not refused";
}

}  // namespace glyphmill::notations::testing
