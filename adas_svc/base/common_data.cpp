#include "adas_svc/base/common_data.h"

#include <algorithm>
#include <cstring>

#include "platform/log.h"

namespace zq::rpc {
namespace {

enum ItemId : uint16_t {
  kDmsChannelMode = 1,
  kRadarType = 2,
  kPlate = 4,
  kDriverInfo = 5,
  kChannelMap = 6,
  kPulseSpeed = 7,
};

struct ItemHead {
  uint16_t id;
  uint16_t length;
};
static_assert(sizeof(ItemHead) == 4);

constexpr uint8_t kDefaultRadarType = 3;
constexpr size_t kMaxChannelsPerItem = 16;
// Channel numbers are bytes, so entries beyond this could never be looked up.
constexpr size_t kMaxMappedChannels = 255;

}  // namespace

std::atomic<uint8_t> g_nPlatSetDsmFrameChnl{0};
std::atomic<uint8_t> g_nRadarType{kDefaultRadarType};

Zq_Svc_OnCommParamSet* Zq_Svc_OnCommParamSet::GetInstance() {
  static Zq_Svc_OnCommParamSet instance;
  return &instance;
}

void Zq_Svc_OnCommParamSet::OnCommParamSet(uint8_t count, const uint8_t* items, size_t size) {
  size_t offset = 0;
  for (int i = 0; i < count && size - offset >= sizeof(ItemHead); ++i) {
    ItemHead head;
    std::memcpy(&head, items + offset, sizeof head);
    offset += sizeof head;
    if (head.length > size - offset) return;
    ApplyItem(head.id, items + offset, head.length);
    offset += head.length;
  }
}

void Zq_Svc_OnCommParamSet::ApplyItem(uint16_t id, const uint8_t* value, uint16_t length) {
  // The pulse speed arrives continually and would flood the log.
  if (id != kPulseSpeed) ZQ_LOG_DETAIL("Ma set CommData: cmdID: %u DataLen: %u", id, length);

  const std::lock_guard lock(m_mutex);
  switch (id) {
    case kDmsChannelMode:
      if (length == 0) break;
      g_nPlatSetDsmFrameChnl = value[0];
      ZQ_LOG_DETAIL("Ma set CommData: Dms Chnl Mode: %u", value[0]);
      break;
    case kRadarType:
      if (length == 0) break;
      g_nRadarType = value[0];
      ZQ_LOG_DETAIL("Ma set CommData: Radar Type: %u", value[0]);
      break;
    case kPlate:
      m_plate.assign(value, value + length);
      ZQ_LOG_DETAIL("Ma set CommData: plate: %s", m_plate.c_str());
      break;
    case kDriverInfo:
      m_driverInfo.assign(value, value + length);
      break;
    case kChannelMap:
      AppendToChannelMap(value, std::min<size_t>(length, kMaxChannelsPerItem));
      break;
    case kPulseSpeed:
      if (length >= sizeof m_pulseSpeed) std::memcpy(&m_pulseSpeed, value, sizeof m_pulseSpeed);
      break;
    default:
      break;
  }
}

void Zq_Svc_OnCommParamSet::AppendToChannelMap(const uint8_t* value, size_t length) {
  std::string digits;
  for (size_t i = 0; i < length; ++i) {
    if (m_channelMap.size() < kMaxMappedChannels) m_channelMap.push_back(value[i]);
    digits += static_cast<char>('0' + value[i]);
  }
  ZQ_LOG_DETAIL("Ma set CommData: chnl Map: %s", digits.c_str());
}

uint8_t Zq_Svc_OnCommParamSet::GetLogicChnl(uint8_t channel) const {
  const std::lock_guard lock(m_mutex);
  return channel >= 1 && channel <= m_channelMap.size() ? m_channelMap[channel - 1] : channel;
}

std::string Zq_Svc_OnCommParamSet::GetPlate() const {
  const std::lock_guard lock(m_mutex);
  return m_plate;
}

std::string Zq_Svc_OnCommParamSet::GetDriverInfo() const {
  const std::lock_guard lock(m_mutex);
  return m_driverInfo;
}

uint16_t Zq_Svc_OnCommParamSet::GetPluseSpeed() const {
  const std::lock_guard lock(m_mutex);
  return m_pulseSpeed;
}

}  // namespace zq::rpc
