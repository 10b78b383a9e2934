// SPDX-License-Identifier: MIT
// The terminal where the system has termios, signals and POSIX threads.
//
// The dialogue's lines are edited in raw mode (no canonical line, no echo;
// the terminal's own output processing kept, so that what the program
// writes reaches the screen as it would in cooked mode; signals still come
// from Ctrl-C and Ctrl-Z). Raw mode is entered before the greeting and kept
// until the input ends or the program does: keys that come while a prompt
// is being written or an answer worked out wait for the editor, where the
// terminal's own echo would have shown them twice (once as they came, once
// in the edited line). What signal handlers must know (the modes to
// restore, the progress line to erase) lives here, at namespace scope: a
// handler has no other way to reach it.
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>

#include "dialogue/line_editor.hpp"
#include "dialogue/streams.hpp"
#include "dialogue/terminal.hpp"
#include "lcm_config.hpp"

// A handler aligns its own stack where it can: an emulator that enters it
// misaligned (qemu-user 7.2 on x86-64) would otherwise make tcsetattr fault
// and leave the terminal raw.
#if LCM_HAVE_ALIGNING_HANDLERS
#define LCM_SIGNAL_HANDLER [[gnu::force_align_arg_pointer]]
#else
#define LCM_SIGNAL_HANDLER
#endif

namespace lcm {
namespace {

// The modes found, while raw ones stand in for them.
termios found_modes{};
volatile std::sig_atomic_t raw = 0;
// A redraw asked for by a change of width or a return from a stop.
volatile std::sig_atomic_t redraw_asked = 0;
// The progress line's columns on standard error.
volatile std::sig_atomic_t progress_columns = 0;

// Writes every byte, as far as the descriptor takes them; for handlers too.
void write_all(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(descriptor, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
}

// Puts back what the program changed on the terminal: its modes, and the
// progress line, erased. Only async-signal-safe calls.
void take_back() {
  if (raw != 0) {
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &found_modes);
    raw = 0;
  }
  if (const std::sig_atomic_t columns = progress_columns; columns > 0) {
    char blank[256];
    const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(columns), sizeof blank - 2);
    blank[0] = '\r';
    std::memset(blank + 1, ' ', size);
    blank[size + 1] = '\r';
    write_all(STDERR_FILENO, blank, size + 2);
    progress_columns = 0;
  }
}

// An interrupt, a hang-up, a termination, an abort: the terminal put back,
// then the signal's own action, as if nothing had caught it.
LCM_SIGNAL_HANDLER void on_ending(int signal_number) {
  take_back();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

LCM_SIGNAL_HANDLER void on_stop(int signal_number);

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action{};
  struct sigaction previous{};
  // A signal the parent made the program ignore stays ignored.
  if (::sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a read waiting for a key returns to redraw
  ::sigaction(signal_number, &action, nullptr);
}

// Raw modes in place of the terminal's own, which it keeps to put back.
// Only async-signal-safe calls: a return from a stop comes here too.
bool enter_raw() {
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) != 0) return false;
  found_modes = modes;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  raw = 1;
  if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) != 0) {
    raw = 0;
    return false;
  }
  return true;
}

// Ctrl-Z: the terminal put back, the program stopped; when it goes on, the
// raw modes again and the line redrawn.
LCM_SIGNAL_HANDLER void on_stop(int signal_number) {
  const bool was_raw = raw != 0;
  take_back();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
  // Here once continued.
  install(signal_number, on_stop);
  if (was_raw) {
    enter_raw();  // if it fails, the input goes on in the terminal's own modes
    redraw_asked = 1;
  }
}

LCM_SIGNAL_HANDLER void on_resize(int) { redraw_asked = 1; }

// The handlers, once: whichever of editing and progress comes first.
void install_handlers() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
    install(signal_number, on_ending);
  }
  install(SIGTSTP, on_stop);
  install(SIGWINCH, on_resize);
}

void leave_raw() {
  if (raw != 0) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &found_modes);
  raw = 0;
}

