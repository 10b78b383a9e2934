// SPDX-License-Identifier: MIT
#include "cli/arguments_and_batch.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogue/pair_reader.hpp"

namespace lcm {
namespace {

// Writes a refusal to errors as one line: "lcm: ", where the pair came from
// as written by origin, ": " and the message. Answers written before it are
// flushed first, so that both streams on one terminal or file keep their
// order.
template <typename Origin>
void report_refusal(Writer& out, Writer& errors, Verdict verdict, Origin origin) {
  flush(out);
  put(errors, "lcm: ");
  origin(errors);
  put(errors, ": ");
  put(errors, refusal_text(verdict));
  flush(errors);
}

// Writes text between single quotes, each control character as '?', so
// that the report stays on one line whatever the argument holds.
void put_quoted(Writer& errors, std::string_view text) {
  put(errors, "'");
  for (const char byte : text) {
    const bool control = static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F;
    put(errors, control ? std::string_view("?") : std::string_view(&byte, 1));
  }
  put(errors, "'");
}

}  // namespace

RunOutcome answer_batch(const FactorTables& tables, AnswerForm form, ByteSource input,
                        ByteSink output, ByteSink errors) {
  FactorList result;
  Writer out(output);
  Writer err(errors);
  Reader in(input, &out);
  bool refused = false;
  for (;;) {
    // Not a structured binding: the report below captures the line, and
    // compilers before C++20's rule (clang 14) refuse to capture a binding.
    const JudgedPair judged = read_judged_pair(in);
    const Verdict verdict = judged.verdict;
    const PairRead& read = judged.read;
    if (verdict == Verdict::end) {
      break;
    }
    if (verdict == Verdict::answer) {
      answer_pair(out, tables, result, form, Layout::line, read);
      continue;
    }
    refused = true;
    report_refusal(out, err, verdict, [&](Writer& errors) {
      std::array<char, 32> number;  // a std::size_t's digits
      put(errors, "line ");
      put(errors, std::string_view(number.data(),
                                   std::to_chars(number.begin(), number.end(), read.line).ptr));
    });
    if (verdict == Verdict::not_a_pair && !skip_line(in)) {
      break;
    }
  }
  RunOutcome outcome = finish(in, out);
  outcome.refused = refused;
  return outcome;
}

RunOutcome answer_arguments(const FactorTables& tables, AnswerForm form,
                            const Operands& operands, ByteSink output, ByteSink errors) {
  FactorList result;
  Writer out(output);
  Writer err(errors);
  bool refused = false;
  for (std::size_t i = next_operand(operands, 0); i < operands.args.size();
       i = next_operand(operands, i + 1)) {
    const std::string_view arg = operands.args[i];
    TextSource text{arg};
    Reader in(source_of_text(text));
    const PairRead read = read_only_pair(in);
    const Verdict verdict = judge(read, false);
    if (verdict == Verdict::answer) {
      answer_pair(out, tables, result, form, Layout::line, read);
    } else {
      refused = true;
      report_refusal(out, err, verdict, [&](Writer& errors) { put_quoted(errors, arg); });
    }
  }
  const bool written = flush(out);
  return {written ? RunEnd::finished : RunEnd::write_failed, out.error, refused};
}

}  // namespace lcm
