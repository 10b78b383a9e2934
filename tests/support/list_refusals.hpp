// SPDX-License-Identifier: MIT
// The refusals of a list's line, as a user reads them: written out here
// rather than taken from the program, so that a changed text fails.
#pragma once

#include <string>

namespace lcm::testing {

inline const std::string kNotAList = "Please input whole numbers separated by commas, such as 12,18\n";
inline const std::string kNotPositive = "Please do not use negative numbers or a single zero\n";
inline const std::string kTooLarge =
    "Please use numbers no larger than 340282366920938463463374607431768211455\n";
inline const std::string kTooLong = "Please use lists of at most 100000 numbers\n";

}  // namespace lcm::testing
