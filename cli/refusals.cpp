// SPDX-License-Identifier: MIT
#include "cli/refusals.hpp"

#include <string_view>

namespace lcm {

// Makes text fit for a one-line report, bare or quoted.
void put_printable(Writer& errors, std::string_view text) {
  for (const char byte : text) {
    // Uncast, a signed char from 0x80 up, as in UTF-8, would compare below 0x20.
    const bool control = static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F;
    put(errors, control ? std::string_view("?") : std::string_view(&byte, 1));
  }
}

void put_quoted(Writer& errors, std::string_view text) {
  put(errors, "'");
  put_printable(errors, text);
  put(errors, "'");
}

}  // namespace lcm
