// SPDX-License-Identifier: MIT
#include "cli/batch_reader.hpp"

#include <cstddef>

#include "dialogue/pair_reader.hpp"

namespace lcm {
namespace {

bool is_blank(int byte) { return byte == ' ' || byte == '\t'; }

// Consumes blanks. Returns: the first byte that is not one, unconsumed.
int skip_blanks(Reader& in) {
  int byte = peek(in);
  while (is_blank(byte)) {
    advance(in);
    byte = peek(in);
  }
  return byte;
}

// Consumes a line end at in's position: LF, or CR LF.
// Returns: whether one was there (a CR not followed by LF is none, and is
// left consumed: the line is malformed anyway).
bool take_line_end(Reader& in) {
  int byte = peek(in);
  if (byte == '\r') {
    advance(in);
    byte = peek(in);
  }
  if (byte != '\n') return false;
  consume(in, byte);
  return true;
}

// Passes over the rest of a malformed line, its line end included.
void pass_over_line(Reader& in) {
  for (int byte = peek(in); byte != END_OF_INPUT; byte = peek(in)) {
    consume(in, byte);
    if (byte == '\n') return;
  }
}

}  // namespace

ListRead read_batch_list(Reader& in, Buffer<U128>& numbers) {
  numbers.clear();
  // Empty and blank lines before the list, each up to its line end.
  // Ends: each pass consumes a line end, or leaves.
  int byte = END_OF_INPUT;
  for (;;) {
    byte = skip_blanks(in);
    if (byte != '\r' && byte != '\n') break;
    if (!take_line_end(in)) {
      ListRead malformed{ListStatus::malformed, in.line};
      pass_over_line(in);
      return malformed;
    }
  }
  ListRead read{ListStatus::malformed, in.line};
  if (byte == END_OF_INPUT) {
    read.status = failed(in) ? ListStatus::failed : ListStatus::end;
    return read;
  }
  // Invariant: at a number's first byte; each pass reads one number and
  // what follows it, up to the next number or the line's end.
  for (;;) {
    const NumberRead number = read_number(in);
    if (!number.ok) break;
    add_number(read, numbers, number);
    // Then blanks, and a comma (after which blanks and line ends may stand
    // before the next number), a line end, the end, or the next number
    // after a blank.
    const bool blank = is_blank(peek(in));
    byte = skip_blanks(in);
    const bool comma = byte == ',';
    if (comma) {
      advance(in);
      // Ends: each pass consumes a line end.
      for (byte = skip_blanks(in); byte == '\r' || byte == '\n'; byte = skip_blanks(in)) {
        if (!take_line_end(in)) break;
      }
    } else if (byte == '\r' || byte == '\n') {
      if (!take_line_end(in)) break;
      read.status = ListStatus::list;
      return read;
    } else if (byte == END_OF_INPUT) {
      // The last line without its line end.
      read.status = failed(in) ? ListStatus::failed : ListStatus::list;
      return read;
    }
    if (byte == END_OF_INPUT) {
      // The input ended after a comma: the list is cut short.
      read.status = failed(in) ? ListStatus::failed : ListStatus::malformed;
      return read;
    }
    const bool starts_number = byte == '+' || byte == '-' || (byte >= '0' && byte <= '9');
    if (!starts_number || !(comma || blank)) break;
  }
  // Something that is no number where one must stand.
  if (failed(in)) {
    read.status = ListStatus::failed;
    return read;
  }
  read.status = ListStatus::malformed;
  pass_over_line(in);
  if (failed(in)) read.status = ListStatus::failed;
  return read;
}

}  // namespace lcm