std::size_t columns_of(int descriptor) {
  winsize size{};
  if (::ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void flush(Screen& screen) {
  write_all(STDOUT_FILENO, screen.bytes.data(), screen.length);
  screen.length = 0;
}

// Hands out what is left of the finished line.
std::ptrdiff_t hand_out(EditedInput& state, std::span<char> into) {
  const std::size_t size = std::min(into.size(), state.finished_end - state.finished_start);
  std::copy_n(state.finished.begin() + static_cast<std::ptrdiff_t>(state.finished_start), size,
              into.begin());
  state.finished_start += size;
  return static_cast<std::ptrdiff_t>(size);
}

// Edits one line at the terminal and hands it out with its line end.
std::ptrdiff_t read_edited(void* context, std::span<char> into) {
  EditedInput& state = *static_cast<EditedInput*>(context);
  if (state.finished_start < state.finished_end) return hand_out(state, into);
  if (state.ended) return 0;
  state.editor.start_line(columns_of(STDOUT_FILENO));
  Screen& screen = state.screen;
  screen.length = 0;
  // Ends: each pass takes a byte typed, or waits for some; Enter, Ctrl-D on
  // an empty line, the end of input and a failed read leave it.
  for (;;) {
    if (redraw_asked != 0) {
      redraw_asked = 0;
      state.editor.redraw(columns_of(STDOUT_FILENO), screen);
    }
    if (state.ahead_start == state.ahead_end) {
      flush(screen);
      const ssize_t got = ::read(STDIN_FILENO, state.ahead.data(), state.ahead.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        const int error = got < 0 ? errno : 0;
        leave_raw();
        // A line cut short by a hang-up is handed out as it stands.
        const std::span<const char> line = state.editor.line();
        std::copy(line.begin(), line.end(), state.finished.begin());
        state.finished_start = 0;
        state.finished_end = line.size();
        state.ended = true;
        if (error != 0 && line.empty()) return -error;
        return hand_out(state, into);
      }
      state.ahead_start = 0;
      state.ahead_end = static_cast<std::size_t>(got);
    }
    const auto byte = static_cast<unsigned char>(state.ahead[state.ahead_start++]);
    const EditStep step = state.editor.feed(byte, screen);
    if (screen.length > EDIT_LINE_CAP) flush(screen);
    if (step == EditStep::editing) continue;
    flush(screen);
    if (step == EditStep::end_of_input) {
      leave_raw();
      state.ended = true;
      return 0;
    }
    const std::span<const char> line = state.editor.line();
    std::copy(line.begin(), line.end(), state.finished.begin());
    state.finished[line.size()] = '\n';
    state.finished_start = 0;
    state.finished_end = line.size() + 1;
    return hand_out(state, into);
  }
}

// The ticker.
pthread_mutex_t terminal_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t ticker_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t ticker_wake = PTHREAD_COND_INITIALIZER;
pthread_t ticker_thread;
bool ticker_running = false;
bool ticker_stopping = false;
void (*ticker_tick)(void*) = nullptr;
void* ticker_context = nullptr;
unsigned ticker_period = 100;

void* run_ticker(void*) {
  // Signals go to the program's own thread.
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
  ::pthread_mutex_lock(&ticker_lock);
  // Ends: stop_ticker sets ticker_stopping and wakes this.
  while (!ticker_stopping) {
    timespec until{};
    ::clock_gettime(CLOCK_REALTIME, &until);
    until.tv_nsec += static_cast<long>(ticker_period) * 1000000L;
    until.tv_sec += until.tv_nsec / 1000000000L;
    until.tv_nsec %= 1000000000L;
    ::pthread_cond_timedwait(&ticker_wake, &ticker_lock, &until);
    if (ticker_stopping) break;
    ::pthread_mutex_lock(&terminal_lock);
    ticker_tick(ticker_context);
    ::pthread_mutex_unlock(&terminal_lock);
  }
  ::pthread_mutex_unlock(&ticker_lock);
  return nullptr;
}

}  // namespace

ByteSource terminal_input(EditedInput& state) {
  if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1) return standard_input();
  install_handlers();
  // Every way out puts the modes back: the end of input here, signals in
  // their handlers, the end of the program here.
  static std::atomic<bool> registered{false};
  if (!registered.exchange(true)) std::atexit(take_back);
  if (!enter_raw()) return standard_input();
  return {read_edited, &state};
}

bool start_ticker(void (*tick)(void*), void* context, unsigned period_ms) {
  if (ticker_running) return true;
  install_handlers();
  ticker_tick = tick;
  ticker_context = context;
  ticker_period = period_ms;
  ticker_stopping = false;
  ticker_running = ::pthread_create(&ticker_thread, nullptr, run_ticker, nullptr) == 0;
  return ticker_running;
}

void stop_ticker() {
  if (!ticker_running) return;
  ::pthread_mutex_lock(&ticker_lock);
  ticker_stopping = true;
  ::pthread_cond_signal(&ticker_wake);
  ::pthread_mutex_unlock(&ticker_lock);
  ::pthread_join(ticker_thread, nullptr);
  ticker_running = false;
}

void lock_terminal() { ::pthread_mutex_lock(&terminal_lock); }
void unlock_terminal() { ::pthread_mutex_unlock(&terminal_lock); }

void note_progress_line(std::size_t columns) {
  if (columns > 0) install_handlers();
  progress_columns = static_cast<std::sig_atomic_t>(columns);
}

std::size_t error_columns() { return columns_of(STDERR_FILENO); }

}  // namespace lcm
