// C++20 coroutines' library half under one name, `coro`: <coroutine> where the standard library has
// it, and the same types from <experimental/coroutine> where it does not yet (libc++ 13, which the
// browser's toolchain ships). The language half is the compiler's and the same in both.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
