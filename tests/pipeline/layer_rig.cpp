/*
 * Draws and numbers the frames of a scripted scene, hands them to the layer and collects what its
 * callbacks give back. Control goes from Start() to Offer() or Play() and through Hand() into the
 * layer; results return on a worker through OnResult() into `delivered_`. FirstTime() and Events()
 * read that list without a lock, so Settle() has to come first.
 */
#include "tests/pipeline/layer_rig.h"
#include "adas/judged_speed_entry.h"

#include <cmath>

#include "platform/clock_control.h"
#include "platform/testing.h"
#include "sim/scene/device_files.h"
#include "sim/scene/frames.h"
#include "sim/scene/scripted_networks.h"

namespace {

// Far from 0, and with bits beyond the 32 that the result record keeps.
constexpr uint64_t kFirstStampUs = 7ull << 32;

}  // namespace

void ExpectFinite(const _ObjectTrackEventResult& result, double t_s) {
  const auto finite = [](float value) { return std::isfinite(value); };
  // The second bound keeps a reported number above QM_MAX_RESULT_OBJECTS from being followed.
  for (int i = 0; i < result.nObjectNumber && i < QM_MAX_RESULT_OBJECTS; ++i) {
    EXPECT_TRUE(finite(result.objInfo[i].fDistance)) << t_s << " object " << i;
    EXPECT_TRUE(finite(result.objInfo[i].fTtc)) << t_s << " object " << i;
  }
  for (const float value :
       {result.fEyeRatio, result.fSpeedLimit, result.fLeftLineDist, result.fRightLineDist,
        result.fDsmValue2, result.fHeadDeflection, result.fMouthRatio}) {
    EXPECT_TRUE(finite(value)) << t_s;
  }
  for (const float score : result.fDsmScore) EXPECT_TRUE(finite(score)) << t_s;
  for (const float score : result.fBeltScore) EXPECT_TRUE(finite(score)) << t_s;
}

// `scene_` is declared before `config_`, so its rig is ready when the files are written from it.
LayerRig::LayerRig() : config_(sim::WriteLayerFiles(scene_.rig)) {}

LayerRig::~LayerRig() {
  // An armed failure must not strike the stop. A test may have called StopAll() already, so
  // stopping twice has to return 0 too.
  zq::platform::testing::ClearFailures();
  StopAll();
  sim::ObserveInputs(nullptr);
}

int LayerRig::OnResult(int channel, _ObjectTrackEventResult* result, void* rig) {
  auto& self = *static_cast<LayerRig*>(rig);
  // Runs before `mutex_` is taken, so a hook that blocks does not hold up Offer(); one that throws
  // leaves no record.
  if (self.in_callback_) self.in_callback_();
  // OfferedAt() locks `mutex_` itself, and a std::mutex cannot be locked twice by one thread, so
  // the lookup comes before the lock below.
  const std::optional<double> offered_at =
      self.stamp_ ? self.OfferedAt(result->nFrameId) : std::nullopt;
  const std::lock_guard lock(self.mutex_);
  self.delivered_.push_back({channel, offered_at.value_or(result->nTimeStamp / 1e6), *result});
  return 0;
}

std::optional<double> LayerRig::OfferedAt(uint32_t frame_id) {
  const std::lock_guard lock(mutex_);
  const auto found = offered_at_.find(frame_id);
  return found == offered_at_.end() ? std::nullopt : std::optional(found->second);
}

// The record keeps the low 32 bits, which drops the offset: 0.04 s is stamped 7 * 2^32 + 40000 and
// comes back as 40000.
uint64_t LayerRig::SceneStampUs(double t_s) {
  return kFirstStampUs + static_cast<uint64_t>(std::llround(t_s * 1e6));
}

