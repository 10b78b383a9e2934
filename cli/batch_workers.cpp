// SPDX-License-Identifier: MIT
#include "cli/batch_workers.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string_view>

#include "base/check.hpp"
#include "workers/threads.hpp"

namespace lcm {
namespace {

// Bytes that a piece's answers wrote to one stream, before those to the
// other.
struct Stretch {
  std::size_t size;
  bool errors;
};

// A piece of the input: whole lists (and what stands in their place), the
// last piece perhaps ending in a list that the input's end or failure
// cuts short; and what answering it wrote.
struct Piece {
  Buffer<char> input;
  std::size_t first_line = 1;
  std::string_view file;
  int read_error = 0;  // the failure the input ends in after this piece, if any
  Buffer<char> answered;
  Buffer<Stretch> stretches;
  std::size_t explained = 0;  // lists explained in it
  bool refused = false;
  bool done = false;  // under done_gate: answered, for the program's thread to write
};

// Where a worker's writers put their bytes: the piece it answers.
struct Recorder {
  Piece* piece = nullptr;
  bool errors = false;
};

int record(void* context, std::span<const char> bytes) {
  const auto& recorder = *static_cast<const Recorder*>(context);
  Piece& piece = *recorder.piece;
  if (bytes.empty()) return 0;
  piece.answered.append(bytes);
  if (!piece.stretches.empty() && piece.stretches.back().errors == recorder.errors) {
    piece.stretches.back().size += bytes.size();
  } else {
    piece.stretches.push_back({bytes.size(), recorder.errors});
  }
  return 0;
}

// What one worker keeps from piece to piece.
struct Room {
  Room() : out(ByteSink{record, &to_out}), err(ByteSink{record, &to_err}),
           in(ByteSource{nullptr, nullptr}) {}
  Recorder to_out;
  Recorder to_err{nullptr, true};
  Writer out;
  Writer err;
  Reader in;
  ListWork work;
  Buffer<U128> numbers;
  Workers* workers = nullptr;
  Thread* thread = nullptr;
};

}  // namespace

struct Workers {
  Workers(const FactorTables& factor_tables, const ListStyle& list_style)
      : tables(factor_tables), style(list_style) {}
  const FactorTables& tables;
  const ListStyle& style;
  Spare* spare = nullptr;
  // The workers wait on gate for pieces; the program's thread waits on
  // done_gate for answers, so that neither wakes the other needlessly.
  Gate* gate = nullptr;
  Gate* done_gate = nullptr;
  Room* rooms = nullptr;  // one a job
  unsigned jobs = 0;
  unsigned started = 0;    // under the gate: threads started, rooms[0, started)
  unsigned idle = 0;       // under the gate: threads waiting for a piece
  Piece* pieces = nullptr;  // a ring of piece_count
  std::size_t piece_count = 0;
  // Counts of pieces since the start, in order: written <= taken <= queued,
  // queued - written <= piece_count; piece k is pieces[k % piece_count].
  std::size_t queued = 0;   // under the gate: handed to the workers
  std::size_t taken = 0;    // under the gate: begun by one
  std::size_t written = 0;  // the program's thread's own
  std::size_t bytes_in_flight = 0;  // the program's thread's own: input of those in flight
  std::size_t most_bytes = 0;       // the most bytes_in_flight may reach before a wait
  bool stopping = false;    // under the gate
};

namespace {

// Allocates count objects of T, each made by T's default constructor.
template <typename T>
T* make_array(std::size_t count) {
  void* memory = std::calloc(count, sizeof(T));
  if (memory == nullptr) out_of_memory();
  T* items = static_cast<T*>(memory);
  for (std::size_t i = 0; i < count; ++i) new (items + i) T();
  return items;
}

template <typename T>
void free_array(T* items, std::size_t count) {
  if (items == nullptr) return;
  for (std::size_t i = 0; i < count; ++i) items[i].~T();
  std::free(items);
}

// Answers piece in room, with the loop of one thread, into piece's record.
void answer_piece(const Workers& workers, Room& room, Piece& piece) {
  piece.answered.clear();
  piece.stretches.clear();
  room.to_out.piece = &piece;
  room.to_err.piece = &piece;
  // The piece's bytes, then the end or the failure the input ended in.
  TextSource source{{piece.input.data(), piece.input.size()}, 0, piece.read_error};
  Reader& in = room.in;
  in.source = source_of_text(source);
  in.pending_output = &room.out;
  in.state = InputState::open;
  in.error = 0;
  in.line = piece.first_line;
  in.position = 0;
  in.length = 0;
  // Every block explained gets the empty line before it; the program's
  // thread drops the first, when nothing before it was explained.
  room.work.explained = 1;
  BatchRun run{workers.tables, workers.style, room.work, room.numbers, room.out, room.err};
  answer_lists(run, piece.file, in, false);
  // The report flushes the answers before it, and itself.
  if (in.state == InputState::read_failed) report_file_error(run, piece.file, in.error);
  flush(room.out);
  piece.explained = room.work.explained - 1;
  piece.refused = run.refused;
}

// A worker's thread: answers pieces in their order until the workers stop.
void work(void* context) {
  Room& room = *static_cast<Room*>(context);
  Workers& workers = *room.workers;
  Gate& gate = *workers.gate;
  enter(gate);
  for (;;) {
    ++workers.idle;
    // Ends: a piece handed over or the workers' stop wakes it.
    while (!workers.stopping && workers.taken == workers.queued) wait(gate);
    --workers.idle;
    if (workers.stopping) break;
    Piece& piece = workers.pieces[workers.taken++ % workers.piece_count];
    leave(gate);
    occupy(workers.spare);
    answer_piece(workers, room, piece);
    release(workers.spare);
    {
      Entered entered(*workers.done_gate);
      piece.done = true;
      wake_all(*workers.done_gate);
    }
    enter(gate);
  }
  leave(gate);
}

// Stops the workers: each finishes the piece it answers and starts none.
void stop(Workers& workers) {
  Entered entered(*workers.gate);
  workers.stopping = true;
  wake_all(*workers.gate);
}

// Writes what piece answered to run's streams, as one thread would have:
// answers buffered, each refusal after the answers before it.
// Returns: false when the output failed.
bool write_piece(BatchRun& run, const Piece& piece) {
  bool drop_blank = run.work.explained == 0 && piece.explained > 0;
  std::size_t at = 0;
  for (const Stretch& stretch : piece.stretches) {
    std::string_view bytes(piece.answered.data() + at, stretch.size);
    at += stretch.size;
    if (stretch.errors) {
      flush(run.out);
      put(run.err, bytes);
      flush(run.err);
      continue;
    }
    if (drop_blank) {
      LCM_EXPECT(bytes[0] == '\n', "an explained piece starts with its empty line");
      bytes.remove_prefix(1);
      drop_blank = false;
    }
    put(run.out, bytes);
  }
  run.work.explained += piece.explained;
  run.refused = run.refused || piece.refused;
  return run.out.error == 0;
}

// Waits for the oldest piece in flight and writes it.
// Returns: false when the output failed.
bool write_oldest(Workers& workers, BatchRun& run) {
  LCM_EXPECT(workers.written < workers.queued, "a piece in flight");
  Piece& piece = workers.pieces[workers.written % workers.piece_count];
  {
    Entered entered(*workers.done_gate);
    // Ends: the piece was handed over, and a worker takes every piece
    // handed over (hand_over starts one when none is idle, or answers it
    // itself).
    while (!piece.done) wait(*workers.done_gate);
  }
  ++workers.written;
  workers.bytes_in_flight -= piece.input.size();
  const bool written = write_piece(run, piece);
  for (Buffer<char>* bytes : {&piece.input, &piece.answered}) {
    if (bytes->size() > PIECE_KEPT_BYTES) Buffer<char>().swap(*bytes);
  }
  return written;
}

// Writes every piece in flight, waiting for each. Returns: false when the
// output failed.
bool write_all(Workers& workers, BatchRun& run) {
  while (workers.written < workers.queued) {
    if (!write_oldest(workers, run)) return false;
  }
  return true;
}

// Returns: the piece to fill next, emptied, once there is room for it in
// the ring and in the bytes in flight (the oldest written to make room);
// nullptr when the output failed on the way.
Piece* next_piece(Workers& workers, BatchRun& run, std::string_view file, std::size_t line) {
  // Ends: each pass writes a piece in flight, and with none in flight
  // there is room.
  while (workers.queued - workers.written == workers.piece_count ||
         (workers.bytes_in_flight > workers.most_bytes && workers.written < workers.queued)) {
    if (!write_oldest(workers, run)) return nullptr;
  }
  Piece& piece = workers.pieces[workers.queued % workers.piece_count];
  piece.input.clear();
  piece.first_line = line;
  piece.file = file;
  piece.read_error = 0;
  piece.done = false;
  return &piece;
}

// Hands piece, the next in the ring, to the workers, starting one when
// every worker is busy and fewer than jobs run; with none running at all,
// answers it here.
void hand_over(Workers& workers, Piece& piece) {
  workers.bytes_in_flight += piece.input.size();
  bool here = false;
  {
    Entered entered(*workers.gate);
    ++workers.queued;
    if (workers.queued - workers.taken > workers.idle && workers.started < workers.jobs) {
      Room& room = workers.rooms[workers.started];
      room.thread = start_thread(work, &room);
      if (room.thread != nullptr) ++workers.started;
    }
    here = workers.started == 0;
    if (here) ++workers.taken;
    wake_one(*workers.gate);
  }
  if (here) {
    answer_piece(workers, workers.rooms[0], piece);
    Entered entered(*workers.done_gate);
    piece.done = true;
  }
}

// What a number of digits digits is expected to cost, by costs (a row
// of NUMBER_COSTS).
std::uint32_t number_cost(const std::uint32_t (&costs)[3], std::size_t digits) {
  if (digits < HEAVY_DIGITS) return costs[0];
  return digits <= 20 ? costs[1] : costs[2];
}

std::ptrdiff_t read_long_list(void* context, std::span<char> into) {
  auto& source = *static_cast<LongListSource*>(context);
  const std::size_t size = std::min(into.size(), source.head.size() - source.at);
  if (size == 0) return source.rest.read(source.rest.context, into);
  std::memcpy(into.data(), source.head.data() + source.at, size);
  source.at += size;
  return static_cast<std::ptrdiff_t>(size);
}

bool long_list_ready(void* context) {
  const auto& source = *static_cast<const LongListSource*>(context);
  return source.at < source.head.size() || ready(source.rest);
}

// Puts head ahead of what in has yet to read, for in to read from its
// first byte at line.
// Preconditions: in has consumed its block.
void read_again(Reader& in, LongListSource& long_list, Buffer<char>& head, std::size_t line) {
  if (long_list.in_use) {
    head.append(std::span<const char>(long_list.head).subspan(long_list.at));
  } else {
    long_list.rest = in.source;
    long_list.in_use = true;
    in.source = {read_long_list, &long_list, long_list_ready};
  }
  long_list.head.swap(head);
  long_list.at = 0;
  in.position = 0;
  in.length = 0;
  in.line = line;
}

// What answer_on_workers does once this thread's processor is the workers'.
ParallelEnd answer_pieces(Workers& workers, BatchRun& run, std::string_view file, Reader& in,
                          LongListSource& long_list) {
  LCM_EXPECT(in.pending_output == nullptr, "the workers' answers are written as they finish");
  const auto failed_output = [&workers] {
    stop(workers);
    return ParallelEnd::output_failed;
  };
  Piece* piece = next_piece(workers, run, file, in.line);
  if (piece == nullptr) return failed_output();
  // Invariant: piece->input holds the input from its list's first byte to
  // in.position; its first complete bytes end a list, after which the
  // input stands at line complete_line.
  std::size_t complete = 0;
  std::size_t complete_line = in.line;
  const bool factorised = run.style.explain || run.style.form == AnswerForm::factors;
  const std::uint32_t(&costs)[3] = NUMBER_COSTS[factorised ? 1 : 0];
  std::uint32_t cost = 0;
  std::size_t digits = 0;
  // The last byte but blanks, CR and line ends after a comma; '\n' at a
  // line's start otherwise.
  char last = '\n';
  // Hands over the piece's whole lists and starts the next with the rest
  // (the ring's next slot is only free once the piece is handed over).
  Buffer<char> rest;
  const auto cut = [&]() -> bool {
    rest.clear();
    rest.append(std::span<const char>(piece->input).subspan(complete));
    piece->input.resize(complete);
    hand_over(workers, *piece);
    piece = next_piece(workers, run, file, complete_line);
    if (piece == nullptr) return false;
    piece->input.append(rest);
    complete = 0;
    cost = 0;
    return true;
  };
  // Ends: each pass consumes in's block, and the input ends or fails.
  for (;;) {
    if (in.position == in.length) {
      if (!ready(in.source)) {
        // Reading may wait: everything read so far is answered first.
        if (complete > 0 && !cut()) return failed_output();
        if (!write_all(workers, run) || !flush(run.out)) return failed_output();
      }
      if (peek(in) == END_OF_INPUT) break;
    }
    const char* const bytes = in.buffer.data() + in.position;
    const std::size_t size = in.length - in.position;
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const char byte = bytes[i];
      if (byte >= '0' && byte <= '9') {
        ++digits;
        last = '0';
        continue;
      }
      if (digits > 0) {
        cost += number_cost(costs, digits);
        digits = 0;
      }
      if (byte != '\n') {
        if (byte != ' ' && byte != '\t' && byte != '\r') last = byte;
        continue;
      }
      ++in.line;
      // Only a comma carries a list over its line end, and over the blank
      // lines after it, up to the next number: a list ends here, or a
      // refused line, whose rest the reader passes over to its end.
      if (last == ',') continue;
      last = '\n';
      piece->input.append(std::span<const char>(bytes + start, i + 1 - start));
      start = i + 1;
      complete = piece->input.size();
      complete_line = in.line;
      if ((cost >= PIECE_COST || complete >= PIECE_BYTES) && !cut()) return failed_output();
    }
    piece->input.append(std::span<const char>(bytes + start, size - start));
    in.position = in.length;
    if (piece->input.size() - complete > LONG_LIST_BYTES) {
      // Too long a list for a piece: the program's thread takes it, after
      // everything before it.
      Buffer<char> head;
      head.append(std::span<const char>(piece->input).subspan(complete));
      piece->input.resize(complete);
      // With nothing before it, the piece is not handed over and the
      // ring's next stays unused.
      if (complete > 0) hand_over(workers, *piece);
      if (!write_all(workers, run)) return failed_output();
      read_again(in, long_list, head, complete_line);
      return ParallelEnd::long_list;
    }
  }
  // The input's end or failure: the last piece holds what is left, a list
  // cut short included, and answers the fault as one thread would.
  piece->read_error = in.state == InputState::read_failed ? in.error : 0;
  if (!piece->input.empty() || piece->read_error != 0) hand_over(workers, *piece);
  if (!write_all(workers, run) || !flush(run.out)) return failed_output();
  return ParallelEnd::input;
}

}  // namespace

