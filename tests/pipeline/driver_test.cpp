#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <future>
#include <limits>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <thread>

#include "adas/layer_device.h"
#include "platform/clock_control.h"
#include "platform/files.h"
#include "sim/scene/device_files.h"
#include "sim/scene/frames.h"
#include "sim/scene/scripted_networks.h"
#include "tests/pipeline/layer_rig.h"

namespace {

using sim::Curve;

constexpr int kChannel = DATA_CHANNEL_DSM;

struct Onset {
  const char* name;
  Curve sim::Driver::*behaviour;
  double before, after;
  uint32_t event;
  double delay_s;
};

void PrintTo(const Onset& onset, std::ostream* out) { *out << onset.name; }

class DriverOnset : public LayerRig,
                    public testing::WithParamInterface<std::tuple<Onset, double>> {};

TEST_P(DriverOnset, FiresAfterItsTimeWhateverTheFrameRate) {
  constexpr double kOnsetS = 1.2;
  const auto& [onset, step_s] = GetParam();
  scene_.speed_kmh = 50;
  scene_.driver.*onset.behaviour = Curve::Step(kOnsetS, onset.before, onset.after);
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, kOnsetS + onset.delay_s + 0.4, step_s);
  EXPECT_EQ(Events(), onset.event);
  EXPECT_NEAR(FirstTime(onset.event).value_or(0), kOnsetS + onset.delay_s, step_s + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, DriverOnset,
    testing::Combine(testing::Values(Onset{"phone", &sim::Driver::phone, 0, 1, EVENT_CALL, 3},
                                     Onset{"smoke", &sim::Driver::cigarette, 0, 1, EVENT_SMOKE, 2},
                                     Onset{"absent", &sim::Driver::present, 1, 0,
                                           EVENT_ABSENT_DRIVER, 4}),
                     testing::Values(0.04, 0.08)));

// A phone or a cigarette that stays at one place for over 20 s is taken for something fixed in the
// cab, and is not warned of while it stays in view; once it has been out of view for longer than
// that, the place is watched afresh. The detector jitters and misses, as real ones do.
struct HeldThing {
  const char* name;
  Curve sim::Driver::*held;
  uint32_t event;
  double delay_s;  // From the moment it is held to its warning.
};

void PrintTo(const HeldThing& thing, std::ostream* out) { *out << thing.name; }

class HeldStill : public LayerRig, public testing::WithParamInterface<HeldThing> {
 protected:
  static constexpr double kCallStepS = 0.2;
  static constexpr double kGapStepS = 0.5;

  HeldStill() {
    scene_.speed_kmh = 50;
    scene_.noise = {7, 2, 0.1};
  }

  /// Whether the event came within the few seconds after its cause that the detector's misses and
  /// jitter can add to its delay.
  void ExpectWarnedAfter(double held_from_s) const {
    const double due_s = held_from_s + GetParam().delay_s;
    const std::optional<double> warned_s = FirstWarnedWithin(held_from_s, held_from_s + 20);
    ASSERT_TRUE(warned_s) << held_from_s;
    EXPECT_GE(*warned_s, due_s - 0.3) << held_from_s;
    EXPECT_LE(*warned_s, due_s + 3) << held_from_s;
  }

