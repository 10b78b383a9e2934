// SPDX-License-Identifier: MIT
#include "dialogue/answers.hpp"

#include <cstdint>
#include <string_view>


namespace lcm {

std::string_view refusal_text(Verdict verdict) {
  switch (verdict) {
    case Verdict::not_positive:
      return NOT_POSITIVE;
    case Verdict::too_large:
      return TOO_LARGE;
    default:
      return NOT_A_PAIR;
  }
}

}  // namespace lcm
