#pragma once

#include <array>
#include <memory>
#include <string>

#include "adas_svc/algo/blind_spot/th_bsd.h"
#include "adas_svc/algo/body/th_cargo.h"
#include "adas_svc/algo/body/th_overboard.h"
#include "adas_svc/algo/body/th_passenger.h"
#include "adas_svc/algo/body/th_water_detect.h"
#include "adas_svc/algo/driver/th_dms.h"
#include "adas_svc/algo/driver/th_wrongdoing.h"
#include "adas_svc/algo/face/th_faceid.h"
#include "adas_svc/algo/forward/th_adas.h"
#include "adas_svc/core/function_choice.h"

namespace zq::rpc {

/// The algorithm objects of the functions that are switched on; the others are null.
struct AlgoObjects {
  /// The six blind-spot objects, in the order in which they are told of things.
  std::array<th_bsd*, ASI_BSD_POSITION_COUNT> BlindSpots() const {
    return {m_spThBsdRight_rear.get(), m_spThBsdRight_front.get(), m_spThBsdLeft_rear.get(),
            m_spThBsdLeft_front.get(), m_spThBsd_rear.get(),       m_spThBsd_front.get()};
  }

  /// Pauses those that warn of the road, the driver, the cabin and the blind spots.
  void PauseWarnings() const;
  void ResumeAll() const;

  std::shared_ptr<th_adas> m_spThAdas;
  std::shared_ptr<th_dms> m_spThDms;
  std::shared_ptr<th_faceid> m_spThFaceid;
  std::shared_ptr<th_bsd> m_spThBsdRight_rear;
  std::shared_ptr<th_bsd> m_spThBsdRight_front;
  std::shared_ptr<th_bsd> m_spThBsdLeft_rear;
  std::shared_ptr<th_bsd> m_spThBsdLeft_front;
  std::shared_ptr<th_bsd> m_spThBsd_rear;
  std::shared_ptr<th_bsd> m_spThBsd_front;
  std::shared_ptr<th_wrongdoing> m_spThWrd;
  std::shared_ptr<th_overboard> m_spThObd;
  std::shared_ptr<th_cargo> m_spThCarGo;
  std::shared_ptr<th_water_detect> m_spThWaterDetect;
  std::shared_ptr<th_passenger> m_spThPassengerFront;
  std::shared_ptr<th_passenger> m_spThPassengerRear;
};

/// Calls `action` on each of the objects that exists. Each is a pointer of any kind, or an array
/// of them.
template <typename Action, typename Pointer>
void ForExisting(Action action, const Pointer& object) {
  if (object) action(*object);
}
template <typename Action, typename Pointer, size_t kCount>
void ForExisting(Action action, const std::array<Pointer, kCount>& objects) {
  for (const Pointer& object : objects) ForExisting(action, object);
}
template <typename Action, typename First, typename Second, typename... Rest>
void ForExisting(Action action, const First& first, const Second& second, const Rest&... rest) {
  ForExisting(action, first);
  ForExisting(action, second, rest...);
}

/// What every object is made with.
struct ObjectContext {
  const SharedRealTimeInfo* real_time;
  std::shared_ptr<std::string> serial_number;
  osal::zq_executor* executor;
};

/// Fills `objects`, initialising each. The algorithm layer must run on the same `choice`.
void CreateAlgoObjects(const FunctionChoice& choice, const ObjectContext& context,
                       AlgoObjects& objects);

}  // namespace zq::rpc
