#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "adas_svc/algo/algo_object.h"
#include "adas_svc/params/param_store.h"
#include "tests/algo/fake_layer.h"
#include "tests/support/fake_host_link.h"

namespace test {

using namespace zq::rpc;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

using Bytes = std::vector<uint8_t>;
using Result = _ObjectTrackEventResult;

struct Alarm {
  int id;
  int attribute = 0;
  int flag = 0;

  friend bool operator==(const Alarm& a, const Alarm& b) {
    return a.id == b.id && a.attribute == b.attribute && a.flag == b.flag;
  }
  friend std::ostream& operator<<(std::ostream& out, const Alarm& alarm) {
    return out << "alarm(" << alarm.id << ", " << alarm.attribute << ", " << alarm.flag << ")";
  }
};

/// An object whose target point is the middle of its lower edge.
_ObjectInfo Object(int id, int object_class, int left, int top, int right, int bottom);

/// The first object is the main one.
Result ResultOf(uint32_t event, const std::vector<_ObjectInfo>& objects = {});

/// An alert driver, with a phone and a cigarette within reach of the face.
Result DriverResult(uint32_t event = 0);

/// A camera frame of one grey value.
class Frame {
 public:
  explicit Frame(uint8_t grey = 90, uint32_t width = 1280, uint32_t height = 720);

  /// Stamped long ago, so that it is not paced.
  int OfferTo(th_zq_algo& object, int times = 1) const;

  std::vector<uint8_t> pixels;
  _HD_VIDEO_FRAME descriptor{};
};

/// The objects' surroundings: the default parameters, a fake layer and host, and a held clock.
/// The objects keep some histories per process, so each test needs one of its own.
class AlgoTest : public testing::Test {
 protected:
  AlgoTest();
  ~AlgoTest() override;

  template <typename Object>
  std::unique_ptr<Object> Make(int channel) {
    return std::make_unique<Object>(&vehicle_, std::make_shared<std::string>("sn"), channel,
                                    "test");
  }

  template <typename Object, typename... InitArgs>
  std::unique_ptr<Object> Start(int channel, InitArgs... args) {
    auto object = Make<Object>(channel);
    object->Init(nullptr, args...);
    return object;
  }

  static void Advance(uint64_t ms);
  void EditVehicle(const std::function<void(tagAsiRealTimeInfo&)>& edit);
  /// The vehicle is at `kmh`: the host reports it, and again after a while if it was a step.
  void SetSpeed(uint8_t kmh);
  /// One report of the host, judged as the service judges every report.
  void ReportSpeed(uint8_t kmh);

  static void EditWarn(const std::function<void(tagAsiCVemla_WARNPARAM&)>& edit);
  static void EditExt(const std::function<void(CVemla_tagAlgoParamExt&)>& edit);
  static void EditExt2(const std::function<void(CVemla_tagAlgoParamExt2&)>& edit);
  static void EditInit(const std::function<void(CVemla_tagAlgoInitParam&)>& edit);

  /// Delivers the result at 25 frames a second for `duration_ms`, the first time at once.
  static void Show(int channel, const Result& result, uint32_t duration_ms = 40);

  /// A yawn of 2.4 s, during which the layer reports `event`.
  static void Yawn(uint32_t event = EVENT_YAWN);

  // Each takes all the traffic since the last of these calls.
  std::vector<Alarm> TakeAllAlarms();
  /// Without those that tell of the driver's presence.
  std::vector<Alarm> TakeAlarms();
  std::vector<Bytes> TakeIndications(uint32_t id);

  SharedRealTimeInfo vehicle_;
  std::shared_ptr<FakeHostLink> host_ = FakeHostLink::Install();
};

}  // namespace test
