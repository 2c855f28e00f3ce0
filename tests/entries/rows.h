#pragma once

// Rows of a refusal table written as the call itself, so that a failed row names the call. The
// buffers that a row passes are made inside its child process.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tests/entries/refusal.h"

/// The call returns `expected`.
#define REFUSES(expected, ...)                                                  \
  ::entries::Refusal {                                                          \
#__VA_ARGS__, [=] { return static_cast<int64_t>(__VA_ARGS__); }, (expected) \
  }

/// The same, for a call that uses the loop variable `n`, whose value the message shows.
#define REFUSES_N(expected, n, ...)                                    \
  ::entries::Refusal {                                                 \
    std::string(#__VA_ARGS__) + " with " #n " = " + std::to_string(n), \
        [=] { return static_cast<int64_t>(__VA_ARGS__); }, (expected)  \
  }

/// A call without a result, which must only return.
#define RETURNS(...)                 \
  ::entries::Refusal {               \
#__VA_ARGS__, [=] {                \
      __VA_ARGS__;                     \
      return int64_t{0};               \
    },                                 \
        0 \
  }

namespace entries {

/// `count` zero-filled values on the heap and not a byte more, so that the address sanitizer
/// reports any access past them.
template <typename T>
std::unique_ptr<T[]> Heap(size_t count = 1) {
  return std::make_unique<T[]>(count);
}

}  // namespace entries
