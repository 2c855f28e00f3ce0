// What the networks put out, through a channel's detector, tracking and decisions. Random layers
// would never get as far as a tracked car or a lane, so the scripted networks answer from a scene,
// and their answers are then defaced.
//
// Input: the channel, the number of frames, the time step and the speed; then items, each an
// `Item` and its arguments.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/clock_control.h"
#include "platform/networks.h"
#include "sim/scene/device_files.h"
#include "sim/scene/scripted_networks.h"
#include "src/pipeline/channel_table.h"
#include "tests/fuzz/channel_drive.h"
#include "tests/fuzz/fuzz_target.h"

namespace fuzz {
namespace {

using zq::platform::Layer;
using zq::platform::Network;

// A byte modulo kItemKinds picks the item, so adding or reordering kinds changes what existing
// inputs mean.
enum Item {
  kRoadUser,
  kLaneLine,
  kRoad,
  kFigure,
  kDriver,
  kBlot,
  kOtherModel,
  kSetting,
  kItemKinds
};

constexpr int kMaxItems = 32;
constexpr int kMaxFrames = 32;
constexpr double kStepsS[] = {0.12, 0.04, 0.5, 0};

// ---- The scene. Braces evaluate their arguments in order. ----

sim::Curve Ramp(Input& input, double origin, double unit) {
  // Two points, at 0 and 2, each within -128 to 127 units of `origin`: with 640 and 6 the values
  // run from -128 to 1402.
  return {{0, origin + unit * input.I8()}, {2, origin + unit * input.I8()}};
}

sim::Kind AnyKind(Input& input) {
  return static_cast<sim::Kind>(input.U8() % (static_cast<int>(sim::Kind::kLoad) + 1));
}

sim::RoadUser AnyRoadUser(Input& input) {
  sim::RoadUser user{AnyKind(input), input.U8() / 2.0, Ramp(input, 0, 1), Ramp(input, 0, 0.1)};
  user.from_s = input.U8() / 64.0;
  user.until_s = user.from_s + input.U8() / 16.0;
  return user;
}

sim::LaneLine AnyLaneLine(Input& input) {
  using Style = sim::LaneLine::Style;
  constexpr Style kStyles[] = {Style::kSolid, Style::kDashed, Style::kCurb};
  return {input.I8() / 10.0, input.OneOf(kStyles), input.U8() % 2 != 0};
}

void ChangeRoad(Input& input, sim::Scene& scene) {
  scene.x_m = Ramp(input, 0, 0.05);
  scene.road.curvature_per_m = Ramp(input, 0, 2e-4);
  if (const int gap_m = input.I8(); gap_m > 0) scene.road.crosswalks.push_back({1.0 * gap_m});
  // Drops the lines that earlier items added too; items after this one can add new ones.
  if (input.U8() % 2 != 0) scene.road.lines.clear();
}

sim::Figure AnyFigure(Input& input, sim::Camera camera) {
  return {camera,           AnyKind(input),  Ramp(input, 640, 6), Ramp(input, 400, 4),
          4.0 * input.U8(), 4.0 * input.U8()};
}

void ChangeDriver(Input& input, sim::Driver& driver) {
  driver.x_px = Ramp(input, 600, 4);
  driver.y_px = Ramp(input, 280, 3);
  driver.face_px = 20 + 3 * input.U8();
  driver.yaw_deg = Ramp(input, 0, 0.5);
  driver.pitch_deg = Ramp(input, 0, 0.5);
  driver.eye_opening = input.U8() / 512.0;
  driver.mouth_opening = input.U8() / 256.0;
  for (sim::Curve* on : {&driver.phone, &driver.cigarette, &driver.dark_glasses, &driver.mask}) {
    *on = input.U8() % 2;
  }
}

// ---- The defacement ----

/// A slanted, drifting patch of one value or of noise. Places count 256ths of the layer's size.
struct Blot {
  explicit Blot(Input& input) : input(input) {}

  // Works from the stored numbers and a generator seeded afresh, so a replay gives the same patch.
  // The layer and first channel wrap to what the network has, while rows, columns and further
  // channels are clipped at the edges.
  void Apply(int frame, std::vector<Layer>& layers) const {
    if (frame < first_frame || frame > first_frame + more_frames) return;
    Layer& target = layers[layer % layers.size()];
    std::minstd_rand noise(static_cast<uint16_t>(value) + frame);
    const int top = y * target.height / 256;
    // At least one row: with 48 rows, a `y` of 128 gives row 24, where a `height` of 0 covers that
    // row alone and one of 255 everything down to the last.
    const int bottom = std::min(target.height, top + 1 + height * target.height / 255);
    const int first_channel = channel % target.channels;
    for (int c = first_channel; c < std::min(target.channels, first_channel + 1 + more_channels);
         ++c) {
      for (int row = top; row < bottom; ++row) {
        // The drift counts eighths of a 256th per frame, the slant sixteenths of a column per row.
        // With 80 columns, `x` 64, drift 16 and frame 4, the top row starts at 72 * 80 / 256 = 22;
        // a slant of -8 makes that 20 four rows further down.
        const int left = (x + drift * frame / 8) * target.width / 256 + slant * (row - top) / 16;
        const int right = std::min(target.width, left + 1 + width * target.width / 255);
        for (int column = std::max(left, 0); column < right; ++column) {
          // Leaves about `holes` in 256 of the cells as the script wrote them; 0 fills the whole
          // patch.
          if (noise() % 256 < holes) continue;
          target.data[(c * target.height + row) * target.width + column] =
              is_noise ? static_cast<int16_t>(noise()) : value;
        }
      }
    }
  }

