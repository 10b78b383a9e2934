// SPDX-License-Identifier: MIT
#include "cli/list_reader.hpp"

#include <cstdint>
#include <limits>

#include "dialogue/pair_reader.hpp"

namespace lcm {
namespace {

constexpr std::uint64_t MAX64 = std::numeric_limits<std::uint64_t>::max();

struct Number {
  bool ok;         // a sign (optional) and at least one digit were read
  bool negative;
  bool too_large;  // above 2^64 - 1; value is then 2^64 - 1
  std::uint64_t value;
};

// Reads an optional sign and the whole run of digits after it, one byte at
// a time: lists are rare beside pairs, which take the block's fast path.
Number read_number(Reader& in) {
  int byte = peek(in);
  Number number{false, byte == '-', false, 0};
  if (byte == '+' || byte == '-') {
    advance(in);
    byte = peek(in);
  }
  for (; byte >= '0' && byte <= '9'; byte = peek(in)) {
    number.ok = true;
    const auto digit = static_cast<std::uint64_t>(byte - '0');
    // Once too large, value stays at MAX64, which the test keeps there.
    if (number.value > (MAX64 - digit) / 10) {
      number.too_large = true;
      number.value = MAX64;
    } else {
      number.value = number.value * 10 + digit;
    }
    advance(in);
  }
  return number;
}

// Reads a list up to the last digit of its last number.
ListRead read_numbers(Reader& in, Buffer<std::uint64_t>& numbers) {
  numbers.clear();
  const int start = skip_space(in);
  ListRead read{ListStatus::malformed, in.line};
  if (start == END_OF_INPUT) {
    read.status = ListStatus::end;
    return read;
  }
  read.all_zero = true;
  for (;;) {
    const Number number = read_number(in);
    if (!number.ok) return read;
    const bool positive = !number.negative && number.value != 0;
    read.not_positive |= !positive;
    read.too_large |= number.too_large && !number.negative;
    read.all_zero &= number.value == 0;
    if (numbers.size() < LIST_CAP) numbers.push_back(positive ? number.value : 0);
    ++read.count;
    if (peek(in) != ',') break;
    advance(in);
    skip_space(in);
  }
  if (read.count >= 2) read.status = ListStatus::list;
  return read;
}

}  // namespace

// A read that met a failure reports it, whatever it had read by then.

ListRead read_list(Reader& in, Buffer<std::uint64_t>& numbers) {
  ListRead read = read_numbers(in, numbers);
  if (read.status == ListStatus::list) {
    if (const int byte = peek(in); byte != END_OF_INPUT) {
      consume(in, byte);
      return read;
    }
  }
  if (failed(in)) read.status = ListStatus::failed;
  return read;
}

ListRead read_only_list(Reader& in, Buffer<std::uint64_t>& numbers) {
  ListRead read = read_numbers(in, numbers);
  if (read.status == ListStatus::end ||
      (read.status == ListStatus::list && peek(in) != END_OF_INPUT)) {
    read.status = ListStatus::malformed;
  }
  if (failed(in)) read.status = ListStatus::failed;
  return read;
}

}  // namespace lcm
