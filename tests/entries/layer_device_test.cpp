// What the layer's device utilities answer to arguments that they cannot use. None of these calls
// reaches the machine: the clock is only asked to take dates that it refuses, and the files lie
// below the scratch device root.

#include <gtest/gtest.h>

#include <climits>

#include "adas/layer_device.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

/// A time that passes every check but the one named.
std::unique_ptr<_QMTimeDate[]> Date(uint8_t month, uint8_t day) {
  // Month and day are the caller's and the other fields stay fixed, so a refusal can be put down
  // to these two. Date(0, 1) and Date(13, 1) have a day that exists in each month and fail on the
  // month. Date(2, 30) needs a check of the day against the length of its month, since 30 alone is
  // a possible day.
  auto date = Heap<_QMTimeDate>();
  date[0] = {124, month, day, 0, 12, 0, 0};
  return date;
}

// The expected answers differ by entry and are part of the contract: most refuse with -1,
// QmSaveFile with 1, the network entries with codes of their own, and some take a null pointer and
// answer 0. A change that unifies them breaks the hosts that compare with these values.
TEST(LayerDeviceEntries, RefuseWhatTheyCannotUse) {
  constexpr int kDataBytes = 8;
  // Builds a new object for each call. The unique_ptr is a temporary in the argument list, so it
  // lives until the call has returned and is freed right after. An entry that kept the pointer
  // would hold freed memory.
  const auto point = [] { return Heap<_QM_FLOAT_POINT>(); };
  const auto data = [] { return Heap<uint8_t>(kDataBytes); };
  // A row is the text of the call, the call itself and the answer expected from it. The calls are
  // stored here and run when the rows are handed over at the end, which is why the lambdas capture
  // by value. A vector is used because the loop below adds further rows.
  std::vector<Refusal> rows = {
      {"QmGetDeviceInitInfo(nullptr)",
       [=] { return static_cast<int64_t>(QmGetDeviceInitInfo(nullptr)); }, -1},
      // Not read.
      {"QmSetDeviceInitInfo(nullptr)",
       [=] { return static_cast<int64_t>(QmSetDeviceInitInfo(nullptr)); }, 0},
      {"QmLoadDeviceInitConfbyCurrentFile(nullptr)",
       [=] { return static_cast<int64_t>(QmLoadDeviceInitConfbyCurrentFile(nullptr)); }, 0},
      {"QmSetDeviceInitInfoOnlySys(nullptr)",
       [=] { return static_cast<int64_t>(QmSetDeviceInitInfoOnlySys(nullptr)); }, 0},
      {"QmSetDeviceInitInfoOnlyFile(nullptr)",
       [=] { return static_cast<int64_t>(QmSetDeviceInitInfoOnlyFile(nullptr)); }, 0},

      {"TrueFalse2bool(nullptr)", [=] { return static_cast<int64_t>(TrueFalse2bool(nullptr)); },
       false},
      {"StrExtractPoint(nullptr, 0, point().get())",
       [=] { return static_cast<int64_t>(StrExtractPoint(nullptr, 0, point().get())); }, -1},
      {"StrExtractPoint(\"(1,2)\", 0, nullptr)",
       [=] { return static_cast<int64_t>(StrExtractPoint("(1,2)", 0, nullptr)); }, -1},

      {"QmSaveFile(nullptr, data().get(), kDataBytes)",
       [=] { return static_cast<int64_t>(QmSaveFile(nullptr, data().get(), kDataBytes)); }, 1},
      {"QmSaveFile(\"saved.bin\", nullptr, kDataBytes)",
       [=] { return static_cast<int64_t>(QmSaveFile("saved.bin", nullptr, kDataBytes)); }, 1},
      {"QmSaveFile(\"saved.bin\", data().get(), -1)",
       [=] { return static_cast<int64_t>(QmSaveFile("saved.bin", data().get(), -1)); }, 1},
      {"QmSaveFile(\"saved.bin\", data().get(), INT_MIN)",
       [=] { return static_cast<int64_t>(QmSaveFile("saved.bin", data().get(), INT_MIN)); }, 1},
      {"QmGetFileSize(nullptr)", [=] { return static_cast<int64_t>(QmGetFileSize(nullptr)); }, -1},

      {"QmGetTimeDate(nullptr)", [=] { return static_cast<int64_t>(QmGetTimeDate(nullptr)); }, -1},
      {"QmSetTimeDate(nullptr)", [=] { return static_cast<int64_t>(QmSetTimeDate(nullptr)); }, -1},
      {"QmSetTimeDate(Date(0, 1).get())",
       [=] { return static_cast<int64_t>(QmSetTimeDate(Date(0, 1).get())); }, -1},
      {"QmSetTimeDate(Date(13, 1).get())",
       [=] { return static_cast<int64_t>(QmSetTimeDate(Date(13, 1).get())); }, -1},
      {"QmSetTimeDate(Date(2, 30).get())",
       [=] { return static_cast<int64_t>(QmSetTimeDate(Date(2, 30).get())); }, -1},
      {"QmSetTimeDate(Date(UINT8_MAX, UINT8_MAX).get())",
       [=] { return static_cast<int64_t>(QmSetTimeDate(Date(UINT8_MAX, UINT8_MAX).get())); }, -1},
      {"QmGetDeviceTempVccInfo(nullptr)",
       [=] { return static_cast<int64_t>(QmGetDeviceTempVccInfo(nullptr)); }, -1},

      // Copies nothing.
      {"QmGetDeveiceInfo(nullptr)", [=] { return static_cast<int64_t>(QmGetDeveiceInfo(nullptr)); },
       0},
      {"QmSetDeveiceInfo(nullptr)", [=] { return static_cast<int64_t>(QmSetDeveiceInfo(nullptr)); },
       -1},
      {"QmReadDataFromInfo(nullptr)",
       [=] { return static_cast<int64_t>(QmReadDataFromInfo(nullptr)); }, -1},
      {"QmSetDevSn(nullptr)", [=] { return static_cast<int64_t>(QmSetDevSn(nullptr)); }, -1},

      {"QmGetNetConf(nullptr)", [=] { return static_cast<int64_t>(QmGetNetConf(nullptr)); },
       QM_NET_NULL_ARGUMENT},
      {"QmSetNetConf(nullptr)", [=] { return static_cast<int64_t>(QmSetNetConf(nullptr)); },
       QM_NET_NULL_ARGUMENT},
      {"QmSetNetConf(Heap<_NetConf>().get())",
       [=] { return static_cast<int64_t>(QmSetNetConf(Heap<_NetConf>().get())); }, QM_NET_BAD_IP},
      {"GetMacAddress(nullptr)", [=] { return static_cast<int64_t>(GetMacAddress(nullptr)); }, -1},
  };
  // An index without its pair leaves the point alone.
  for (const int64_t n : {int64_t{-1}, int64_t{1}, int64_t{INT_MAX}}) {
    // The text holds one pair, at index 0. Index 1 is the first one past it, -1 lies before it,
    // and INT_MAX would overflow if the parser doubled it or added one. The answer is 0 and not
    // the -1 of a null argument, so a caller cannot tell from it that the point was left as it
    // was.
    rows.push_back({"StrExtractPoint(\"(1,2)\", static_cast<int>(n), point().get()) with n = " +
                        std::to_string(n),
                    [=] {
                      // `n` is 64 bits wide to suit the names; the three values fit into an int,
                      // so the cast loses nothing.
                      return static_cast<int64_t>(
                          StrExtractPoint("(1,2)", static_cast<int>(n), point().get()));
                    },
                    0});
  }
  ExpectRefusals(rows);
}

}  // namespace
}  // namespace entries
