// SPDX-License-Identifier: MIT
// Built without coverage instrumentation: only the program's own code guides
// the fuzzer, and the checks run at full speed.
#include "transcript.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <array>

#include "cli/list_answers.hpp"
#include "dialogue/dialogue.hpp"
#include "support/oracle.hpp"

namespace lcm::fuzzing {

void fail(const char* what, std::size_t at) {
  std::fprintf(stderr, "transcript fault: %s (output byte %zu)\n", what, at);
  std::abort();
}

namespace {

// What one read should meet, by the input syntax: a pair (its numbers capped
// far beyond 32 bits), a line that does not fit, or the end.
struct Event {
  enum Kind { pair, bad, end } kind;
  long long first = 0, second = 0;
  std::size_t line = 0;  // where the pair, or what stands in its place, begins
};

bool is_space(char c) { return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Counts the lines of an input as the reader does, by its line feeds.
struct LineCounter {
  std::size_t line = 1;
  std::size_t counted = 0;  // input bytes whose line ends are in line

  // Returns: the line on which what is read from i on begins, after the
  // white space there.
  std::size_t of_next(std::string_view in, std::size_t i) {
    std::size_t start = i;
    while (start < in.size() && is_space(in[start])) ++start;
    line += static_cast<std::size_t>(
        std::count(in.begin() + static_cast<std::ptrdiff_t>(counted),
                   in.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
    counted = start;
    return line;
  }
};

// The pattern "%d,%d" read from in at i, up to the last digit of the second
// number; i is left after it, or on the byte that does not fit.
Event read_one(std::string_view in, std::size_t& i) {
  constexpr long long cap = 1000000000000LL;
  const auto number = [&](long long& value) {
    bool negative = false;
    if (i < in.size() && (in[i] == '+' || in[i] == '-')) negative = in[i++] == '-';
    if (i == in.size() || !is_digit(in[i])) return false;
    value = 0;
    while (i < in.size() && is_digit(in[i])) value = std::min(cap, value * 10 + (in[i++] - '0'));
    if (negative) value = -value;
    return true;
  };
  while (i < in.size() && is_space(in[i])) ++i;
  if (i == in.size()) return {Event::end};
  Event e{Event::pair};
  bool ok = number(e.first) && i < in.size() && in[i] == ',';
  if (ok) {
    ++i;
    while (i < in.size() && is_space(in[i])) ++i;
    ok = number(e.second);
  }
  return ok ? e : Event{Event::bad};
}

// The model of a whole input as the dialogue reads it: one byte after each
// pair dropped, a line that does not fit dropped through its line end, 0,0
// the end.
const std::vector<Event>& model(std::string_view in) {
  static std::vector<Event> events;  // kept, with its capacity, between runs
  events.clear();
  std::size_t i = 0;
  LineCounter lines;
  for (;;) {
    const std::size_t line = lines.of_next(in, i);
    Event e = read_one(in, i);
    e.line = line;
    events.push_back(e);
    if (e.kind == Event::end || (e.kind == Event::pair && e.first == 0 && e.second == 0)) {
      return events;
    }
    if (e.kind == Event::pair) {
      if (i < in.size()) ++i;
    } else {
      while (i < in.size() && in[i++] != '\n') {
      }
    }
  }
}

// Returns: the message for an event that is refused, or an empty view for a
// pair that is answered.
std::string_view refusal_for(const Event& e) {
  if (e.kind == Event::bad) return NOT_A_PAIR;
  if (e.first <= 0 || e.second <= 0) return NOT_POSITIVE;
  if (e.first > 2147483647 || e.second > 2147483647) return TOO_LARGE;
  return {};
}

// What a list of the command line should meet: a list of one number or
// more (their magnitudes, each capped at 2^128 - 1, and what they were
// like), one that does not fit, or the end.
struct ListEvent {
  enum Kind { list, bad, end } kind;
  std::vector<U128> numbers{};
  bool not_positive = false, too_large = false;
  std::size_t line = 0;
};

// A number read from in at i: a sign, if any, and its digits, into e;
// i is left after them. Returns: false, for a sign without digits or no
// digit at all.
bool read_number_at(std::string_view in, std::size_t& i, ListEvent& e) {
  bool negative = false;
  if (i < in.size() && (in[i] == '+' || in[i] == '-')) negative = in[i++] == '-';
  if (i == in.size() || !is_digit(in[i])) return false;
  // The magnitude in four 32-bit digits, saturating past 2^128 - 1.
  std::array<std::uint64_t, 4> digits{};
  bool over = false;
  for (; i < in.size() && is_digit(in[i]); ++i) {
    std::uint64_t carry = static_cast<std::uint64_t>(in[i] - '0');
    for (std::uint64_t& d : digits) {
      const std::uint64_t t = d * 10 + carry;
      d = t & 0xFFFFFFFFU;
      carry = t >> 32;
    }
    over |= carry != 0;
  }
  const U128 value = over ? U128(UINT64_MAX, UINT64_MAX)
                          : U128(digits[2] | (digits[3] << 32), digits[0] | (digits[1] << 32));
  e.not_positive |= negative || value == U128(0);
  e.too_large |= over && !negative;
  e.numbers.push_back(value);
  return true;
}

// A list given as an argument, by the pair's rules: white space before the
// first number and after each comma, each comma right after its number,
// nothing after the last.
ListEvent read_argument(std::string_view in) {
  std::size_t i = 0;
  while (i < in.size() && is_space(in[i])) ++i;
  ListEvent e{ListEvent::list};
  for (;;) {
    if (!read_number_at(in, i, e)) return {ListEvent::bad};
    if (i == in.size()) return e;
    if (in[i] != ',') return {ListEvent::bad};
    ++i;
    while (i < in.size() && is_space(in[i])) ++i;
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The model of --batch input, a list a line: numbers apart by commas,
// blanks or both, blanks at either end, CR LF a line end, a comma at a
// line's end going on (over blank lines) on the next; empty and blank
// lines skipped; anything else the whole list bad, the rest of its line
// passed over. Only the end of the input ends it.
std::vector<ListEvent> list_model(std::string_view in) {
  std::vector<ListEvent> events;
  std::size_t i = 0;
  std::size_t line = 1;
  const auto line_end = [&](std::size_t at) {  // the bytes of a line end at at, or 0
    if (at < in.size() && in[at] == '\n') return std::size_t{1};
    if (at + 1 < in.size() && in[at] == '\r' && in[at + 1] == '\n') return std::size_t{2};
    return std::size_t{0};
  };
  const auto pass_over = [&]() {
    while (i < in.size() && in[i] != '\n') ++i;
    if (i < in.size()) {
      ++i;
      ++line;
    }
  };
  const auto pass_blank_lines = [&]() {  // and the blanks that begin the next
    for (;;) {
      while (i < in.size() && is_blank(in[i])) ++i;
      const std::size_t end = line_end(i);
      if (end == 0) return;
      i += end;
      ++line;
    }
  };
  for (;;) {
    pass_blank_lines();
    if (i == in.size()) return events;
    ListEvent e{ListEvent::list};
    e.line = line;
    bool bad = false;
    for (;;) {
      if (!read_number_at(in, i, e)) {
        bad = true;
        break;
      }
      const bool blank = i < in.size() && is_blank(in[i]);
      while (i < in.size() && is_blank(in[i])) ++i;
      if (i < in.size() && in[i] == ',') {
        ++i;
        pass_blank_lines();
        if (i == in.size()) {
          bad = true;
          break;
        }
        continue;
      }
      if (i == in.size()) break;
      if (const std::size_t end = line_end(i); end != 0) {
        i += end;
        ++line;
        break;
      }
      if (!blank || !(in[i] == '+' || in[i] == '-' || is_digit(in[i]))) {
        bad = true;
        break;
      }
    }
    if (bad) {
      events.push_back({ListEvent::bad, {}, false, false, e.line});
      pass_over();
      continue;
    }
    events.push_back(std::move(e));
  }
}

std::string_view list_refusal_for(const ListEvent& e) {
  if (e.kind == ListEvent::bad) return NOT_A_LIST;
  if (e.not_positive) return NOT_POSITIVE;
  if (e.too_large) return TOO_LARGE_128;
  if (e.numbers.size() > LIST_CAP) return TOO_LONG;
  return {};
}

// Reads the output line starting at at, without its line end.
std::string_view line_at(std::string_view out, std::size_t at) {
  const std::size_t end = out.find('\n', at);
  if (end == std::string_view::npos) fail("line without line end", at);
  return out.substr(at, end - at);
}

void expect_lcm(std::string_view text, bool number, long long a, long long b, std::size_t at) {
  const std::string problem = oracle::check_lcm_text(
      text, number ? oracle::LcmText::number : oracle::LcmText::prime_powers, a, b);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    fail("answer does not state the LCM", at);
  }
}

// Checks the answer line for a, b in form at out's byte at, which names its
// pair; returns its length with its line end.
std::size_t check_answer_line(std::string_view out, std::size_t at, AnswerForm form,
                              long long a, long long b) {
  const std::string_view line = line_at(out, at);
  const std::string prefix = "LCM(" + std::to_string(a) + "," + std::to_string(b) + ")=";
  if (!line.starts_with(prefix)) fail("answer does not name its pair", at);
  const bool number = form == AnswerForm::number ||
                      (form == AnswerForm::guarded && !oracle::guard_refuses(a, b));
  expect_lcm(line.substr(prefix.size()), number, a, b, at);
  return line.size() + 1;
}

// Checks that text states the LCM of numbers exactly in form.
void expect_list_lcm(std::string_view text, oracle::LcmText form,
                     std::span<const U128> numbers, std::size_t at) {
  const std::string problem = oracle::check_list_lcm_text(text, form, numbers);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    fail("answer does not state the list's LCM", at);
  }
}

// Returns: "LCM(a,b,...)" for numbers.
std::string list_name(std::span<const U128> numbers) {
  std::string name = "LCM(";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    name.append(i > 0 ? "," : "").append(oracle::decimal_128(numbers[i]));
  }
  return name + ")";
}

// Checks the answer line for the list e in style at out's byte at: the
// name of the list and its LCM, or terse the LCM alone, as a number unless
// prime powers are asked for; returns its length with its line end.
std::size_t check_list_line(std::string_view out, std::size_t at, const ListStyle& style,
                            const ListEvent& e) {
  const std::string_view line = line_at(out, at);
  const std::string prefix = style.terse ? std::string() : list_name(e.numbers) + "=";
  if (!line.starts_with(prefix)) fail("answer does not name its list", at);
  expect_list_lcm(line.substr(prefix.size()),
                  style.form == AnswerForm::factors ? oracle::LcmText::prime_powers
                                                    : oracle::LcmText::number,
                  e.numbers, at);
  return line.size() + 1;
}

// Checks the block that explains the list e at out's byte at: after the
// first block an empty line, then "n = " and n's prime powers for each
// number, then "LCM(a,b,...) = " the LCM's prime powers, " = " and its
// decimal digits. Returns: the block's length.
std::size_t check_explanation(std::string_view out, std::size_t at, const ListEvent& e,
                              bool first) {
  const std::size_t start = at;
  if (!first) {
    if (out.substr(at, 1) != "\n") fail("no empty line between explanations", at);
    ++at;
  }
  for (const U128 n : e.numbers) {
    const std::string_view line = line_at(out, at);
    const std::string prefix = oracle::decimal_128(n) + " = ";
    if (!line.starts_with(prefix)) fail("explanation does not name its number", at);
    expect_list_lcm(line.substr(prefix.size()), oracle::LcmText::prime_powers, {&n, 1}, at);
    at += line.size() + 1;
  }
  const std::string_view line = line_at(out, at);
  const std::string prefix = list_name(e.numbers) + " = ";
  if (!line.starts_with(prefix)) fail("explanation does not name its list", at);
  const std::string_view forms = line.substr(prefix.size());
  const std::size_t equals = forms.find(" = ");
  if (equals == std::string_view::npos) fail("explanation lacks one form of the LCM", at);
  expect_list_lcm(forms.substr(0, equals), oracle::LcmText::prime_powers, e.numbers, at);
  expect_list_lcm(forms.substr(equals + 3), oracle::LcmText::number, e.numbers, at);
  return at + line.size() + 1 - start;
}

// Checks the answer to the list e in style at out's byte at, the answered-th
// answer; returns its length.
std::size_t check_list_reply(std::string_view out, std::size_t at, const ListStyle& style,
                             const ListEvent& e, std::size_t answered) {
  return style.explain ? check_explanation(out, at, e, answered == 0)
                       : check_list_line(out, at, style, e);
}

// Checks that errors holds, at its byte at, the refusal "lcm: WHERE: " and
// message; returns its length.
std::size_t check_refusal(std::string_view errors, std::size_t at, std::string_view where,
                          std::string_view message) {
  const std::string expected = "lcm: " + std::string(where) + ": " + std::string(message);
  if (errors.substr(at, expected.size()) != expected) fail("wrong refusal", at);
  return expected.size();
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
    if (e.kind == Event::end || (e.kind == Event::pair && e.first == 0 && e.second == 0)) {
      if (at != out.size()) fail("output after the end", at);
      return;
    }
    const std::string_view refusal = refusal_for(e);
    if (!refusal.empty()) {
      if (out.substr(at, refusal.size()) != refusal) fail("wrong message", at);
      at += refusal.size();
      continue;
    }
    // The guard alone decides the form: a wrong choice is a fault even when
    // the value is right. A numeric answer echoes its pair; a factorised one
    // does not.
    const std::string_view line = line_at(out, at);
    if (out.substr(at + line.size() + 1, 1) != "\n") fail("no blank line after answer", at);
    if (oracle::guard_refuses(e.first, e.second)) {
      expect_lcm(line, false, e.first, e.second, at);
      at += line.size() + 2;
    } else {
      at += check_answer_line(out, at, AnswerForm::number, e.first, e.second) + 1;
    }
  }
  fail("model ended without an end", at);
}

void check_batch(std::string_view input, const ListStyle& style, std::string_view out,
                 std::string_view errors) {
  std::size_t at = 0;
  std::size_t error_at = 0;
  std::size_t answered = 0;
  for (const ListEvent& e : list_model(input)) {
    const std::string_view refusal = list_refusal_for(e);
    if (refusal.empty()) {
      at += check_list_reply(out, at, style, e, answered++);
    } else {
      error_at += check_refusal(errors, error_at, "line " + std::to_string(e.line), refusal);
    }
  }
  if (at != out.size()) fail("more answer lines than lists", at);
  if (error_at != errors.size()) fail("more refusals than refused lines", error_at);
}

namespace {

std::string quoted(std::string_view arg) {
  std::string text = "'";
  for (const char c : arg) text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  return text + "'";
}

}  // namespace

void check_arguments(std::span<const std::string_view> args, const ListStyle& style,
                     std::string_view out, std::string_view errors) {
  std::size_t at = 0;
  std::size_t error_at = 0;
  std::size_t answered = 0;
  const bool apart = std::any_of(args.begin(), args.end(), [](std::string_view arg) {
    return arg.find(',') != std::string_view::npos;
  });
  if (!apart) {
    // One list, each argument one number; the refusal names the first
    // argument of the first kind of fault.
    ListEvent all{ListEvent::list};
    std::string_view culprit[3];
    bool found[3] = {false, false, false};
    for (const std::string_view arg : args) {
      const ListEvent e = read_argument(arg);
      const int kind = e.kind == ListEvent::bad ? 0 : e.not_positive ? 1 : e.too_large ? 2 : -1;
      if (kind >= 0 && !found[kind]) {
        found[kind] = true;
        culprit[kind] = arg;
      }
      if (kind < 0) all.numbers.push_back(e.numbers[0]);
    }
    const char* messages[3] = {NOT_A_LIST, NOT_POSITIVE, TOO_LARGE_128};
    for (int kind = 0; kind < 3; ++kind) {
      if (!found[kind]) continue;
      error_at += check_refusal(errors, error_at, quoted(culprit[kind]), messages[kind]);
      if (!out.empty()) fail("an answer to a refused list", 0);
      if (error_at != errors.size()) fail("more than one refusal of the one list", error_at);
      return;
    }
    if (args.size() > LIST_CAP) {
      error_at += check_refusal(errors, error_at, "arguments", TOO_LONG);
    } else {
      at += check_list_reply(out, at, style, all, 0);
    }
  } else {
    for (const std::string_view arg : args) {
      const ListEvent e = read_argument(arg);
      const std::string_view refusal = list_refusal_for(e);
      if (refusal.empty()) {
        at += check_list_reply(out, at, style, e, answered++);
      } else {
        error_at += check_refusal(errors, error_at, quoted(arg), refusal);
      }
    }
  }
  if (at != out.size()) fail("more answer lines than lists", at);
  if (error_at != errors.size()) fail("more refusals than refused arguments", error_at);
}

}  // namespace lcm::fuzzing
