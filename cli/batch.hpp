// SPDX-License-Identifier: MIT
// --batch: lists read a line at a time from each FILE in turn (standard
// input for "-" or none), one answer line per list on standard output, each
// refusal on standard error with its place ("line 3" for standard input,
// "FILE:3" for a file, as GNU tools name them), and each file that cannot
// be opened or read named with the system's reason; nothing but the end of
// the input ends a file.
#pragma once

#include "arith/arith.hpp"
#include "cli/command_line.hpp"
#include "cli/list_answers.hpp"
#include "dialogue/run_outcome.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

// The streams --batch works on.
struct BatchStreams {
  ByteSource input;      // standard input, for "-" or no FILE
  ByteSink output;
  ByteSink errors;
  ProgressSink progress{};
  FileOpener files{nullptr, nullptr, nullptr};  // how a FILE is opened
};

// Reads the lists of each file the operands name (standard input when they
// name none) with read_batch_list and writes the answer to each in style,
// the output flushed whenever reading is about to wait. A list that takes
// more than a second shows its progress on streams.progress, if it has a
// sink, named by its place.
// Returns: how the run ended: a write failure ends it at once; a file that
// fails (to open or to read) sets refused, as does any refusal, and the
// files after it are still read.
// With jobs above 1, lists are answered on up to jobs threads once one is
// worth it (cli/batch_workers.hpp), the bytes written the same; progress
// then shows only for lists answered on this thread, those too long for a
// worker.
// Preconditions: tables was filled by build_factor_tables; jobs >= 1.
RunOutcome answer_batch(const FactorTables& tables, const ListStyle& style,
                        const Operands& operands, const BatchStreams& streams,
                        unsigned jobs = 1);

}  // namespace lcm
