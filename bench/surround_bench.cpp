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
void Remap(benchmark::State& state) {
  const sim::surround::Camera camera = sim::surround::MountCameras()[sim::surround::kFront];
  cv::Mat_<cv::Point2f> coarse(18, 16);
  for (int i = 0; i < 18 * 16; ++i)
    coarse(i) = camera.Project(cv::Point(i % 16 * 600 - 4500, 8000 - i / 16 * 300));

  const cv::Mat frame = NoiseFrame();
  const cv::Mat planes[] = {frame.rowRange(0, 720), frame.rowRange(720, 1080).reshape(2)};
  cv::Mat positions[2], fractions[2], out[2];
  for (const int plane : {0, 1}) {
    cv::Mat map;
    cv::resize(coarse / (plane + 1), map, cv::Size(640, 720) / (plane + 1));
    cv::convertMaps(map, cv::noArray(), positions[plane], fractions[plane], CV_16SC2);
  }
  for (auto _ : state) {
    for (const int plane : {0, 1}) {
      cv::remap(planes[plane], out[plane], positions[plane], fractions[plane], cv::INTER_LINEAR);
    }
  }
}

template <int kType>
void BirdView(benchmark::State& state) {
  qm::camera::t_bv_init_params block;
  std::memcpy(&block, sim::surround::CalibrationBlock({}, sim::surround::MountCameras()).data(),
              sizeof block);
  int width = 0, height = 0;
  qmSetBirdViewResolutionType(kType);
  if (qmBirdViewInit(block, &width, &height) < 0) return state.SkipWithError("no table");

  const cv::Mat frames[] = {NoiseFrame(), NoiseFrame(), NoiseFrame(), NoiseFrame()};
  std::vector<uint8_t> out(width * height * 3 / 2);
  const bench::ExpectNoAllocation no_allocation(state);
  for (auto _ : state) {
    ComposeBirdView(kType, out.data(),
                    {frames[0].data, frames[1].data, frames[2].data, frames[3].data}, 1280, 720);
  }
}

void FisheyeCorrect(benchmark::State& state) {
  const CorrectionMaps maps = qmCorrectFishEyeMapInit_float_xy_cutMap(
      {{1280, 720}, 128, 128, 0.12f, 0.26f, 0.08f, 0.24f, 0.6f});
  const cv::Mat frame = NoiseFrame();
  std::vector<uint8_t> out(maps.cut.area() * 3 / 2);
  const bench::ExpectNoAllocation no_allocation(state);
  for (auto _ : state) qmCorrectFishEyeMapProcessFloat(frame.data, maps, out.data());
}

const bench::Reference kRemapReference(kRemap, Remap);
const bench::Case kPacked("bird_view_packed", BirdView<3>, 0.5, kRemap);
// 1.5 times the reference's cost for each pixel, of which it has a quarter.
const bench::Case kBilinear("bird_view_bilinear", BirdView<4>, 1.5 / 4, kRemap);
const bench::Case kFisheye("fisheye_correct", FisheyeCorrect, 1.5);

}  // namespace
