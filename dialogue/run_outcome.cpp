// SPDX-License-Identifier: MIT
#include "dialogue/run_outcome.hpp"

namespace lcm {

RunOutcome finish(Reader& in, Writer& out) {
  // Whatever was answered before a failure still reaches the output.
  const bool written = flush(out);
  if (in.state == InputState::read_failed) {
    return {RunEnd::read_failed, in.error};
  }
  if (!written) {
    return {RunEnd::write_failed, out.error};
  }
  return {RunEnd::finished, 0};
}

}  // namespace lcm