int LayerRig::Start(int flags) {
  sim::PlayScene(scene_);
  // A failure is returned, not asserted, and the callbacks are registered regardless, so the
  // channels that did start can deliver.
  const int result = QmObjectEventDetectInit(&config_, flags);

  for (int channel = 0; channel < DATA_CHANNEL_COUNT; ++channel) {
    QmSetAlgResultFuncCallback(channel, OnResult, this);
    QmSetFishUndistortOutFuncCallback(
        channel, 0,
        [](int from, _ObjectTrackEventResult* found, _HD_VIDEO_FRAME*, void* rig) {
          return OnResult(from, found, rig);
        },
        this);
  }
  QmSetAlgLaneLineFuncCallback(
      [](_DARW_POINT_INFO* lanes, void* rig) {
        static_cast<LayerRig*>(rig)->lanes_ = *lanes;
        return 0;
      },
      this);
  QmSetFaceFeatureFuncCallback(
      [](_FACE_FEATURE_INFO* face, void* rig) {
        static_cast<LayerRig*>(rig)->face_ = *face;
        return 0;
      },
      this);

  _EventWarnParamConfig params;
  QmGetEventWarnParamConfig(&params);
  QmSetEventWarnParamConfig(&params);
  return result;
}

void LayerRig::StopAll() {
  for (int channel = 0; channel < DATA_CHANNEL_COUNT; ++channel) {
    EXPECT_EQ(QmObjectEventDetectChannelUnInit(channel), 0);
  }
  EXPECT_EQ(QmObjectEventDetectUnInit(), 0);
}

int LayerRig::Offer(int channel, double t_s) {
  const sim::Camera camera = sim::CameraOfChannel(channel);
  if (drawn_ != camera) sim::DrawFrame(scene_, camera, t_s, *frame_.get());
  drawn_ = camera;
  sim::TagFrame(camera, t_s, *frame_.get());

  frame_->count = count_ ? count_(t_s) : frame_->count + 1;
  frame_->timestamp = stamp_ ? stamp_(t_s) : SceneStampUs(t_s);
  // Stored before the frame is handed over, since the worker may answer before Hand() returns. The
  // key is cut to 32 bits to match `nFrameId`.
  if (stamp_) {
    const std::lock_guard lock(mutex_);
    offered_at_[static_cast<uint32_t>(frame_->count)] = t_s;
  }
  return Hand(channel, t_s);
}

int LayerRig::OfferAgain(int channel, double t_s) { return Hand(channel, t_s); }

int LayerRig::Hand(int channel, double t_s) {
  const _CarInfoInput car = CarAt(t_s);
  if (speed_judged_) {
    return zq::vehicle::FeedJudgedFrame(static_cast<unsigned>(channel), frame_.get(), &car,
                                        QM_ALGORITHM_ID);
  }
  return QmObjectEventDetect(static_cast<unsigned>(channel), frame_.get(), &car);
}

// The stamp stays as it was, so without `stamp_` the delivered time is that of the earlier offer,
// not `t_s`.
int LayerRig::OfferAgain(int channel, double t_s, uint64_t count) {
  frame_->count = count;
  if (stamp_) {
    const std::lock_guard lock(mutex_);
    offered_at_[static_cast<uint32_t>(count)] = t_s;
  }
  return OfferAgain(channel, t_s);
}

_CarInfoInput LayerRig::CarAt(double t_s) const {
  const float speed_kmh =
      reported_speed_kmh_ ? reported_speed_kmh_(t_s) : static_cast<float>(scene_.speed_kmh.At(t_s));
  return {speed_kmh, {}};
}

void LayerRig::Settle() { ASSERT_TRUE(zq::platform::WaitUntilIdle(300'000)); }

void LayerRig::Play(int channel, double from_s, double until_s, double step_s) {
  // Rounding the quotient keeps a floating-point error from costing or adding a frame: 0.04 to 0.4
  // gives 9 frames, the last at 0.36 s.
  for (int i = 0; i < std::lround((until_s - from_s) / step_s); ++i) {
    ASSERT_EQ(Offer(channel, std::round((from_s + i * step_s) * 1000) / 1000), 0);
    Settle();
  }
}

std::optional<double> LayerRig::FirstTime(uint32_t event) const {
  for (const Delivered& call : delivered_) {
    if (call.result.nEventType & event) return call.t_s;
  }
  return std::nullopt;
}

uint32_t LayerRig::Events() const {
  uint32_t events = 0;
  for (const Delivered& call : delivered_) events |= call.result.nEventType;
  return events;
}
