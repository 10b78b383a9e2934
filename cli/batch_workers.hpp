// SPDX-License-Identifier: MIT
// --batch on several threads: the program's thread cuts the input at the
// ends of lists into pieces, workers answer the pieces with the loop of one
// thread (answer_lists) into memory, and the program's thread writes what
// each piece answered in the input's order. So the bytes of both streams,
// and their order between them, are those of one thread: the answers,
// refusals and their places, a file's fault after the answers before it.
//
// Tunables, measured on an Intel Xeon (Sapphire Rapids class), 15 cores
// (bench/scaling.py):
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arith/arith.hpp"
#include "base/buffer.hpp"
#include "cli/batch_run.hpp"
#include "cli/list_answers.hpp"
#include "dialogue/streams.hpp"
#include "workers/helpers.hpp"

namespace lcm {

// A piece is cut at the first end of a list once its lists are expected to
// cost PIECE_COST or it holds PIECE_BYTES, so that it holds half a
// millisecond of work or more against the 10 to 20 us that handing it over
// and writing it back cost (threads woken and put to sleep). A number
// costs by its digits and by whether the answers factorise it (-f,
// --explain): NUMBER_COSTS[factorised][0] below 2^31 (tens of nanoseconds),
// [1] up to 20 digits (one word: 1 to 50 us factorised), [2] above (two
// words: 1 to 20 ms factorised). Without factoring, the LCM by gcds takes
// about a microsecond for a few numbers of any size.
inline constexpr std::uint32_t NUMBER_COSTS[2][3] = {{1, 4, 8}, {1, 128, 8192}};
inline constexpr std::uint32_t PIECE_COST = 8192;
inline constexpr std::size_t PIECE_BYTES = 65536;
// A list longer than this is answered on the program's thread, as it
// reads it: a piece's bytes are held in memory twice over (in and out), and
// a worker's share of memory is to stay within a megabyte.
inline constexpr std::size_t LONG_LIST_BYTES = 256 * 1024;
// Pieces in flight, read and not yet written, per worker: by count and by
// the bytes of their input. Answers are written in order, so one piece
// that takes long (a 128-bit number of two large primes: up to 0.4 s,
// where most take 2 ms) holds up the writing of all after it; the workers
// go on with those while the ring has room. With 2 pieces a worker, 10,000
// uniform 128-bit numbers with -f ran 4.2 times as fast on 15 cores as on
// one; with 64, ... . The bytes allow two full pieces a worker.
inline constexpr std::size_t PIECES_PER_WORKER = 64;
inline constexpr std::size_t BYTES_PER_WORKER = 2 * PIECE_BYTES;
// A piece's buffers that grew beyond this are freed once it is written,
// so that the ring holds no more than the pieces in flight need.
inline constexpr std::size_t PIECE_KEPT_BYTES = 16384;

struct Workers;

// Returns: workers for jobs threads (none started yet: each starts when a
// piece finds no idle one), answering with tables in style; nullptr where
// the platform has no threads. Each worker holds a processor of spare
// while it answers a piece, and its sieves borrow what spare has left.
// Preconditions: jobs >= 2; tables, style and spare outlive the workers.
Workers* make_workers(const FactorTables& tables, const ListStyle& style, unsigned jobs,
                      Spare* spare);

// Stops the workers (each finishes the piece it answers) and frees them.
void free_workers(Workers* workers);

// Workers held for a scope.
struct WorkersHeld {
  explicit WorkersHeld(Workers* held) : workers(held) {}
  ~WorkersHeld() { free_workers(workers); }
  WorkersHeld(const WorkersHeld&) = delete;
  WorkersHeld& operator=(const WorkersHeld&) = delete;
  Workers* workers;
};

// The bytes of a list too long for the workers, read already, ahead of the
// rest of the input: what in reads once answer_on_workers gives it back.
struct LongListSource {
  Buffer<char> head;
  std::size_t at = 0;
  ByteSource rest{nullptr, nullptr};
  bool in_use = false;
};

// Why answer_on_workers returned.
enum class ParallelEnd {
  input,          // the input ended or failed; all answered, written, reported
  long_list,      // in stands at a list longer than LONG_LIST_BYTES
  output_failed,  // the output failed; the workers were stopped
};

// Answers the rest of in's input (named file) on workers, from in's
// position, which must be a list's first byte; this thread gives its
// processor to them meanwhile. Before each read that
// might wait (ready(in.source) false), every piece read so far is answered
// and written, and run.out flushed, so that a program writing lines and
// waiting for their answers gets them. Sets run.refused as the answers
// refuse.
// Returns: as ParallelEnd says; with long_list, in reads from long_list
// (the list's bytes, then the rest of the input) at its line.
// Preconditions: in.pending_output is null.
ParallelEnd answer_on_workers(Workers& workers, BatchRun& run, std::string_view file, Reader& in,
                              LongListSource& long_list);

}  // namespace lcm