  /// When the event was first delivered for a frame offered from `from_s` up to `until_s`.
  [[nodiscard]] std::optional<double> FirstWarnedWithin(double from_s, double until_s) const {
    for (const Delivered& call : delivered_) {
      if (call.t_s >= from_s && call.t_s < until_s && (call.result.nEventType & GetParam().event)) {
        return call.t_s;
      }
    }
    return std::nullopt;
  }
};

TEST_P(HeldStill, ASecondLongCallAtThePlaceIsWarnedAsTheFirstWas) {
  const HeldThing& thing = GetParam();
  for (const double gap_s : {25.0, 360.0}) {
    SCOPED_TRACE(gap_s);
    delivered_.clear();
    const double second_s = 39 + gap_s;
    scene_.driver.*thing.held = {{1, 0}, {1, 1}, {39, 1}, {39, 0}, {second_s, 0}, {second_s, 1}};
    ASSERT_EQ(Start(Flag(kChannel)), 0);
    Play(kChannel, 0, 39, kCallStepS);
    Play(kChannel, 39, second_s, kGapStepS);
    Play(kChannel, second_s, second_s + 38, kCallStepS);
    StopAll();

    ExpectWarnedAfter(1);
    EXPECT_FALSE(FirstWarnedWithin(25, second_s)) << "held still for over 20 s";
    ExpectWarnedAfter(second_s);
    EXPECT_FALSE(FirstWarnedWithin(second_s + 24, second_s + 38));
  }
}

// Only the time in view counts towards a fixture: a call held still for 18 s, put away, and taken
// up again at the same place is warned again, whether the frames go on meanwhile or the host
// pauses them; and a host's long pause lets go of a place judged fake before it. The channel's
// time counts a pause as a second at most, so what was seen before it and what is seen after add
// up: the second call may be warned as soon as it is seen. The detector's misses may delay a
// warning by some seconds, but not past the second call's 10 s.
TEST_P(HeldStill, ACallAfterAnEarlierOneAtThePlaceIsWarnedAcrossAGapOrAPause) {
  const HeldThing& thing = GetParam();
  struct Case {
    double first_s, gap_s;
    bool paused;
  };
  for (const Case c : {Case{18, 1, false}, Case{18, 2, false}, Case{18, 10, false},
                       Case{18, 30, false}, Case{18, 60, false}, Case{18, 2, true},
                       Case{18, 10, true}, Case{18, 60, true}, Case{38, 120, true}}) {
    SCOPED_TRACE(testing::Message() << c.first_s << " s held, " << c.gap_s << " s away"
                                    << (c.paused ? ", frames paused" : ""));
    delivered_.clear();
    const double away_s = 1 + c.first_s;
    const double second_s = away_s + c.gap_s;
    scene_.driver.*
        thing.held = {{1, 0}, {1, 1}, {away_s, 1}, {away_s, 0}, {second_s, 0}, {second_s, 1}};
    ASSERT_EQ(Start(Flag(kChannel)), 0);
    Play(kChannel, 0, away_s, kCallStepS);
    if (c.paused) {
      zq::platform::AdvanceClock(static_cast<uint64_t>(c.gap_s * 1e6));
    } else {
      Play(kChannel, away_s, second_s, kCallStepS);
    }
    Play(kChannel, second_s, second_s + 10, kCallStepS);
    StopAll();

    ExpectWarnedAfter(1);
    const std::optional<double> warned_s = FirstWarnedWithin(second_s, second_s + 10);
    ASSERT_TRUE(warned_s) << "the second was taken for a fixture";
    if (!c.paused) {
      EXPECT_GE(*warned_s, second_s + thing.delay_s - 0.3);
    }
  }
}

TEST_P(HeldStill, AThingThatStaysInViewIsNotWarnedOfAgainUntilTheChannelStarts) {
  const HeldThing& thing = GetParam();
  scene_.driver.*thing.held = Curve::Step(1, 0, 1);
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 180, kCallStepS);
  ExpectWarnedAfter(1);
  EXPECT_FALSE(FirstWarnedWithin(25, 180));

  // Nothing that a channel has learnt outlasts it: the start watches the place afresh.
  ASSERT_EQ(QmObjectEventDetectChannelUnInit(kChannel), 0);
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 180, 200, kCallStepS);
  ExpectWarnedAfter(180);
}

INSTANTIATE_TEST_SUITE_P(Defaults, HeldStill,
                         testing::Values(HeldThing{"phone", &sim::Driver::phone, EVENT_CALL, 3},
                                         HeldThing{"cigarette", &sim::Driver::cigarette,
                                                   EVENT_SMOKE, 2}));

class Driver : public LayerRig {
 protected:
  static float Similarity(const _FACE_FEATURE_INFO& face, int identity) {
    float similarity = -1;
    EXPECT_EQ(QmGetFaceVerify(face.fFaceFeature, sim::FeatureOf(identity).data(), &similarity), 0);
    return similarity;
  }

  static int Register(const std::vector<uint8_t>& jpeg, _FACE_FEATURE_INFO* face) {
    return QmGetJpgFaceFeature(jpeg.data(), static_cast<int>(jpeg.size()), face);
  }

  static std::vector<uint8_t> Jpeg(const cv::Mat& picture) {
    std::vector<uint8_t> bytes;
    cv::imencode(".jpg", picture, bytes);
    return bytes;
  }
};