  // Read in this order.
  Input& input;
  // Default member initialisers run in the order of declaration, so `input` has to stay first, and
  // moving a field changes the meaning of existing inputs.
  uint8_t network = input.U8() % 8;  ///< 0 is the first that the channel runs.
  uint8_t layer = input.U8();
  uint8_t channel = input.U8(), more_channels = input.U8();
  uint8_t first_frame = input.U8() % kMaxFrames, more_frames = input.U8();
  uint8_t x = input.U8(), y = input.U8(), width = input.U8(), height = input.U8();
  int8_t slant = input.I8(), drift = input.I8();
  uint8_t holes = input.U8();
  bool is_noise = input.U8() % 2 != 0;
  int16_t value = static_cast<int16_t>(input.U16());
};

/// Stands between the scripted networks and the engine.
class Defacer {
 public:
  Defacer() {
    for (const auto& [name, script] : Scripts()) layouts_[name] = script.layers;
  }

  void AddBlot(Input& input) { blots_.emplace_back(input); }

  /// As if the model file were another's: one layer gets another scale or size.
  void ChangeLayout(Input& input) {
    // Counts networks in the order of their names, unlike a blot, which counts them in the order
    // of their first runs.
    auto& layers = std::next(layouts_.begin(), input.U8() % layouts_.size())->second;
    Layer& layer = layers[input.U8() % layers.size()];
    int* const sizes[] = {nullptr, &layer.channels, &layer.height, &layer.width};
    // A null choice means the scale. A size becomes 1 to 256, never 0, by which `Blot::Apply`
    // would take a remainder.
    if (int* const size = input.OneOf(sizes)) {
      *size = 1 + input.U8();
    } else {
      layer.scale = std::ldexp(1.0f, input.I8() % 16);
    }
  }

  /// The networks use this object until the next one is installed.
  void Install() {
    for (const auto& [name, layout] : layouts_) {
      // Holds its own copy of the name but only a pointer to this object, so the blots and the
      // frame number are looked up at each run.
      const auto run = [this, name = name](const auto& image, std::vector<Layer>& layers) {
        Answer(name, image, layers);
        return true;
      };
      zq::platform::RegisterNetwork(name, {layout, run});
    }
  }

  void SetFrame(int frame) { frame_ = frame; }

 private:
  static const std::map<std::string, Network>& Scripts() {
    static const std::map<std::string, Network> scripts = [] {
      std::map<std::string, Network> all;
      for (const std::string& name : sim::ScriptedNetworkNames()) {
        all[name] = sim::ScriptedNetwork(name);
      }
      return all;
    }();
    return scripts;
  }

  // The script writes into a buffer with its own layout, whatever layout the engine was given. The
  // values then go to the engine's layers, and the blots come last, or the copy would wipe them
  // out.
  void Answer(const std::string& name, const zq::platform::NetworkInput& image,
              std::vector<Layer>& layers) {
    const Network& script = Scripts().at(name);
    std::vector<Layer>& answer = answers_.try_emplace(name, script.layers).first->second;
    for (Layer& layer : answer) layer.data.resize(layer.channels * layer.height * layer.width);
    script.run(image, answer);
    for (size_t i = 0; i < layers.size(); ++i) {
      // The copy takes no notice of rows. If a layer of 4 rows and 8 columns was narrowed to 6
      // columns, 24 of its 32 values fit, and column 6 of row 0 lands in column 0 of row 1.
      const size_t count = std::min(answer[i].data.size(), layers[i].data.size());
      std::copy_n(answer[i].data.begin(), count, layers[i].data.begin());
    }
    // The first network to run gets 0 and the next new one 1; a name seen before keeps its number,
    // because try_emplace leaves an existing entry alone.
    const size_t turn = turns_.try_emplace(name, turns_.size()).first->second;
    for (const Blot& blot : blots_) {
      if (blot.network == turn) blot.Apply(frame_, layers);
    }
  }

