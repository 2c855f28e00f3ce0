// Drives forward tracking and the warnings through a scene. Boxes, lanes and planes come straight
// from the scene's geometry, one frame every 0.12 s.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "sim/scene/device_files.h"
#include "sim/scene/forward_view.h"
#include "src/common/forward_state.h"
#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"
#include "src/forward/forward_tracking.h"
#include "src/forward/warn/warn_config.h"
#include "src/forward/warn/warn_decisions.h"
#include "src/lane/detector_state.h"
#include "src/lane/lane_detector.h"

namespace qm::forward::test {

inline constexpr double kStepS = 0.12;

inline _QM_ALGINPUTOBJECT Detection(int object_class, Box box) {
  _QM_ALGINPUTOBJECT detection{};
  detection.nClass = static_cast<int16_t>(object_class);
  detection.fLeft = box.x;
  detection.fTop = box.y;
  detection.fRight = Right(box);
  detection.fBottom = Bottom(box);
  detection.fWeight = 0.9f;
  return detection;
}

inline sim::RoadUser User(sim::Kind kind, double gap_m, sim::Curve speed_kmh = 0,
                          sim::Curve x_m = 0) {
  return {kind, gap_m, std::move(speed_kmh), std::move(x_m)};
}

inline sim::Scene SceneOf(double speed_kmh, std::vector<sim::RoadUser> users = {}) {
  sim::Scene scene;
  scene.speed_kmh = speed_kmh;
  scene.road_users = std::move(users);
  return scene;
}

/// The core is process-wide, so there is one drive at a time.
class Drive {
 public:
  static constexpr int kSignCode = 1020;

  explicit Drive(sim::Scene start) : scene(std::move(start)), random_(scene.noise.seed) {
    const _QM_SETTINGS settings = sim::FactorySettings(scene.rig);
    qmSetSettings(&settings);
    QmSetSettings(&settings);
    *qmGetCanInfo() = {};
    qmGetCanInfo()->fVelocity = static_cast<float>(scene.speed_kmh.At(0));
    // As the forward channel starts: nothing an earlier drive has judged or tracked is carried.
    QmResetWarnState();
    QmWarnInit();
    if (adInit(&gQmDataBus) != 0) throw std::runtime_error("the core did not start");
    // A start leaves some of the lane detector's road as it was: the frames in which a stripe has
    // divided the lane, and the mark of lines that have matured. Each drive takes them as a freshly
    // loaded library has them, so that it gives the same whatever drives came before it.
    lane::Detector().g_SecondRoadInfo = {};
    lane::Detector().road_fit = {};
    lane::QmForgetRoad();
    lane::qmSecondRoadInit();
    planes_.pPlane[_DaxSegDataPointer::kLane] = markings.data();
    planes_.pPlane[_DaxSegDataPointer::kCurb] = curb.data();
    planes_.pPlane[_DaxSegDataPointer::kZebra] = zebra.data();
    planes_.pPlane[_DaxSegDataPointer::kLineColour] = curb.data();
    lane::qmSetSegDataPointer(&planes_);
    // The channel numbers its frames from 1 at every start.
    qmGetParas()->nFrameIndex = 0;
  }

  ~Drive() {
    lane::qmSetSegDataPointer(nullptr);
    adUnInit(&gQmDataBus);
  }

  /// One frame of the scene.
  void Step() { Step(Detections(kStepS * frames)); }

  /// One frame of the scene's road, with other detections.
  void Step(const std::vector<_QM_ALGINPUTOBJECT>& detections) {
    time_s = kStepS * frames++;
    _QM_PARAS& input = *qmGetParas();
    if (++input.nFrameIndex == 0) input.nFrameIndex = 1;  // As the channel, which leaves 0 out.
    input.llTimeStamp = std::lround(1000 * time_s);
    input.nObjectNum = static_cast<int32_t>(detections.size());
    std::copy(detections.begin(), detections.end(), input.mDetectArrObj);
    can.fVelocity = qmGetCanInfo()->fVelocity = static_cast<float>(scene.speed_kmh.At(time_s));
    can.fYawRate = qmGetCanInfo()->fYawRate = static_cast<float>(scene.yaw_rate_dps.At(time_s));
    SeeRoad();

    adMainProc(&gQmDataBus);
    out->nObjectNum = qmSetGroupInfo(&gQmDataBus, out->tObject);
    out->bValid = 1;
    out->tOutInfo.nFrameIndex = input.nFrameIndex;
    out->tOutInfo.llTimeStamp = input.llTimeStamp;
    QmWarnEventDetect(&can, out.get(), qm_get_roadinfo());
    QmGetWarnEventInfo(&event);
  }

  void Run(int count) {
    for (int i = 0; i < count; ++i) Step();
  }

  /// Drives on until one of `flags` is raised, for at most `count` frames, or into the first road
  /// user. True when it was raised.
  bool RunUntil(uint32_t flags, int count = 200) {
    for (int i = 0; i < count && (scene.road_users.empty() || GapM() > 1); ++i) {
      Step();
      if ((event.nEventFlags & flags) != 0) return true;
    }
    return false;
  }

  /// The truth about a road user in the last frame.
  [[nodiscard]] double GapM(size_t user = 0) const {
    return scene.GapM(scene.road_users[user], time_s);
  }
  [[nodiscard]] double TtcS() const { return scene.TimeToCollisionS(scene.road_users[0], time_s); }

  [[nodiscard]] const _AD_OBJECT_DETECT* MainTarget() const {
    return out->nObjectNum > 0 && out->tObject[0].bMainTarget ? &out->tObject[0] : nullptr;
  }

