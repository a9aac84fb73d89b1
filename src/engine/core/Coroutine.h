#pragma once
// The C++20 coroutine types. The WebAssembly build's standard library still keeps them in
// std::experimental (the Coroutines TS, which its compiler accepts for C++20 coroutines too); there
// they are named in std as well, so the rest of the code spells them one way.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
