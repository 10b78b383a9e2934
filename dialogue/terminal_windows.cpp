// SPDX-License-Identifier: MIT
// The terminal on Windows: the console edits the dialogue's lines itself
// and recalls them (its own history), so input is read as it comes; the
// ticker is a thread of the Windows API, and Ctrl-C erases the progress line
// before the console ends the program.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "dialogue/streams.hpp"
#include "dialogue/terminal.hpp"

namespace lcm {
namespace {

CRITICAL_SECTION terminal_lock;
std::atomic<bool> lock_made{false};
std::atomic<std::size_t> progress_columns{0};

HANDLE ticker_thread = nullptr;
HANDLE ticker_stop = nullptr;
void (*ticker_tick)(void*) = nullptr;
void* ticker_context = nullptr;
unsigned ticker_period = 100;

void make_lock() {
  if (!lock_made.exchange(true)) ::InitializeCriticalSection(&terminal_lock);
}

DWORD WINAPI run_ticker(LPVOID) {
  // Ends: stop_ticker signals the event.
  while (::WaitForSingleObject(ticker_stop, ticker_period) == WAIT_TIMEOUT) {
    ::EnterCriticalSection(&terminal_lock);
    ticker_tick(ticker_context);
    ::LeaveCriticalSection(&terminal_lock);
  }
  return 0;
}

// Ctrl-C and Ctrl-Break: the progress line erased, then the console's own
// action, which ends the program.
BOOL WINAPI on_control(DWORD) {
  if (const std::size_t columns = progress_columns.exchange(0); columns > 0) {
    char blank[256];
    const std::size_t size = std::min(columns, sizeof blank - 2);
    blank[0] = '\r';
    std::memset(blank + 1, ' ', size);
    blank[size + 1] = '\r';
    ::_write(2, blank, static_cast<unsigned>(size + 2));
  }
  return FALSE;
}

}  // namespace

ByteSource terminal_input(EditedInput&) { return standard_input(); }

bool start_ticker(void (*tick)(void*), void* context, unsigned period_ms) {
  if (ticker_thread != nullptr) return true;
  make_lock();
  ticker_tick = tick;
  ticker_context = context;
  ticker_period = period_ms;
  ticker_stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ticker_stop == nullptr) return false;
  ticker_thread = ::CreateThread(nullptr, 0, run_ticker, nullptr, 0, nullptr);
  if (ticker_thread == nullptr) {
    ::CloseHandle(ticker_stop);
    return false;
  }
  return true;
}

void stop_ticker() {
  if (ticker_thread == nullptr) return;
  ::SetEvent(ticker_stop);
  ::WaitForSingleObject(ticker_thread, INFINITE);
  ::CloseHandle(ticker_thread);
  ::CloseHandle(ticker_stop);
  ticker_thread = nullptr;
}

void lock_terminal() {
  make_lock();
  ::EnterCriticalSection(&terminal_lock);
}
void unlock_terminal() { ::LeaveCriticalSection(&terminal_lock); }

void note_progress_line(std::size_t columns) {
  static std::atomic<bool> handler{false};
  if (columns > 0 && !handler.exchange(true)) ::SetConsoleCtrlHandler(on_control, TRUE);
  progress_columns = columns;
}

std::size_t error_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info) == 0) return 80;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<std::size_t>(columns) : 80;
}

}  // namespace lcm
