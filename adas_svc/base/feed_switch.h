#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "adas/host_records.h"
#include "adas_svc/base/singleton.h"

namespace zq::rpc {

/// The functions to which the host can give a speed window.
enum FeedAlgoType : int {
  kFeedAdas = 0,
  kFeedDms = 1,
  kFeedBsd = 2,
  kFeedMisconduct = 3,
  kFeedOverboard = 4,
  kFeedCargo = 5,
  kFeedFusion = 6,
};

/// Decides from the vehicle's speed which functions get frames. A function is fed once the speed
/// has stayed in its window for 3 s, and until it has stayed outside for 3 s. The algorithm
/// manager's loop drives the switch; the host's SET of the windows replaces them on the host-API
/// thread; the objects ask it on the host's frame threads. `m_Mutex` guards the windows; the record
/// is put in force under the parameter store's lock, which the switch never takes itself.
class zq_Algo_Feed_Switch : public zq_singleton<zq_Algo_Feed_Switch> {
 public:
  /// Gives `type` the window [low, high] in km/h. It is not fed until the speed is confirmed.
  void AddDetectAlgo(int type, int low, int high);

  /// Puts the windows of `record` in force in place of all others: a record that is not valid
  /// gives none, and a window that is off is removed, so that its function is fed. A window
  /// whose speeds are unchanged keeps its state; a new or changed one keeps feeding its function
  /// if it was fed (a function without a window always is), and the speed then decides as for any
  /// window: a window that holds the current speed never interrupts its function.
  void ReplaceWindows(const CVemla_CtrlAlgoFeed& record);

  /// Advances every window with the current speed; does nothing while there is none.
  void ScanState(uint32_t speed_kmh);

  /// A type without a window is always fed.
  [[nodiscard]] bool IsFed(int type) const;

 private:
  enum class State { kIdle, kEntering, kLeaving, kConfirmed };

  struct Window {
    uint8_t low_kmh = 0;
    uint8_t high_kmh = 0;
    State state = State::kIdle;
    uint32_t since_ms = 0;  ///< When the running confirmation began.
  };

  static bool IsFeeding(State state) {
    return state == State::kConfirmed || state == State::kLeaving;
  }
  static void Advance(const char* name, Window& window, uint32_t speed_kmh, uint32_t now_ms);

  mutable std::mutex m_Mutex;
  std::map<int, Window> m_Windows;
};

}  // namespace zq::rpc
