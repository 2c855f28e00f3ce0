/*
 * Answers the engine's network calls from a scene, and holds the pixel mapping and detection noise
 * that the scripts share. PlayScene registers one Network per Script, and each run copies the
 * stage's scene and observer, shows the input to the observer, builds a Shot and lets the script
 * fill the layers. PlayScene and ObserveInputs swap pointers in the one shared Stage, so the next
 * run of a network that is already loaded sees the change.
 */
#include "sim/scene/scripted_networks.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>

#include "sim/scene/script.h"

namespace sim {
namespace {

using zq::platform::FrameTag;
using zq::platform::NetworkInput;

// A run holds its own reference to the scene and the observer, so replacing either leaves a run in
// progress with the old object. The counter is atomic because runs add to it without the mutex.
struct Stage {
  std::mutex mutex;
  std::shared_ptr<const Scene> scene = std::make_shared<Scene>();
  std::shared_ptr<const InputObserver> observer;
  std::atomic<int64_t> spent_ns{0};
};

/// Every registered network holds a share, since workers may outlive this file's statics.
std::shared_ptr<Stage> TheStage() {
  static const auto stage = std::make_shared<Stage>();
  return stage;
}

std::vector<Script> AllScripts() {
  std::vector<Script> all;
  for (const auto& group : {ForwardScripts(), DriverScripts(), BodyScripts()}) {
    all.insert(all.end(), group.begin(), group.end());
  }
  return all;
}

// Untagged input takes the thread's last tag, except for the face detector, where it clears that
// tag and makes the thread's untagged inputs portraits until a tagged one arrives. The Shot refers
// to the scene and the input, which must both outlive it.
Shot ShotOf(const Scene& scene, const std::string& network, const NetworkInput& input) {
  thread_local std::optional<FrameTag> last_tag;
  // The face detector is the first to see a picture, and no warp comes before it.
  if (input.tag || network == "dsm_face_detect") last_tag = input.tag;
  return {scene, input, last_tag.value_or(FrameTag{-1}), !last_tag};
}

zq::platform::Network NetworkOf(const Script& script) {
  const auto run = [stage = TheStage(), name = script.name, answer = script.answer](
                       const NetworkInput& input, std::vector<Layer>& layers) {
    const auto start = std::chrono::steady_clock::now();
    // The lock covers only the two copies, so networks can run side by side and an observer may
    // itself call PlayScene without a deadlock.
    std::unique_lock lock(stage->mutex);
    const auto scene = stage->scene;
    const auto observer = stage->observer;
    lock.unlock();
    if (observer) (*observer)(name, input);
    answer(ShotOf(*scene, name, input), layers);
    // Includes the observer's time. Runs in parallel each add theirs, so the total can exceed the
    // time on the clock.
    stage->spent_ns += std::chrono::nanoseconds(std::chrono::steady_clock::now() - start).count();
    return true;
  };
  return {script.layers, run};
}

/// In [0, 1). The standard's distributions are left alone, as they differ between libraries.
double Uniform(std::mt19937& generator) { return static_cast<double>(generator()) / 4294967296.0; }

}  // namespace

bool Shot::Shows(Camera wanted) const {
  return camera() == wanted && !scene.IsCovered(wanted, t_s());
}

// Scale is frame pixels per input pixel and must not be zero: with offset 100 and scale 2, frame x
// 300 becomes input x 100.
Point Shot::ToInput(Point point) const {
  return {(point.x - tag.offset_x) / tag.scale_x, (point.y - tag.offset_y) / tag.scale_y};
}

Point Shot::ToFrame(Point point) const {
  return {point.x * tag.scale_x + tag.offset_x, point.y * tag.scale_y + tag.offset_y};
}

Box Shot::ToInput(const Box& box) const {
  const Point top_left = ToInput(Point{box.left, box.top});
  const Point bottom_right = ToInput(Point{box.right, box.bottom});
  return {top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

// The seed combines the scene's seed, the camera and the time in milliseconds, so a frame's errors
// don't depend on which frames ran before. Draws follow the order of `visible`, so inserting an
// item changes the errors of those after it.
std::vector<Detection> Detect(const Shot& shot, const std::vector<Visible>& visible) {
  const Noise& noise = shot.scene.noise;
  std::optional<std::mt19937> generator;
  if (noise.jitter_px > 0 || noise.miss_rate > 0) {
    std::seed_seq seed{noise.seed, static_cast<uint32_t>(shot.tag.camera),
                       static_cast<uint32_t>(std::lround(shot.t_s() * 1000))};
    generator.emplace(seed);
  }
  std::vector<Detection> detections;
  for (auto [class_index, box] : visible) {
    if (generator) {
      if (Uniform(*generator) < noise.miss_rate) continue;
      // The draw maps to [-1, 1): with a jitter of 3, a draw of 0.75 moves the edge by 1.5 frame
      // pixels, before the mapping to the input.
      for (double* edge : {&box.left, &box.top, &box.right, &box.bottom}) {
        *edge += noise.jitter_px * (2 * Uniform(*generator) - 1);
      }
    }
    detections.push_back({class_index, shot.ToInput(box)});
  }
  return detections;
}

Script Detector(std::string name, const DetectorShape& shape,
                std::function<std::vector<Visible>(const Shot&)> look) {
  return {std::move(name), DetectorLayers(shape),
          [shape, look = std::move(look)](const Shot& shot, std::vector<Layer>& layers) {
            EncodeDetections(shape, Detect(shot, look(shot)), layers.data());
          }};
}

Script Classifier(std::string name, int classes, std::function<int(const Shot&)> choose) {
  return {std::move(name),
          {{"logits", classes, 1, 1, kValueScale, {}}},
          [choose = std::move(choose)](const Shot& shot, std::vector<Layer>& layers) {
            // Clears the previous answer, so that one class alone is set. The chosen index becomes
            // the channel and must lie in 0 to `classes` - 1.
            FillLayer(layers[0], kMaskClear);
            SetValue(layers[0], choose(shot), 0, 0, kMaskSet);
          }};
}

void PlayScene(Scene scene) {
  static std::once_flag registered;
  std::call_once(registered, [] {
    for (const Script& script : AllScripts()) {
      zq::platform::RegisterNetwork(script.name, NetworkOf(script));
    }
  });
  const std::shared_ptr<Stage> stage = TheStage();
  const std::lock_guard lock(stage->mutex);
  stage->scene = std::make_shared<Scene>(std::move(scene));
}

std::vector<std::string> ScriptedNetworkNames() {
  std::vector<std::string> names;
  for (const Script& script : AllScripts()) names.push_back(script.name);
  return names;
}

zq::platform::Network ScriptedNetwork(const std::string& name) {
  for (const Script& script : AllScripts()) {
    if (script.name == name) return NetworkOf(script);
  }
  throw std::invalid_argument("no scripted network is called " + name);
}

void ObserveInputs(InputObserver observer) {
  const std::shared_ptr<Stage> stage = TheStage();
  const std::lock_guard lock(stage->mutex);
  // An empty function is stored as a null pointer, which is what a run tests before calling it.
  stage->observer = observer ? std::make_shared<InputObserver>(std::move(observer)) : nullptr;
}

double ScriptedNetworkSeconds() { return static_cast<double>(TheStage()->spent_ns) * 1e-9; }

// Each of the 512 values is plus or minus 1/sqrt(512), so the squares add up to 1. The product of
// two features is (equal signs - unequal signs) / 512: with 266 equal and 246 unequal it is about
// 0.04.
std::vector<float> FeatureOf(int identity) {
  constexpr int kLength = 512;
  const float size = 1 / std::sqrt(static_cast<float>(kLength));
  std::mt19937 generator(identity);
  std::vector<float> feature(kLength);
  for (float& value : feature) value = Uniform(generator) < 0.5 ? -size : size;
  return feature;
}

}  // namespace sim