TEST_F(Driver, ABlinkNeverFiresAndClosedEyesDo) {
  scene_.speed_kmh = 50;
  scene_.driver.eye_opening = {{21, 0.3},   {21, 0.01}, {21.5, 0.01},
                               {21.5, 0.3}, {25, 0.3},  {25, 0.01}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 20.5, 0.5);
  EXPECT_NEAR(Last().fEyeRatio, 0.3, 0.05);
  EXPECT_EQ(Last().nFaceLandMarkNum, 68);
  Play(kChannel, 20.5, 29, 0.1);
  EXPECT_EQ(Events(), uint32_t{EVENT_EYE_CLOSING});
  EXPECT_NEAR(FirstTime(EVENT_EYE_CLOSING).value_or(0), 28.2, 0.25);
}

TEST_F(Driver, NewParametersTakeEffectWhileRunning) {
  scene_.driver.yaw_deg = 40;
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  _EventWarnParamConfig params;
  QmGetEventWarnParamConfig(&params);
  params.nAbnormalWarnFrameCount[SWINGING_LEFT_TYPE] = 30;
  params.nAbnormalWarnFrameCount[SWINGING_RIGHT_TYPE] = 30;
  QmSetEventWarnParamConfig(&params);
  Play(kChannel, 0, 1.6, 0.1);
  EXPECT_NEAR(FirstTime(EVENT_SWINGING_LEFT | EVENT_SWINGING_RIGHT).value_or(0), 1.2, 0.11);
  EXPECT_NEAR(std::abs(Last().fHeadDeflection), 40, 5);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kTurned = EVENT_SWINGING_LEFT | EVENT_SWINGING_RIGHT;
// The driver turns the head by 40 degrees here; 50 frames of it (2 s) make the warning due.
constexpr double kTurnS = 2.4, kTurnWarnedS = kTurnS + 2;

// The layer keeps the pose and its learning across starts, so each test leaves them as it found
// them.
class HeadPose : public Driver {
 protected:
  HeadPose() { SetDefaults(); }
  ~HeadPose() override { SetDefaults(); }

  static void SetDefaults() {
    EXPECT_EQ(QmSetDsmCalibration(0, 0), 0);
    EXPECT_EQ(QmSetDsmCalibrationMode(0, 30, 60, 10), 0);
  }
};

// A pose that no head takes is refused: it would silence the warning (NaN) or raise it before the
// head moves (1e30).
TEST_F(HeadPose, OfLookingAheadRefusesWhatNoHeadTakes) {
  scene_.speed_kmh = 50;
  scene_.driver.yaw_deg = Curve::Step(kTurnS, 0, 40);
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  ASSERT_EQ(QmSetDsmCalibrationMode(1, 30, 60, 10), 0) << "no learning, only the pose set";
  ASSERT_EQ(QmSetDsmCalibration(5, -5), 0);
  for (const float odd : {kNaN, kInf, -kInf, 1e30f, -FLT_MAX, 80.5f, -81.0f}) {
    EXPECT_EQ(QmSetDsmCalibration(odd, 0), -1) << odd;
    EXPECT_EQ(QmSetDsmCalibration(0, odd), -1) << odd;
  }
  Play(kChannel, 0, kTurnS, 0.1);
  EXPECT_EQ(Events(), 0u) << "warned before the head moved";
  Play(kChannel, kTurnS, kTurnWarnedS + 0.4, 0.1);
  EXPECT_EQ(Events() & ~kTurned, 0u);
  ASSERT_TRUE(FirstTime(kTurned)) << "the turn was never warned";
  EXPECT_NEAR(*FirstTime(kTurned), kTurnWarnedS, 0.15);
}

// The driver file's pose is taken at a start only when a head can take it.
TEST_F(HeadPose, OfTheDriverFileIsTakenOnlyWhenAHeadCanTakeIt) {
  scene_.speed_kmh = 50;
  scene_.driver.yaw_deg = Curve::Step(kTurnS, 0, 40);
  for (const char* yaw : {"1e30", "nan", "-inf", "95"}) {
    SCOPED_TRACE(yaw);
    sim::WriteDeviceFile("./dsm.ini", std::string("[DsmCalibration]\nYAW=") + yaw + "\nPITCH=0\n");
    ASSERT_EQ(QmCommonInit(), 0);
    ASSERT_EQ(Start(Flag(kChannel)), 0);
    Play(kChannel, 0, kTurnS, 0.1);
    EXPECT_EQ(Events(), 0u) << "warned before the head moved";
    Play(kChannel, kTurnS, kTurnWarnedS + 0.4, 0.1);
    ASSERT_TRUE(FirstTime(kTurned)) << "the turn was never warned";
    EXPECT_NEAR(*FirstTime(kTurned), kTurnWarnedS, 0.15);
    StopAll();
    delivered_.clear();
  }
  // Later starts take this one, which is also the pose of looking ahead by default.
  sim::WriteDeviceFile("./dsm.ini", "[DsmCalibration]\nYAW=0\nPITCH=0\n");
  EXPECT_EQ(QmCommonInit(), 0);
  zq::platform::RemovePath("./dsm.ini");
}

TEST_F(HeadPose, LearningRefusesAWindowThatWouldFollowATurnAndASpeedThatIsNoNumber) {
  scene_.speed_kmh = 50;
  scene_.driver.yaw_deg = Curve::Step(kTurnS, 0, 40);
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  ASSERT_EQ(QmSetDsmCalibrationMode(0, 30, 10, 10), 0) << "the shortest window";
  for (const float window_s : {0.0f, 9.9f, -60.0f, kNaN, kInf}) {
    EXPECT_EQ(QmSetDsmCalibrationMode(0, 30, window_s, 10), -1) << window_s;
  }
  for (const float speed_kmh : {kNaN, kInf, -kInf}) {
    EXPECT_EQ(QmSetDsmCalibrationMode(0, speed_kmh, 60, 10), -1) << speed_kmh;
  }
  Play(kChannel, 0, kTurnWarnedS + 0.4, 0.1);
  ASSERT_TRUE(FirstTime(kTurned)) << "the turn was learnt before it was warned";
  EXPECT_NEAR(*FirstTime(kTurned), kTurnWarnedS, 0.15);
}

// The learning's window lasts its seconds at any frame rate. At the shortest, 10 s, the learnt
// pose follows a held turn by 1 - e^(-t / 10 s), so after the 2 s that warn it the turn still
// stands out by e^(-0.2) of itself: above the threshold of 25 degrees from a turn of 30.5 on.
TEST_F(HeadPose, AHeldTurnIsWarnedBeforeTheShortestWindowLearnsItAtAnyFrameRate) {
  struct Case {
    double turn_deg;
    bool warned;
  };
  scene_.speed_kmh = 50;
  for (const double step_s : {0.04, 0.1, 0.2}) {
    for (const Case c : {Case{30, false}, Case{31, true}, Case{35, true}, Case{50, true}}) {
      SCOPED_TRACE(testing::Message() << c.turn_deg << " degrees every " << step_s << " s");
      scene_.driver.yaw_deg = Curve::Step(kTurnS, 0, c.turn_deg);
      ASSERT_EQ(Start(Flag(kChannel)), 0);
      SetDefaults();  // What the last run learnt is kept.
      ASSERT_EQ(QmSetDsmCalibrationMode(0, 30, 10, 10), 0);
      Play(kChannel, 0, kTurnWarnedS + 1, step_s);
      EXPECT_EQ(FirstTime(kTurned).has_value(), c.warned);
      if (c.warned && FirstTime(kTurned)) {
        EXPECT_NEAR(*FirstTime(kTurned), kTurnWarnedS, step_s + 0.15);
      }
      StopAll();
      delivered_.clear();
    }
  }
}

// Held for long, a turn becomes the pose of looking ahead while the vehicle is fast enough for
// the learning, and its warnings end; never while the vehicle stands, nor with a minimum speed
// above any road speed.
TEST_F(HeadPose, LearningTakesAHeldTurnOnlyAtItsSpeed) {
  struct Case {
    const char* name;
    double speed_kmh;
    float min_speed_kmh;
    bool learnt;
  };
  for (const Case c : {Case{"fast enough", 50, 30, true}, Case{"standing", 0, 30, false},
                       Case{"a minimum above any road speed", 50, 1000, false}}) {
    SCOPED_TRACE(c.name);
    scene_.speed_kmh = c.speed_kmh;
    scene_.driver.yaw_deg = Curve::Step(kTurnS, 0, 40);
    ASSERT_EQ(Start(Flag(kChannel)), 0);
    SetDefaults();  // What the last run learnt is kept.
    ASSERT_EQ(QmSetDsmCalibrationMode(0, c.min_speed_kmh, 10, 10), 0);
    ASSERT_EQ(QmSetDsmCalibrationMode(0, kNaN, 10, 10), -1);
    Play(kChannel, 0, 40, 0.1);
    ASSERT_TRUE(FirstTime(kTurned));
    // Within a few seconds the learnt pose comes within 25 degrees of the turn.
    std::optional<double> last_warned;
    for (const Delivered& call : delivered_) {
      if ((call.result.nEventType & kTurned) != 0) last_warned = call.t_s;
    }
    if (c.learnt) {
      EXPECT_LT(*last_warned, kTurnS + 10);
    } else {
      EXPECT_GT(*last_warned, 39.5) << "the warnings end while the turn goes on";
    }
    StopAll();
    delivered_.clear();
  }
}

// Keeping the pose reads neither the window nor the speed of the learning, so whatever they are
// it switches the learning off: a held turn stays warned.
TEST_F(HeadPose, KeepingThePoseSwitchesTheLearningOffWhateverItsUnreadNumbers) {
  scene_.speed_kmh = 50;
  scene_.driver.yaw_deg = Curve::Step(kTurnS, 0, 40);
  for (const float window_s : {5.0f, 0.0f, kNaN}) {
    SCOPED_TRACE(window_s);
    ASSERT_EQ(Start(Flag(kChannel)), 0);
    SetDefaults();
    ASSERT_EQ(QmSetDsmCalibrationMode(0, 30, 10, 10), 0);
    EXPECT_EQ(QmSetDsmCalibrationMode(1, 30, window_s, 0), 0);
    EXPECT_EQ(QmSetDsmCalibrationMode(1, kNaN, window_s, 0), 0);
    Play(kChannel, 0, 30, 0.1);
    std::optional<double> last_warned;
    for (const Delivered& call : delivered_) {
      if ((call.result.nEventType & kTurned) != 0) last_warned = call.t_s;
    }
    ASSERT_TRUE(last_warned);
    EXPECT_GT(*last_warned, 29.5) << "the turn was learnt";
    StopAll();
    delivered_.clear();
  }
}

TEST_F(Driver, RegistersAPictureWhileFramesFlow) {
  zq::platform::HoldClock();  // However slow the machine, the worker answers in time.
  _FACE_FEATURE_INFO face;
  EXPECT_EQ(Register(sim::Portrait(5), &face), -1);
  EXPECT_EQ(QmGetYuvFaceFeature(1), -1);
  scene_.driver.identity = 2;
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  ASSERT_EQ(QmGetYuvFaceFeature(1), 0);

  std::atomic<bool> done{false};
  std::thread camera([&] {
    for (double t_s = 0; !done; t_s += kFrameS) EXPECT_EQ(Offer(kChannel, t_s), 0);
  });
  for (const int identity : {5, 6, 7}) {
    EXPECT_EQ(Register(sim::Portrait(identity), &face), 0);
    EXPECT_EQ(face.nFaceNum, 1);
    EXPECT_GT(Similarity(face, identity), 0.99);
  }
  done = true;
  camera.join();

  Settle();
  Play(kChannel, 0, 0.2);
  ASSERT_TRUE(face_);
  EXPECT_GT(Similarity(*face_, 2), 0.99);
  EXPECT_NEAR(Similarity(*face_, 5), 0.5, 0.1);
  EXPECT_NEAR((face_->bbox[0] + face_->bbox[2]) / 2, 600, 8);
}

TEST_F(Driver, FindsTheFaceInPicturesOfAnyShape) {
  zq::platform::HoldClock();
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  const cv::Mat portrait = cv::imdecode(sim::Portrait(3), cv::IMREAD_GRAYSCALE);
  const sim::Box truth = sim::ReadPortrait(portrait.data, portrait.cols, portrait.rows)->box;
  cv::Mat wide;
  cv::copyMakeBorder(portrait, wide, 0, 0, 200, 200, cv::BORDER_REPLICATE);

  _FACE_FEATURE_INFO face;
  for (const auto& [picture, shift] :
       {std::pair{portrait, 0}, {portrait.colRange(128, 640), -128}, {wide, 200}}) {
    ASSERT_EQ(Register(Jpeg(picture), &face), 0) << shift;
    // The reported box is the face with a margin, mostly below the chin.
    EXPECT_NEAR((face.bbox[0] + face.bbox[2]) / 2, truth.centre().x + shift, 3);
    EXPECT_NEAR(face.bbox[2] - face.bbox[0], truth.width(), 0.1 * truth.width());
    EXPECT_NEAR(face.bbox[3], truth.bottom, 0.1 * truth.height());
  }
  for (const cv::Size size : {cv::Size(1, 60000), cv::Size(60000, 1)}) {
    EXPECT_EQ(Register(Jpeg(cv::Mat::zeros(size, CV_8UC1)), &face), -1);
    EXPECT_EQ(face.nErrorCode, 2);
  }
  EXPECT_EQ(Register({1, 2, 3}, &face), -1);
}

/// A picture whose header declares another size than its data holds.
std::vector<uint8_t> Declaring(std::vector<uint8_t> bytes, uint32_t width, uint32_t height) {
  const auto put_be16 = [&](size_t at, uint32_t value) {
    bytes.at(at) = static_cast<uint8_t>(value >> 8);
    bytes.at(at + 1) = static_cast<uint8_t>(value);
  };
  const auto put_32 = [&](size_t at, uint32_t value, bool big_endian) {
    for (int i = 0; i < 4; ++i) {
      bytes.at(at + (big_endian ? 3 - i : i)) = static_cast<uint8_t>(value >> (8 * i));
    }
  };
  if (bytes[0] == 0xFF) {  // The encoder writes one baseline frame header.
    const uint8_t frame[] = {0xFF, 0xC0};
    const size_t at = std::search(bytes.begin(), bytes.end(), frame, frame + 2) - bytes.begin();
    put_be16(at + 5, height);
    put_be16(at + 7, width);
  } else if (bytes[0] == 0x89) {  // The header chunk leads.
    put_32(16, width, true);
    put_32(20, height, true);
  } else {  // The information header follows the file header.
    put_32(18, width, false);
    put_32(22, height, false);
  }
  return bytes;
}

int64_t PeakResidentKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(Driver, RefusesPicturesThatAreTooLargeOrOfAnotherKindBeforeDecodingThem) {
  constexpr int32_t kUntouched = 77;
  zq::platform::HoldClock();
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  const cv::Mat portrait = cv::imdecode(sim::Portrait(3), cv::IMREAD_GRAYSCALE);
  const auto encoded = [&](const char* kind) {
    std::vector<uint8_t> bytes;
    cv::imencode(kind, portrait, bytes);
    return bytes;
  };
  _FACE_FEATURE_INFO face;
  for (const char* kind : {".png", ".bmp"}) {
    EXPECT_EQ(Register(encoded(kind), &face), 0) << kind;
    EXPECT_GT(Similarity(face, 3), 0.99) << kind;
  }

  const int64_t peak_before_kib = PeakResidentKib();
  // Each of these declares a picture of about a gigabyte in a few kilobytes.
  for (const char* kind : {".jpg", ".png", ".bmp"}) {
    face.nErrorCode = kUntouched;
    EXPECT_EQ(Register(Declaring(encoded(kind), 32000, 32000), &face), -1) << kind;
    EXPECT_EQ(face.nErrorCode, kUntouched) << kind;
  }
  face.nErrorCode = kUntouched;
  EXPECT_EQ(Register(encoded(".tiff"), &face), -1);
  EXPECT_EQ(face.nErrorCode, kUntouched);
  face.nErrorCode = kUntouched;
  EXPECT_EQ(Register(Declaring(encoded(".jpg"), 8192, 8193), &face), -1);
  EXPECT_EQ(face.nErrorCode, kUntouched);
  // Refused before decoding, so none of them came near its declared size. A sanitizer's shadow
  // memory is counted too, hence the margin.
  EXPECT_LT(PeakResidentKib() - peak_before_kib, 64 * 1024);
  // The largest picture taken is decoded and looked at, though only its first rows have data.
  face.nErrorCode = kUntouched;
  Register(Declaring(encoded(".jpg"), 8192, 8192), &face);
  EXPECT_NE(face.nErrorCode, kUntouched);
}

TEST_F(Driver, RegistrationGivesUpOnABusyWorker) {
  zq::platform::SetClockRate(100);
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  std::promise<void> entered, go_on;
  in_callback_ = [&] {
    entered.set_value();
    go_on.get_future().wait();
  };
  EXPECT_EQ(Offer(kChannel, 0), 0);
  entered.get_future().wait();
  _FACE_FEATURE_INFO face;
  EXPECT_EQ(Register(sim::Portrait(1), &face), -1);
  go_on.set_value();
  Settle();
}

}  // namespace
