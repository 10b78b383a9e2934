// SPDX-License-Identifier: MIT
// The dialogue fuzzer's oracle: a model of the input syntax written apart from
// the reader, and the checks of each answer against 64-bit arithmetic. Built
// without coverage instrumentation: only the program's own code guides the
// fuzzer, and the checks run at full speed.
#include "transcript.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string_view>
#include <vector>

#include "dialogue/dialogue.hpp"
#include "support/oracle.hpp"

namespace lcm::fuzzing {

void fail(const char* what, std::size_t at) {
  std::fprintf(stderr, "transcript fault: %s (output byte %zu)\n", what, at);
  std::abort();
}

namespace {

// What one pass of the dialogue should meet, by the input syntax: a pair (its
// numbers capped far beyond 32 bits), a line that does not fit, or the end.
struct Event {
  enum Kind { pair, bad, end } kind;
  long long first = 0, second = 0;
};

// The model: the pattern "%d,%d" and one discarded byte, over the whole input
// at once; a line that does not fit is dropped through its line end.
const std::vector<Event>& model(std::string_view in) {
  constexpr long long cap = 1000000000000LL;
  static std::vector<Event> events;  // kept, with its capacity, between runs
  events.clear();
  std::size_t i = 0;
  const auto space = [&](std::size_t k) {
    return k < in.size() && std::string_view(" \t\n\v\f\r").find(in[k]) != std::string_view::npos;
  };
  const auto digit = [&](std::size_t k) { return k < in.size() && in[k] >= '0' && in[k] <= '9'; };
  // Reads a signed number at i; returns false, with i on the offending byte,
  // when there is none.
  const auto number = [&](long long& value) {
    bool negative = false;
    if (i < in.size() && (in[i] == '+' || in[i] == '-')) negative = in[i++] == '-';
    if (!digit(i)) return false;
    value = 0;
    while (digit(i)) value = std::min(cap, value * 10 + (in[i++] - '0'));
    if (negative) value = -value;
    return true;
  };
  for (;;) {
    while (space(i)) ++i;
    if (i == in.size()) {
      events.push_back({Event::end});
      return events;
    }
    Event e{Event::pair};
    bool ok = number(e.first) && i < in.size() && in[i] == ',';
    if (ok) {
      ++i;
      while (space(i)) ++i;
      ok = number(e.second);
    }
    if (ok) {
      if (i < in.size()) ++i;
      events.push_back(e);
      if (e.first == 0 && e.second == 0) return events;
    } else {
      events.push_back({Event::bad});
      while (i < in.size() && in[i++] != '\n') {
      }
    }
  }
}

// Reads the output line starting at at, without its line end.
std::string_view line_at(std::string_view out, std::size_t at) {
  const std::size_t end = out.find('\n', at);
  if (end == std::string_view::npos) fail("line without line end", at);
  return out.substr(at, end - at);
}

long long parse_decimal(std::string_view text, std::size_t at) {
  if (text.empty() || text.size() > 18) fail("bad number", at);
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') fail("bad digit", at);
    value = value * 10 + (c - '0');
  }
  return value;
}

// Checks an answer line for the pair a, b; returns its length with the blank
// line after it.
std::size_t check_answer(std::string_view out, std::size_t at, long long a, long long b) {
  const std::string_view line = line_at(out, at);
  if (out.substr(at + line.size() + 1, 1) != "\n") fail("no blank line after answer", at);
  const long long truth = std::lcm(a, b);
  // The guard alone decides the form: a wrong choice is a fault even when
  // the value is right.
  if (line.starts_with("LCM(") == oracle::guard_refuses(a, b)) fail("wrong form of answer", at);
  if (line.starts_with("LCM(")) {
    std::array<char, 64> text;  // "LCM(", two numbers of at most 20 bytes, ",)="
    char* end = std::copy_n("LCM(", 4, text.data());
    end = std::to_chars(end, text.data() + text.size(), a).ptr;
    *end++ = ',';
    end = std::to_chars(end, text.data() + text.size(), b).ptr;
    end = std::copy_n(")=", 2, end);
    const std::string_view echo(text.data(), static_cast<std::size_t>(end - text.data()));
    if (!line.starts_with(echo)) fail("pair not echoed", at);
    if (parse_decimal(line.substr(echo.size()), at) != truth) fail("wrong LCM", at);
  } else {
    long long product = 1;
    long long previous = 1;
    std::size_t from = 0;
    for (;;) {
      const std::size_t times = line.find(" x ", from);
      const std::string_view power = line.substr(from, times - from);
      const std::size_t caret = power.find('^');
      const long long prime = parse_decimal(power.substr(0, caret), at);
      const long long exponent =
          caret == std::string_view::npos ? 1 : parse_decimal(power.substr(caret + 1), at);
      if (caret != std::string_view::npos && exponent < 2) fail("exponent 1 shown", at);
      if (prime <= previous || !oracle::is_prime(prime)) fail("primes not ascending primes", at);
      previous = prime;
      for (long long e = 0; e < exponent; ++e) {
        product *= prime;
        if (product > truth) fail("factorisation too large", at);
      }
      if (times == std::string_view::npos) break;
      from = times + 3;
    }
    if (product != truth) fail("factorisation does not multiply out to the LCM", at);
  }
  return line.size() + 2;
}

}  // namespace

void check_transcript(std::string_view input, std::string_view out) {
  const std::string_view greeting = GREETING;
  const std::string_view prompt = PROMPT;
  if (!out.starts_with(greeting)) fail("no greeting", 0);
  std::size_t at = greeting.size();
  for (const Event& e : model(input)) {
    if (out.substr(at, prompt.size()) != prompt) fail("no prompt", at);
    at += prompt.size();
    if (e.kind == Event::end ||
        (e.kind == Event::pair && e.first == 0 && e.second == 0)) {
      if (at != out.size()) fail("output after the end", at);
      return;
    }
    std::string_view expected;
    if (e.kind == Event::bad) {
      expected = NOT_A_PAIR;
    } else if (e.first <= 0 || e.second <= 0) {
      expected = NOT_POSITIVE;
    } else if (e.first > 2147483647 || e.second > 2147483647) {
      expected = TOO_LARGE;
    } else {
      at += check_answer(out, at, e.first, e.second);
      continue;
    }
    if (out.substr(at, expected.size()) != expected) fail("wrong message", at);
    at += expected.size();
  }
  fail("model ended without an end", at);
}

}  // namespace lcm::fuzzing
