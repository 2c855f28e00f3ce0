#include "adas_svc/base/feed_switch.h"

#include <iterator>
#include <utility>

#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// Long enough that a speed hovering at a window's edge does not toggle the function.
constexpr uint32_t kConfirmMs = 3000;

const char* TypeName(int type) {
  constexpr const char* kNames[] = {"ADAS", "DSM", "BSD", "HOD", "OB", "CarGo", "Fusion"};
  return type >= 0 && type < static_cast<int>(std::size(kNames)) ? kNames[type] : "unknow algo";
}

// The windows of the host's record that the objects obey. The overboard object has no speed gate.
constexpr std::pair<FeedAlgoType, CVemla_FeedWindow CVemla_CtrlAlgoFeed::*> kRecordWindows[] = {
    {kFeedAdas, &CVemla_CtrlAlgoFeed::Adas},   {kFeedDms, &CVemla_CtrlAlgoFeed::Dsm},
    {kFeedBsd, &CVemla_CtrlAlgoFeed::Bsd},     {kFeedMisconduct, &CVemla_CtrlAlgoFeed::Hod},
    {kFeedCargo, &CVemla_CtrlAlgoFeed::CarGo}, {kFeedFusion, &CVemla_CtrlAlgoFeed::Fusion},
};

}  // namespace

void zq_Algo_Feed_Switch::ReplaceWindows(const CVemla_CtrlAlgoFeed& record) {
  const bool is_valid = record.uValid == ASI_RECORD_VALID;
  const std::lock_guard lock(m_Mutex);
  std::map<int, Window> windows;
  for (const auto& [type, member] : kRecordWindows) {
    const CVemla_FeedWindow& wanted = record.*member;
    if (!is_valid || wanted.uEnable == 0) continue;
    Window window{wanted.uLowSpeed, wanted.uHighSpeed};
    const auto in_force = m_Windows.find(type);
    const bool is_new = in_force == m_Windows.end();
    if (!is_new && in_force->second.low_kmh == window.low_kmh &&
        in_force->second.high_kmh == window.high_kmh) {
      window = in_force->second;
    } else {
      // A function without a window was fed at any speed, so a new window, like a changed one,
      // keeps it fed; the speed then decides as for any window.
      if (is_new || IsFeeding(in_force->second.state)) window.state = State::kConfirmed;
      ZQ_LOG_DETAIL("AlgoSwitch: %s add detect speed:%u-%u", TypeName(type), window.low_kmh,
                    window.high_kmh);
    }
    windows.emplace(type, window);
  }
  for (const auto& [type, window] : m_Windows) {
    if (windows.count(type) == 0) ZQ_LOG_DETAIL("AlgoSwitch: %s always fed", TypeName(type));
  }
  m_Windows = std::move(windows);
}

void zq_Algo_Feed_Switch::AddDetectAlgo(int type, int low, int high) {
  const std::lock_guard lock(m_Mutex);
  const Window window{static_cast<uint8_t>(low), static_cast<uint8_t>(high)};
  m_Windows[type] = window;
  ZQ_LOG_DETAIL("AlgoSwitch: %s add detect speed:%u-%u", TypeName(type), window.low_kmh,
                window.high_kmh);
}

void zq_Algo_Feed_Switch::ScanState(uint32_t speed_kmh) {
  const std::lock_guard lock(m_Mutex);
  for (auto& [type, window] : m_Windows) {
    Advance(TypeName(type), window, speed_kmh, osal::get_tickcount32());
  }
}

bool zq_Algo_Feed_Switch::IsFed(int type) const {
  const std::lock_guard lock(m_Mutex);
  const auto entry = m_Windows.find(type);
  return entry == m_Windows.end() || IsFeeding(entry->second.state);
}

void zq_Algo_Feed_Switch::Advance(const char* name, Window& window, uint32_t speed_kmh,
                                  uint32_t now_ms) {
  const bool inside = window.low_kmh <= speed_kmh && speed_kmh <= window.high_kmh;
  const bool has_lasted = now_ms - window.since_ms >= kConfirmMs;
  switch (window.state) {
    case State::kIdle:
      if (inside) {
        window.state = State::kEntering;
        window.since_ms = now_ms;
        ZQ_LOG_DETAIL("AlgoSwitch: %s Curpeed:%u in LimitSpeed(%u--%u)", name, speed_kmh,
                      window.low_kmh, window.high_kmh);
      }
      break;
    case State::kEntering:
      if (has_lasted) {
        window.state = State::kConfirmed;
        ZQ_LOG_DETAIL("AlgoSwitch: %s speed:%u confirm", name, speed_kmh);
      } else if (!inside) {
        window.state = State::kIdle;
      }
      break;
    case State::kLeaving:
      if (inside) {
        window.state = State::kConfirmed;
      } else if (has_lasted) {
        window.state = State::kIdle;
        ZQ_LOG_DETAIL("AlgoSwitch: %s Curspeed:%u out LimitSpeed(%u--%u)", name, speed_kmh,
                      window.low_kmh, window.high_kmh);
      }
      break;
    case State::kConfirmed:
      if (!inside) {
        window.state = State::kLeaving;
        window.since_ms = now_ms;
      }
      break;
  }
}

}  // namespace zq::rpc
