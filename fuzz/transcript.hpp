// SPDX-License-Identifier: MIT
// The dialogue fuzzer's oracle.
#pragma once

#include <cstddef>
#include <string_view>

namespace lcm::fuzzing {

// Reports a fault of the transcript at output byte at, and aborts.
[[noreturn]] void fail(const char* what, std::size_t at);

// Checks that out is what the dialogue must write for input: the greeting,
// then per pass a prompt and exactly one answer, refusal or message, each pair
// answered in the form the guard calls for and with the right value. Aborts
// through fail on the first fault.
void check_transcript(std::string_view input, std::string_view out);

}  // namespace lcm::fuzzing
