#pragma once
// The few C++20 library pieces that not every standard library we build with has yet (the
// browser build's libc++ lacks floating-point from_chars/to_chars, jthread, bit_cast and
// make_shared of arrays). Where the library has a piece, the name here is the library's own, so
// the native build computes exactly what it did; the stand-ins give the same results.

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <version>

#if defined(__cpp_lib_jthread)
#include <stop_token>
#endif
#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace korvand::portable {

// ---- decimal text to double ------------------------------------------------------------------
// The stand-in reads what from_chars reads in its general format: [-] digits [. digits]
// [(e|E) [+|-] digits], correctly rounded (strtod of C and musl rounds correctly). A value
// beyond double's range gives result_out_of_range and leaves value untouched, as from_chars
// does; one that only becomes subnormal is a value.
std::from_chars_result decimal_from_chars(const char* first, const char* last, double& value);

inline std::from_chars_result from_chars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value);
#else
  return decimal_from_chars(first, last, value);
#endif
}

// ---- double to decimal text ------------------------------------------------------------------
// What to_chars(first, last, value, chars_format::scientific, precision) writes ("d.ddde+XX",
// correctly rounded); the stand-in prints with "%.*e", which gives the same characters.
std::to_chars_result scientific_to_chars_fallback(char* first, char* last, double value,
                                                  int precision);

inline std::to_chars_result scientific_to_chars(char* first, char* last, double value,
                                                int precision) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value, std::chars_format::scientific, precision);
#else
  return scientific_to_chars_fallback(first, last, value, precision);
#endif
}

// ---- bit_cast --------------------------------------------------------------------------------
template <class To, class From>
To bit_cast(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

// ---- make_shared of an array -----------------------------------------------------------------
// count value-initialised (zeroed) elements.
template <class T>
std::shared_ptr<T[]> make_shared_array(std::size_t count) {
#if defined(__cpp_lib_shared_ptr_arrays) && __cpp_lib_shared_ptr_arrays >= 201707L
  return std::make_shared<T[]>(count);
#else
  return std::shared_ptr<T[]>(std::make_unique<T[]>(count));
#endif
}

// ---- threads that stop when asked
// ---------------------------------------------------------------- Whether this build can start
// threads at all; without them work goes one piece at a time.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool threads_available = false;
#else
inline constexpr bool threads_available = true;
#endif

// Threads the machine offers for parallel work: at least 1, and 1 where there are none.
inline int hardware_threads() {
  if constexpr (!threads_available) return 1;
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : static_cast<int>(count);
}

#if defined(__cpp_lib_jthread)
using std::jthread;
using std::stop_token;

// Waits until pred holds or a stop is requested; whether pred holds.
template <class Predicate>
bool wait_unless_stopped(std::condition_variable_any& condition, std::unique_lock<std::mutex>& lock,
                         stop_token stop, Predicate pred) {
  return condition.wait(lock, std::move(stop), std::move(pred));
}
#else
class stop_token {
 public:
  stop_token() = default;
  explicit stop_token(std::shared_ptr<const std::atomic<bool> > stopped)
      : stopped_(std::move(stopped)) {}
  bool stop_requested() const { return stopped_ && stopped_->load(); }

 private:
  std::shared_ptr<const std::atomic<bool> > stopped_;
};

// Joins on destruction after asking the thread to stop.
class jthread {
 public:
  template <class Function>
  explicit jthread(Function function)
      : stopped_(std::make_shared<std::atomic<bool> >(false)),
        thread_([function = std::move(function), token = stop_token(stopped_)]() mutable {
          function(token);
        }) {}
  ~jthread() {
    request_stop();
    if (thread_.joinable()) thread_.join();
  }
  jthread(jthread&&) = default;
  jthread& operator=(jthread&&) = delete;
  jthread(const jthread&) = delete;
  jthread& operator=(const jthread&) = delete;

  void request_stop() {
    if (stopped_) stopped_->store(true);
  }

 private:
  std::shared_ptr<std::atomic<bool> > stopped_;
  std::thread thread_;
};

// Without a stop-aware wait the stop is seen within one short wait.
template <class Predicate>
bool wait_unless_stopped(std::condition_variable_any& condition, std::unique_lock<std::mutex>& lock,
                         const stop_token& stop, Predicate pred) {
  while (!pred()) {
    if (stop.stop_requested()) return false;
    condition.wait_for(lock, std::chrono::milliseconds(10));
  }
  return true;
}
#endif

}  // namespace korvand::portable
