// SPDX-License-Identifier: MIT
#include "dialogue/dialogue.hpp"

#include <cstdint>
#include <cstring>

#include "arith/arith.hpp"
#include "dialogue/pair_reader.hpp"

namespace lcm {

static_assert(INPUT_LIMIT == 46340, "the greeting names the limit");

RunOutcome run_dialogue(AnswerForm form, ByteSource input, ByteSink output) {
  FactorTables tables;
  build_factor_tables(tables);
  return converse(tables, form, input, output);
}

RunOutcome converse(const FactorTables& tables, AnswerForm form, ByteSource input,
                    ByteSink output) {
  FactorList result;
  Writer out(output);
  Reader in(input, &out);

  put(out, GREETING);
  for (;;) {
    put(out, PROMPT);
    const auto [verdict, read] = read_judged_pair(in);
    if (verdict == Verdict::end) {
      break;
    }
    if (verdict == Verdict::answer) {
      answer_pair(out, tables, result, form, Layout::dialogue, read);
      continue;
    }
    put(out, refusal_text(verdict));
    // The rest of a line that does not fit may fail to arrive.
    if (verdict == Verdict::not_a_pair && !skip_line(in)) {
      break;
    }
  }
  return finish(in, out);
}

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

int report_outcome(RunOutcome outcome, ByteSink errors) {
  if (outcome.end == RunEnd::finished) {
    return outcome.refused ? 1 : 0;
  }
  Writer err(errors);
  put(err, outcome.end == RunEnd::read_failed ? "lcm: cannot read standard input: "
                                              : "lcm: cannot write standard output: ");
  put(err, std::strerror(outcome.error));
  put(err, "\n");
  flush(err);
  return 1;
}

}  // namespace lcm
