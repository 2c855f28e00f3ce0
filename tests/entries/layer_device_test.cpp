// What the layer's device utilities answer to arguments that they cannot use. None of these calls
// reaches the machine: the clock is only asked to take dates that it refuses, and the files lie
// below the scratch device root.

#include <gtest/gtest.h>

#include <climits>

#include "adas/layer_device.h"
#include "tests/entries/rows.h"

namespace entries {
namespace {

/// A time that passes every check but the one named.
std::unique_ptr<_QMTimeDate[]> Date(uint8_t month, uint8_t day) {
  auto date = Heap<_QMTimeDate>();
  date[0] = {124, month, day, 0, 12, 0, 0};
  return date;
}

TEST(LayerDeviceEntries, RefuseWhatTheyCannotUse) {
  constexpr int kDataBytes = 8;
  const auto point = [] { return Heap<_QM_FLOAT_POINT>(); };
  const auto data = [] { return Heap<uint8_t>(kDataBytes); };
  std::vector<Refusal> rows = {
      REFUSES(-1, QmGetDeviceInitInfo(nullptr)),
      // Not read.
      REFUSES(0, QmSetDeviceInitInfo(nullptr)),
      REFUSES(0, QmLoadDeviceInitConfbyCurrentFile(nullptr)),
      REFUSES(0, QmSetDeviceInitInfoOnlySys(nullptr)),
      REFUSES(0, QmSetDeviceInitInfoOnlyFile(nullptr)),

      REFUSES(false, TrueFalse2bool(nullptr)),
      REFUSES(-1, StrExtractPoint(nullptr, 0, point().get())),
      REFUSES(-1, StrExtractPoint("(1,2)", 0, nullptr)),

      REFUSES(1, QmSaveFile(nullptr, data().get(), kDataBytes)),
      REFUSES(1, QmSaveFile("saved.bin", nullptr, kDataBytes)),
      REFUSES(1, QmSaveFile("saved.bin", data().get(), -1)),
      REFUSES(1, QmSaveFile("saved.bin", data().get(), INT_MIN)),
      REFUSES(-1, QmGetFileSize(nullptr)),

      REFUSES(-1, QmGetTimeDate(nullptr)),
      REFUSES(-1, QmSetTimeDate(nullptr)),
      REFUSES(-1, QmSetTimeDate(Date(0, 1).get())),
      REFUSES(-1, QmSetTimeDate(Date(13, 1).get())),
      REFUSES(-1, QmSetTimeDate(Date(2, 30).get())),
      REFUSES(-1, QmSetTimeDate(Date(UINT8_MAX, UINT8_MAX).get())),
      REFUSES(-1, QmGetDeviceTempVccInfo(nullptr)),

      // Copies nothing.
      REFUSES(0, QmGetDeveiceInfo(nullptr)),
      REFUSES(-1, QmSetDeveiceInfo(nullptr)),
      REFUSES(-1, QmReadDataFromInfo(nullptr)),
      REFUSES(-1, QmSetDevSn(nullptr)),

      REFUSES(QM_NET_NULL_ARGUMENT, QmGetNetConf(nullptr)),
      REFUSES(QM_NET_NULL_ARGUMENT, QmSetNetConf(nullptr)),
      REFUSES(QM_NET_BAD_IP, QmSetNetConf(Heap<_NetConf>().get())),
      REFUSES(-1, GetMacAddress(nullptr)),
  };
  // An index without its pair leaves the point alone.
  for (const int64_t n : {int64_t{-1}, int64_t{1}, int64_t{INT_MAX}}) {
    rows.push_back(REFUSES_N(0, n, StrExtractPoint("(1,2)", static_cast<int>(n), point().get())));
  }
  ExpectRefusals(rows);
}

}  // namespace
}  // namespace entries