  [[nodiscard]] std::vector<_QM_ALGINPUTOBJECT> Detections(double t_s) {
    std::vector<_QM_ALGINPUTOBJECT> detections;
    for (const sim::Sighting& seen : sim::ForwardView(scene, t_s).Sightings()) {
      const auto [body_class, tail_class] = ClassesOf(seen.user->kind);
      Detect(body_class, seen.body, detections);
      if (tail_class != kNone) Detect(tail_class, seen.tail, detections);
    }
    return detections;
  }

  using Plane = std::array<uint8_t, kSegPlaneBytes>;

  sim::Scene scene;
  bool detect_lanes = false;  ///< Paint the lines and let the lane detector find them.
  _QM_CAN_INFO_512 can{};
  Plane markings{}, curb{}, zebra{};

  int frames = 0;
  double time_s = 0;
  std::unique_ptr<out_info> out = std::make_unique<out_info>();
  _WARN_EVENT_INFO_ event{};

 private:
  static std::pair<int, int> ClassesOf(sim::Kind kind) {
    switch (kind) {
      case sim::Kind::kCar:
        return {kCar, kCarTail};
      case sim::Kind::kBus:
        return {kBus, kBusTail};
      case sim::Kind::kTruck:
        return {kTruck, kTruckTail};
      case sim::Kind::kVan:
        return {kVan, kVanTail};
      case sim::Kind::kCyclist:
        return {kRider, kNone};
      case sim::Kind::kSign:
        return {kSignCode, kNone};
      default:
        return {kPedestrian, kNone};
    }
  }

  double Uniform() { return static_cast<double>(random_()) / std::mt19937::max(); }

  void Detect(int object_class, const sim::Box& box, std::vector<_QM_ALGINPUTOBJECT>& detections) {
    const sim::Box visible = box.ClippedTo({0, 0, sim::kFrameWidth, sim::kFrameHeight});
    if (visible.empty() || Uniform() < scene.noise.miss_rate) return;
    const auto edge = [this](double camera_px) {
      return static_cast<float>((camera_px + scene.noise.jitter_px * (2 * Uniform() - 1)) / 2);
    };
    const float left = edge(visible.left), top = edge(visible.top);
    const float right = edge(visible.right), bottom = edge(visible.bottom);
    detections.push_back(Detection(object_class, {left, top, right - left, bottom - top}));
  }

  void SeeRoad() {
    const sim::ForwardView view(scene, time_s);
    if (detect_lanes || !scene.road.crosswalks.empty()) PaintPlanes(view);
    if (detect_lanes) {
      lane::qmSecondRoadTrack(&planes_);
      lane::qmGetSecondLaneRoadInfo(qm_get_roadinfo());
      return;
    }
    __QM_ROAD_INFO& road = *qm_get_roadinfo() = {};
    for (RoadLine& line : road.line) line.nLineId = kLineAbsent;
    road.fLeftClearance = road.fRightClearance = kNoLineClearance;
    if (scene.road.lines.size() != 2) return;
    const double half_width_m = (scene.rig.left_m + scene.rig.right_m) / 2;
    road.fLeftDist = -DescribeLine(view, scene.road.lines[0], kMainLeft, road);
    road.fRightDist = DescribeLine(view, scene.road.lines[1], kMainRight, road);
    road.fLeftClearance = static_cast<float>(road.fLeftDist - half_width_m);
    road.fRightClearance = static_cast<float>(road.fRightDist - half_width_m);
    road.fLaneVelocity =
        static_cast<float>((scene.x_m.At(time_s) - scene.x_m.At(time_s - kStepS)) / kStepS);
  }

  /// Returns the line's offset from the vehicle's centre line.
  float DescribeLine(const sim::ForwardView& view, const sim::LaneLine& line, LaneSlot slot,
                     __QM_ROAD_INFO& road) const {
    RoadLine& record = road.line[slot];
    record.nLineId = slot;
    record.fC0 = static_cast<float>(line.x_m - scene.x_m.At(time_s));
    record.fC2 = static_cast<float>(scene.road.curvature_per_m.At(time_s) / 2);
    record.fLineAge = 16;
    record.fFarDist = 60;
    const sim::Point near = view.Project(line.x_m, *view.AheadAtRow(sim::kFrameHeight - 2));
    record.ptNearImg = {static_cast<int32_t>(near.x / 2), static_cast<int32_t>(near.y / 2)};
    return record.fC0;
  }

  void PaintPlanes(const sim::ForwardView& view) {
    markings.fill(0);
    zebra.fill(0);
    for (int row = 0; row < kSegPlaneHeight; ++row) {
      const std::optional<double> ahead_m = view.AheadAtRow((row + 0.5) * 720 / kSegPlaneHeight);
      if (!ahead_m || *ahead_m > 60) continue;
      const auto paint = [&](Plane& plane, double x_m, double half_width_m) {
        const long first = std::lround(view.Project(x_m - half_width_m, *ahead_m).x / 5);
        const long last = std::lround(view.Project(x_m + half_width_m, *ahead_m).x / 5);
        for (long column = std::max(first, 0L); column <= std::min(last, 255L); ++column) {
          plane[row * kSegPlaneWidth + column] = 1;
        }
      };
      for (const sim::Stripe& stripe : view.StripesAt(*ahead_m)) {
        paint(markings, stripe.x_m, stripe.width_m / 2);
      }
      if (view.IsCrosswalk(*ahead_m)) paint(zebra, 0, sim::kCrosswalkHalfWidthM);
    }
  }

  std::mt19937 random_;
  _DaxSegDataPointer planes_{};
};

}  // namespace qm::forward::test
