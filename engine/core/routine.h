// Timed routines: C++ coroutines that wait seconds, a frame, or the end of the frame.
//
//   engine::Routine Blink() {
//     co_await engine::WaitSeconds{4};
//     ...
//     co_await engine::NextFrame{};
//   }
//   StartRoutine(Blink());
//
// A routine can co_await another Routine, which then runs as a part of it.
#pragma once

#include <cstdint>

#include "engine/core/coroutine.h"

namespace engine {

class Routine {
 public:
  struct promise_type {
    coro::coroutine_handle<> continuation;
    uint64_t routineId = 0;  // the top-level routine this frame belongs to

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
        if (auto c = h.promise().continuation) return c;
        return coro::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using CoHandle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(CoHandle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // As a part of another routine.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  coro::coroutine_handle<> await_suspend(CoHandle parent) noexcept {
    h_.promise().continuation = parent;
    h_.promise().routineId = parent.promise().routineId;
    return h_;
  }
  void await_resume() noexcept {}

  CoHandle release() {
    CoHandle h = h_;
    h_ = {};
    return h;
  }

 private:
  CoHandle h_;
};

// Resumes on the first frame whose time is at least now + seconds (never in the same frame).
struct WaitSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

// Resumes in the next frame's routine pass.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

// Resumes after this frame has been rendered (and captured), before objects are destroyed.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

}  // namespace engine
