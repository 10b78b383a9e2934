// SPDX-License-Identifier: MIT
// Reads --batch input, strictly, a list a line: whole numbers separated by
// commas, by blanks (spaces, tabs) or both, with blanks allowed at either
// end of the line and CR LF taken as a line end; a line that ends in a
// comma goes on on the next. Empty and blank lines are skipped. Anything
// else on a line (a letter, '.', a sign not right before digits, junk after
// a number, a lone CR) makes the whole list malformed, and the rest of its
// line is passed over. A line is read up to its line end and no further,
// so that a program that writes a line and waits gets its answer.
#pragma once

#include <cstddef>

#include "base/buffer.hpp"
#include "base/u128.hpp"
#include "cli/list_reader.hpp"
#include "dialogue/streams.hpp"

namespace lcm {

// Reads the next list from in, skipping empty and blank lines before it.
// Returns: as for read_list (status list for one number or more, malformed
// with the rest of the line passed over, end, failed); numbers, the
// caller's, receives the first LIST_CAP magnitudes as read_list stores
// them, so that a line of any length holds no more than the cap.
ListRead read_batch_list(Reader& in, Buffer<U128>& numbers);

}  // namespace lcm