  std::map<std::string, std::vector<Layer>> layouts_;  ///< As the engine sees them.
  std::map<std::string, std::vector<Layer>> answers_;  ///< As the scripts write them.
  std::map<std::string, size_t> turns_;
  std::vector<Blot> blots_;
  int frame_ = 0;
};

// ---- The settings that the stages judge by ----

template <typename Record>
void Patch(Input& input, Record& record) {
  Bytes bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  bytes = input.Patched(bytes);
  // A resize among the changes may have left another length, and the copy below needs exactly the
  // record's. A shortened record ends in zeros.
  bytes.resize(sizeof record);
  std::memcpy(&record, bytes.data(), sizeof record);
}

/// What the service passes on from its host after a start.
class Settings {
 public:
  void Change(Input& input) {
    enum { kBands, kBoxSide, kInstallation, kThresholds, kKinds };
    const int kind = input.U8() % kKinds;
    if (kind == kBands) Patch(input, bands_);
    if (kind == kBoxSide) Patch(input, box_side_);
    // Starts from the default installation each time, whereas the bands and the box side gather
    // the changes of repeated items.
    if (kind == kInstallation) Patch(input, installation_.emplace(Installation{}));
    // Kept as raw bytes, because the record that they change is fetched from the engine only in
    // `Apply`.
    if (kind == kThresholds) threshold_patches_ = input.Blob();
  }

  void Apply(int channel) const {
    QmSetBsdWarnRegion(&bands_, channel);
    QmSetOverBoardWarnRegion(&box_side_);
    QmGetYuvFaceFeature(1);
    if (installation_) Calibrate(channel, *installation_);

    _EventWarnParamConfig thresholds;
    QmGetEventWarnParamConfig(&thresholds);
    // With no stored bytes the count of changes reads as 0, and the thresholds go back as they
    // came.
    Input patches(threshold_patches_.data(), threshold_patches_.size());
    Patch(patches, thresholds);
    QmSetEventWarnParamConfig(&thresholds);
  }

 private:
  struct Installation {
    _CameraCalibration camera = {4500, 1800, 0, 1695, 755, 1420, 5.4f, 0.003f, 0, 0};
    _CalibrationPoint vanishing = {640, 360};
    _BsdWarnDistance distances = {1000, 2000, 3500, 12'000};
  };

  static void Calibrate(int channel, Installation installation) {
    auto& [camera, vanishing, distances] = installation;
    zq::platform::SetClockRate(1000);  // A calibration pauses for a second.
    if (channel == DATA_CHANNEL_ADAS) {
      QmSetVanishPoint(&vanishing);
      QmCameraCalibration(&camera);
      QmSetCalibrationStatus(0, channel);  // A failure leaves the channel paused.
      sim::WriteFactorySettings("/layer/adas_track.bin", {});
    } else {
      _BsdWarnRegion bands;
      QmBsdCalibration(channel == DATA_CHANNEL_BSD_RIGHT_FRONT, &camera, &vanishing, &distances,
                       &bands);
    }
    zq::platform::HoldClock();
  }

  // Three adjoining bands, each 250 wide and 500 high, from x 300 to 1050; the fourth corner is
  // repeated to fill the six points.
  _BsdWarnRegion bands_ = {
      {{300, 200}, {550, 200}, {550, 700}, {300, 700}, {300, 700}, {300, 700}},
      {{550, 200}, {800, 200}, {800, 700}, {550, 700}, {550, 700}, {550, 700}},
      {{800, 200}, {1050, 200}, {1050, 700}, {800, 700}, {800, 700}, {800, 700}}};
  _OverBoardWarnRegion box_side_ = {{{500, 60}, {400, 660}, {880, 660}, {780, 60}}};
  std::optional<Installation> installation_;
  Bytes threshold_patches_;
};

}  // namespace

// Builds the scene, the blots and the settings before the first frame; the frames then read no
// more of the input.
void Run(Input& input) {
  const int channel = input.U8() % DATA_CHANNEL_COUNT;
  if (qm::pipeline::FindChannelInfo(channel) == nullptr) return;
  const int frames = 1 + input.U8() % kMaxFrames;
  const double step_s = input.OneOf(kStepsS);
  sim::Scene scene;
  // Both speeds lie between 0 and 127.5, never below zero.
  scene.speed_kmh = Ramp(input, 64, 0.5);

  ChannelDrive& drive = ChannelDrive::Instance();
  Defacer defacer;
  Settings settings;
  // Without the stop at the end of the input, further reads would give 0, which is kRoadUser, and
  // fill the scene with identical road users.
  for (int count = 0; count < kMaxItems && !input.empty(); ++count) {
    const int item = input.U8() % kItemKinds;
    if (item == kRoadUser) scene.road_users.push_back(AnyRoadUser(input));
    if (item == kLaneLine) scene.road.lines.push_back(AnyLaneLine(input));
    if (item == kRoad) ChangeRoad(input, scene);
    if (item == kFigure) scene.figures.push_back(AnyFigure(input, sim::CameraOfChannel(channel)));
    if (item == kDriver) ChangeDriver(input, scene.driver);
    if (item == kBlot) defacer.AddBlot(input);
    if (item == kOtherModel) defacer.ChangeLayout(input);
    if (item == kSetting) settings.Change(input);
  }

  // Comes after the items, since it registers the layouts as they stand, and before the drive, so
  // that the frames meet this run's networks.
  defacer.Install();
  drive.Drive(channel, scene, frames, step_s, [&](int frame) {
    if (frame == 0) settings.Apply(channel);
    defacer.SetFrame(frame);
  });
}

}  // namespace fuzz
