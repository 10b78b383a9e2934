// SPDX-License-Identifier: MIT
#include "cli/list_reader.hpp"

#include <cstdint>

#include "dialogue/pair_reader.hpp"

namespace lcm {

void add_number(ListRead& read, Buffer<U128>& numbers, const NumberRead& number) {
  const bool positive = !number.negative && number.magnitude != U128(0);
  read.not_positive |= !positive;
  read.too_large |= number.too_large && !number.negative;
  if (numbers.size() < LIST_CAP) numbers.push_back(positive ? number.magnitude : U128(0));
  ++read.count;
}

namespace {

// Reads a list up to the last digit of its last number.
ListRead read_numbers(Reader& in, Buffer<U128>& numbers) {
  numbers.clear();
  const int start = skip_space(in);
  ListRead read{ListStatus::malformed, in.line};
  if (start == END_OF_INPUT) {
    read.status = ListStatus::end;
    return read;
  }
  for (;;) {
    const NumberRead number = read_number(in);
    if (!number.ok) return read;
    add_number(read, numbers, number);
    if (peek(in) != ',') break;
    advance(in);
    skip_space(in);
  }
  read.status = ListStatus::list;
  return read;
}

}  // namespace

// A read that met a failure reports it, whatever it had read by then.

ListRead read_only_list(Reader& in, Buffer<U128>& numbers) {
  ListRead read = read_numbers(in, numbers);
  if (read.status == ListStatus::end ||
      (read.status == ListStatus::list && peek(in) != END_OF_INPUT)) {
    read.status = ListStatus::malformed;
  }
  if (failed(in)) read.status = ListStatus::failed;
  return read;
}

}  // namespace lcm
