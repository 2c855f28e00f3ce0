#include "adas_svc/algo/host_reports.h"

#include <memory>
#include <vector>

#include "adas_svc/base/zq_tool.h"

namespace zq::rpc {
namespace {

constexpr uint8_t kItemListType = 1;

struct DistanceItem {
  uint16_t item;
  uint16_t length;
  uint16_t distance_m;
};
static_assert(sizeof(DistanceItem) == 6);

struct ByteItem {
  uint16_t item;
  uint16_t length;
  uint8_t value;
  uint8_t padding[3];
};
static_assert(sizeof(ByteItem) == 8);

}  // namespace

void ReportAlive(Activity activity) {
  constexpr uint32_t kMonitorValue = 1000;
  ALGO_WRITEMONITORLOG(static_cast<uint32_t>(activity), kMonitorValue, nullptr, false);
}

void SendDistance(DistanceSource source, int distance_m) {
  const DistanceItem item{static_cast<uint16_t>(source), sizeof(uint16_t),
                          static_cast<uint16_t>(distance_m)};
  ZqTool::SendCommonInfoToMa(kItemListType, sizeof item, &item);
}

void SendByteSetting(uint8_t item, uint8_t value) {
  const ByteItem setting{item, sizeof value, value, {}};
  ZqTool::SendCommonInfoToMa(kItemListType, sizeof setting, &setting);
}

SharedBytes JoinBytes(std::initializer_list<ByteView> pieces) {
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  for (const ByteView piece : pieces) bytes->insert(bytes->end(), piece.begin(), piece.end());
  return bytes;
}

}  // namespace zq::rpc
