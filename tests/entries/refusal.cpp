/*
 * Forks a child process for a call, takes its 64-bit result back through a pipe and turns any
 * other end into a short text. AnswerInChild waits for the value with ReadAll, then reaps the
 * child and has DescribeEnd name a crash, an exception or an exit code. ExpectRefusals runs its
 * rows one after another this way, so a row that crashes fails alone and the rest still run.
 */
#include "tests/entries/refusal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace entries {
namespace {

// The child's exit codes of its own; a sanitizer's report ends it with 1.
constexpr int kUnwritten = 3;
constexpr int kThrew = 4;

std::string DescribeEnd(int status) {
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) == kThrew) return "an exception";
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  return "status " + std::to_string(status);
}

/// Reads exactly `size` bytes unless the writer closes first or `limit` passes.
bool ReadAll(int fd, void* out, size_t size, std::chrono::seconds limit) {
  auto* bytes = static_cast<uint8_t*>(out);
  size_t got = 0;
  // The deadline is fixed once, so interrupted polls and partial reads do not extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (got < size) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t n = read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    // Zero is end of file: the child ended before it wrote the whole value.
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

Answer AnswerInChild(const std::function<int64_t()>& call, std::chrono::seconds limit) {
  int link[2];
  if (pipe(link) != 0) return {false, 0, std::string("pipe: ") + std::strerror(errno)};
  const pid_t child = fork();
  if (child < 0) {
    close(link[0]);
    close(link[1]);
    return {false, 0, std::string("fork: ") + std::strerror(errno)};
  }
  if (child == 0) {
    close(link[0]);
    // An exception that leaves the entry ends the child here, not in the test program's loop.
    try {
      const int64_t value = call();
      const ssize_t written = write(link[1], &value, sizeof value);
      _exit(written == static_cast<ssize_t>(sizeof value) ? 0 : kUnwritten);
    } catch (...) {
      _exit(kThrew);
    }
  }
  // The parent's copy of the write end must be closed before reading. Otherwise a dead child would
  // never give end of file, and a crash would look like a hang.
  close(link[1]);
  Answer answer;
  int64_t value = 0;
  const bool read = ReadAll(link[0], &value, sizeof value, limit);
  close(link[0]);
  // This ends a hung child, so that waitpid returns. A child that has already exited or crashed
  // keeps its own status.
  if (!read) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (read && WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, value, {}};
  answer.death = read || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL
                     ? DescribeEnd(status)
                     : "no answer in " + std::to_string(limit.count()) + " s";
  return answer;
}

void ExpectRefusals(const std::vector<Refusal>& rows) {
  for (const Refusal& row : rows) {
    const Answer answer = AnswerInChild(row.run);
    if (!answer.returned) {
      ADD_FAILURE() << row.call << " ended with " << answer.death;
    } else {
      EXPECT_EQ(answer.value, row.expected) << row.call;
    }
  }
}

std::vector<int64_t> BadCounts(int64_t capacity) { return {0, -1, capacity + 1, 1 << 30}; }

}  // namespace entries
