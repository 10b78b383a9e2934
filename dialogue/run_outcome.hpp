// SPDX-License-Identifier: MIT
// How a run that read pairs and wrote answers ended: the dialogue's, and the
// command line's runs over arguments or standard input.
#pragma once

#include "dialogue/streams.hpp"

namespace lcm {

enum class RunEnd {
  finished,      // the pair 0,0 or the end of input; all output written
  read_failed,   // the input could not be read
  write_failed,  // the output could not be written
};

struct RunOutcome {
  RunEnd end;
  int error;             // errno value of the failure, 0 when finished
  bool refused = false;  // a pair was refused where that sets the exit status
};

// Returns: how a run that read from in and wrote to out ended, once out is
// flushed: a read failure first, then a write failure.
RunOutcome finish(Reader& in, Writer& out);

}  // namespace lcm
