#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/bench.h"
#include "sim/surround/cameras.h"
#include "src/surround/bird_view.h"
#include "src/surround/fisheye_correction.h"

namespace {

using namespace qm::surround;

constexpr char kRemap[] = "remap_640x720";

cv::Mat NoiseFrame() {
  cv::Mat frame(1080, 1280, CV_8UC1);
  cv::randu(frame, 0, 256);
  return frame;
}

/// One camera's picture of the ground ahead, remapped bilinearly into a 640 x 720 NV12 image.
class Remap {
 public:
  Remap() {
    const sim::surround::Camera camera = sim::surround::MountCameras()[sim::surround::kFront];
    cv::Mat_<cv::Point2f> coarse(18, 16);
    for (int i = 0; i < 18 * 16; ++i)
      coarse(i) = camera.Project(cv::Point(i % 16 * 600 - 4500, 8000 - i / 16 * 300));
    for (const int plane : {0, 1}) {
      cv::Mat map;
      cv::resize(coarse / (plane + 1), map, cv::Size(640, 720) / (plane + 1));
      cv::convertMaps(map, cv::noArray(), positions_[plane], fractions_[plane], CV_16SC2);
    }
    (*this)();  // which allocates the output
  }

  void operator()() {
    for (const int plane : {0, 1}) {
      cv::remap(planes_[plane], out_[plane], positions_[plane], fractions_[plane],
                cv::INTER_LINEAR);
    }
  }

 private:
  cv::Mat frame_ = NoiseFrame();
  cv::Mat planes_[2] = {frame_.rowRange(0, 720), frame_.rowRange(720, 1080).reshape(2)};
  cv::Mat positions_[2], fractions_[2], out_[2];
};

/// The bird view of four cameras' frames, through the tables of `kType`.
template <int kType>
class BirdView {
 public:
  BirdView() {
    qm::camera::t_bv_init_params block;
    std::memcpy(&block, sim::surround::CalibrationBlock({}, sim::surround::MountCameras()).data(),
                sizeof block);
    int width = 0, height = 0;
    qmSetBirdViewResolutionType(kType);
    if (qmBirdViewInit(block, &width, &height) >= 0) out_.resize(width * height * 3 / 2);
  }
  [[nodiscard]] bool has_table() const { return !out_.empty(); }

  void operator()() {
    ComposeBirdView(kType, out_.data(),
                    {frames_[0].data, frames_[1].data, frames_[2].data, frames_[3].data}, 1280,
                    720);
  }

 private:
  const cv::Mat frames_[4] = {NoiseFrame(), NoiseFrame(), NoiseFrame(), NoiseFrame()};
  std::vector<uint8_t> out_;
};

// Both read tables and frames much larger than the caches, so the memory's load moves them, and
// not alike: they are timed in turns.
template <int kType>
void BirdViewBesideRemap(benchmark::State& state) {
  BirdView<kType> bird_view;
  if (!bird_view.has_table()) return state.SkipWithError("no table");
  Remap remap;
  // The remap allocates inside OpenCV; only the bird view is held to allocating nothing.
  uint64_t allocations = 0;
  const auto counted = [&] {
    const uint64_t before = bench::Allocations();
    bird_view();
    allocations += bench::Allocations() - before;
  };
  {
    bench::Interleaved timer(state);
    for (auto _ : state) timer.Time(counted, remap);
  }
  if (allocations != 0) state.SkipWithError("allocates per frame");
}

void FisheyeCorrect(benchmark::State& state) {
  const CorrectionMaps maps = qmCorrectFishEyeMapInit_float_xy_cutMap(
      {{1280, 720}, 128, 128, 0.12f, 0.26f, 0.08f, 0.24f, 0.6f});
  const cv::Mat frame = NoiseFrame();
  std::vector<uint8_t> out(maps.cut.area() * 3 / 2);
  const bench::ExpectNoAllocation no_allocation(state);
  for (auto _ : state) qmCorrectFishEyeMapProcessFloat(frame.data, maps, out.data());
}

const bench::InterleavedCase kPacked("bird_view_packed", BirdViewBesideRemap<3>, 0.5, kRemap);
// 1.5 times the reference's cost for each pixel, of which it has a quarter.
const bench::InterleavedCase kBilinear("bird_view_bilinear", BirdViewBesideRemap<4>, 1.5 / 4,
                                       kRemap);
const bench::Case kFisheye("fisheye_correct", FisheyeCorrect, 1.5);

}  // namespace
