#pragma once

// Calls a public entry in a child process, so that what a host passes can be tried without risking
// the test run: a crash, a sanitizer report or a hang becomes an answer that names it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace entries {

/// What a call answered, or how its process ended without answering.
struct Answer {
  bool returned = false;
  int64_t value = 0;
  // "signal 11", "exit 1" (a sanitizer's report), "an exception" or "no answer in 20 s"
  std::string death;
};

/// Runs `call` in a fork of this process and reports its value. The child leaves by `_exit`, so
/// nothing it did reaches this process.
Answer AnswerInChild(const std::function<int64_t()>& call,
                     std::chrono::seconds limit = std::chrono::seconds(20));

/// One bad call and the answer that the entry's header documents for it. An entry without a
/// failure value returns 0 from `run` after the call, so that the row checks only that it returned.
/// The buffers that a row passes are made inside `run`, so in its child process.
struct Refusal {
  std::string call;  // as a host would write it, for the failure message
  std::function<int64_t()> run;
  int64_t expected;
};

/// Expects every row to return its documented answer.
void ExpectRefusals(const std::vector<Refusal>& rows);

/// `count` zero-filled values on the heap and not a byte more, so that the address sanitizer
/// reports any access past them.
template <typename T>
std::unique_ptr<T[]> Heap(size_t count = 1) {
  return std::make_unique<T[]>(count);
}

/// The counts that a count argument is tried with: 0, -1, the entry's capacity + 1 and a large one.
std::vector<int64_t> BadCounts(int64_t capacity);

}  // namespace entries
