// What the forward warnings' configuration entry answers to paths that it refuses.

#include "adas/forward_warning.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/entries/refusal.h"

namespace entries {
namespace {

// Length in characters without the terminating zero. The rows below place the border exactly here:
// 255 characters are taken with 0, 256 are refused with -1. If the entry's buffer changes, this
// constant has to change with it, because every length in the test is derived from it.
constexpr size_t kLongestPath = 255;

TEST(ForwardWarning, RefusesAPathThatItCannotHold) {
  ExpectRefusals({
      {"QmSetWarnConfPathName(NULL)", [] { return int64_t{QmSetWarnConfPathName(nullptr)}; }, -1},
      {"QmSetWarnConfPathName(255 characters)",
       [] { return int64_t{QmSetWarnConfPathName(std::string(kLongestPath, 'x').c_str())}; }, 0},
      {"QmSetWarnConfPathName(256 characters)",
       [] { return int64_t{QmSetWarnConfPathName(std::string(kLongestPath + 1, 'x').c_str())}; },
       -1},
      // 256 characters without an end, just before memory that cannot be read.
      {"QmSetWarnConfPathName(256 unterminated characters)",
       [] {
         const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
         void* pages =
             mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         // 99 is neither 0 nor -1, so a mapping that fails makes the row fail and cannot pass for
         // a refusal.
         if (pages == MAP_FAILED) return int64_t{99};
         auto* bytes = static_cast<char*>(pages);
         mprotect(bytes + page, page, PROT_NONE);
         // Puts the last of the 256 characters on the last readable byte. With pages of 4,096
         // bytes the text fills offsets 3,840 to 4,095, and offset 4,096 is already protected. An
         // entry that looked for the end of the text with an unbounded scan would fault there, so
         // it has to give up after 256 characters.
         char* path = bytes + page - (kLongestPath + 1);
         std::memset(path, 'x', kLongestPath + 1);
         return int64_t{QmSetWarnConfPathName(path)};
       },
       -1},
  });
}

}  // namespace
}  // namespace entries
