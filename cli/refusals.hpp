// SPDX-License-Identifier: MIT
// A refusal, as the command line reports it: one line on standard error,
// "lcm: ", where the list came from, ": " and the message.
#pragma once

#include <cstddef>
#include <string_view>

#include "dialogue/streams.hpp"

namespace lcm {

// Writes text with each control character as '?', so that a report stays
// on one line whatever an argument or a file's name holds.
void put_printable(Writer& errors, std::string_view text);

// Writes text as put_printable does, between single quotes.
void put_quoted(Writer& errors, std::string_view text);

// Writes a refusal to errors as one line: "lcm: ", what origin writes, ": "
// and message (which ends with its line end). Answers written before it
// are flushed first, so that both streams on one terminal or file keep
// their order.
template <typename Origin>
void report_refusal(Writer& out, Writer& errors, std::string_view message, Origin origin) {
  flush(out);
  put(errors, "lcm: ");
  origin(errors);
  put(errors, ": ");
  put(errors, message);
  flush(errors);
}

}  // namespace lcm