Workers* make_workers(const FactorTables& tables, const ListStyle& style, unsigned jobs,
                      Spare* spare) {
  LCM_EXPECT(jobs >= 2, "workers for two jobs or more");
  Gate* const gate = make_gate();
  Gate* const done_gate = make_gate();
  if (gate == nullptr || done_gate == nullptr) {
    free_gate(gate);
    free_gate(done_gate);
    return nullptr;
  }
  auto* workers = static_cast<Workers*>(std::malloc(sizeof(Workers)));
  if (workers == nullptr) out_of_memory();
  new (workers) Workers(tables, style);
  workers->gate = gate;
  workers->done_gate = done_gate;
  workers->spare = spare;
  workers->jobs = jobs;
  workers->rooms = make_array<Room>(jobs);
  for (unsigned i = 0; i < jobs; ++i) {
    workers->rooms[i].workers = workers;
    workers->rooms[i].work.spare = spare;
  }
  workers->piece_count = PIECES_PER_WORKER * jobs;
  workers->most_bytes = BYTES_PER_WORKER * jobs;
  workers->pieces = make_array<Piece>(workers->piece_count);
  return workers;
}

void free_workers(Workers* workers) {
  if (workers == nullptr) return;
  stop(*workers);
  for (unsigned i = 0; i < workers->started; ++i) join_thread(workers->rooms[i].thread);
  free_array(workers->rooms, workers->jobs);
  free_array(workers->pieces, workers->piece_count);
  free_gate(workers->gate);
  free_gate(workers->done_gate);
  workers->~Workers();
  std::free(workers);
}

ParallelEnd answer_on_workers(Workers& workers, BatchRun& run, std::string_view file, Reader& in,
                              LongListSource& long_list) {
  release(workers.spare);
  const ParallelEnd end = answer_pieces(workers, run, file, in, long_list);
  occupy(workers.spare);
  return end;
}

}  // namespace lcm
