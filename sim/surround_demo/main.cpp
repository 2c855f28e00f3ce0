// Has the real library calibrate four misaligned cameras on a rendered floor, as a terminal would,
// and tells how well it did.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>

#include "adas/layer.h"
#include "sim/desk/service_library.h"
#include "sim/device/console.h"
#include "sim/device/scratch_device.h"
#include "sim/surround/calibration_site.h"

namespace sim::surround {
namespace {

namespace fs = std::filesystem;
using zq::platform::PoolFrame;

constexpr char kUsage[] = R"(usage: surround_demo OUT_DIR

Calibrates the surround cameras of a simulated vehicle with libadas_svc.so, and writes the four
camera frames, the targets that were found, and the bird view before and after into OUT_DIR.
)";

constexpr char kBlockPath[] = "/imagefusion_calibration.bin";
constexpr char kCameraTextPath[] = "/cameras.txt";
constexpr const char* kSideNames[] = {"left", "front", "right", "rear"};

constexpr int kAutomaticMode = 1;
constexpr int kFullResolution = 3;
constexpr int kViewWidth = 640, kViewHeight = 720;

// Any result but 0 counts as a failure, and the exception ends the run in `main`.
void Require(int result, const std::string& what) {
  if (result != 0) throw std::runtime_error(what + " failed");
}

cv::Mat ToBgr(const cv::Mat& nv12) {
  cv::Mat bgr;
  cv::cvtColor(nv12, bgr, cv::COLOR_YUV2BGR_NV12);
  return bgr;
}

cv::Mat ToBgr(const PoolFrame& view) {
  // The wrapper only borrows the pool frame's pixels. The conversion writes into a matrix of its
  // own, so the returned picture may outlive `view`.
  return ToBgr(cv::Mat(kViewHeight * 3 / 2, kViewWidth, CV_8UC1, view.luma()));
}

// Two by two, in the host's order and at half their size.
cv::Mat Overview(const HostFrames& frames) {
  cv::Mat upper, lower, all;
  cv::hconcat(ToBgr(frames.image(kFront)), ToBgr(frames.image(kRight)), upper);
  cv::hconcat(ToBgr(frames.image(kRear)), ToBgr(frames.image(kLeft)), lower);
  cv::vconcat(upper, lower, all);
  // The joined picture is 2560 x 1440, so each output pixel averages a block of 2 x 2.
  cv::resize(all, all, {kFrameWidth, kFrameHeight}, 0, 0, cv::INTER_AREA);
  return all;
}

// The library with its surround view started on the cameras as they were designed.
class SurroundHost {
 public:
  // Both files must exist before the library starts, since the configuration only names them. They
  // describe the designed mounting, not the misaligned cameras that take the frames; that
  // difference is what the calibration has to find.
  explicit SurroundHost(const Vehicle& vehicle) {
    WriteCameraTextFile(kCameraTextPath, MountCameras(vehicle));
    WriteCalibrationBlock(kBlockPath, vehicle, MountCameras(vehicle));
    _ObjectEventDetectConfig config{};
    std::strcpy(config.szPathName[QM_PATH_SURROUND_BLOCK], kBlockPath);
    std::strcpy(config.szPathName[QM_PATH_CAMERA_INTRINSICS], kCameraTextPath);
    SERVICE_SYMBOL(library_, ZqSetImageFusionResolutionTypeFunc)(kFullResolution);
    // The channels are given as a bit mask, here with the surround bit alone.
    Require(SERVICE_SYMBOL(library_, QmObjectEventDetectInit)(&config, 1 << DATA_CHANNEL_SURROUND),
            "the start");
  }

  cv::Mat BirdView(const HostFrames& frames) {
    PoolFrame view(kViewWidth, kViewHeight);
    const _CarInfoInput car{};
    Require(SERVICE_SYMBOL(library_, ZqImageFusionFunc)(frames.get(), view.get(), &car),
            "the bird view");
    return ToBgr(view);
  }

  // The corners and deviations are read in host order, like the frames, and not by `Side`.
  struct Outcome {
    _QmCalibrationCorners corners{};
    _QmCalibrationErrorInfo errors{};
    cv::Mat picture;
  };

  Outcome Calibrate(const HostFrames& frames, const _QmFisheyeCameraCalibration& request) {
    Outcome outcome;
    PoolFrame picture(kViewWidth, kViewHeight);
    const _QmCalibrationSearchRects rects{};
    // The block's path is the one the library was started with, so the calibration and the later
    // bird view concern the same file. Outcome fields are filled through pointers, and a failure
    // throws before any of them is returned.
    Require(SERVICE_SYMBOL(library_, ZqImageFusionCalibrationFunc)(
                kBlockPath, frames.get(), &request, &outcome.corners, kAutomaticMode, nullptr,
                &rects, &outcome.errors, picture.get()),
            "the calibration");
    outcome.picture = ToBgr(picture);
    return outcome;
  }

 private:
  // Declared before the library, so that the device is set up first and outlives it.
  ScratchDevice device_;
  ServiceLibrary library_;
};

// The largest distance between corners of the same index, so both arrays must list them in the
// same order. A corner off by 3 in x and 4 in y counts as 5 pixels.
double LargestMissPx(const _QM_FLOAT_POINT (&a)[8], const _QM_FLOAT_POINT (&b)[8]) {
  double largest = 0;
  for (int i = 0; i < 8; ++i) {
    largest = std::fmax(largest, std::hypot(a[i].x - b[i].x, a[i].y - b[i].y));
  }
  return largest;
}

void Run(const fs::path& out) {
  fs::create_directories(out);
  Console console;
  console.SendLibraryOutputTo("/dev/null");
  const auto save = [&](const char* name, const cv::Mat& picture) {
    // OpenCV reports some failures to write by returning false, which would otherwise go
    // unnoticed.
    if (!cv::imwrite(out / name, picture)) throw std::runtime_error(name + std::string(" failed"));
  };

  const CalibrationSite site;
  const Cameras cameras = Misaligned(MountCameras(site.vehicle));
  SurroundHost host(site.vehicle);
  const HostFrames frames(site.MakeFloor(), cameras);
  save("cameras.png", Overview(frames));
  // This view has to be taken before `Calibrate`. Host and frames stay the same for both views, so
  // they differ only through the calibration.
  save("bird_view_before.png", host.BirdView(frames));
  const SurroundHost::Outcome outcome = host.Calibrate(frames, site.Request());
  save("targets_found.png", outcome.picture);
  save("bird_view.png", host.BirdView(frames));

  console.Print("Four fisheye cameras, each up to 2 degrees and 50 mm off its design position.");
  // The same target corners projected through the designed and through the actual cameras. Their
  // distance is the error at the start, and the distance of the found corners from `truth` is the
  // detection error.
  const _QmCalibrationCorners designed = site.ImagePoints(MountCameras(site.vehicle));
  const _QmCalibrationCorners truth = site.ImagePoints(cameras);
  for (size_t i = 0; i < kHostOrder.size(); ++i) {
    // `i` counts in host order while the names go by `Side`: for i = 0, kHostOrder gives kFront,
    // which is 1, and so "front".
    console.Print(cv::format(
        "  %-5s  target corners up to %4.1f pixels off, found within %.2f; deviation %.2f",
        kSideNames[kHostOrder[i]], LargestMissPx(designed.tPoint[i], truth.tPoint[i]),
        LargestMissPx(outcome.corners.tPoint[i], truth.tPoint[i]), outcome.errors.fDeviation[i]));
  }
  console.Print("Calibrated. The bird view is " + (out / "bird_view.png").string());
}

}  // namespace
}  // namespace sim::surround

int main(int argc, char** argv) {
  // A leading dash is taken for an option, of which there are none, so a directory with such a
  // name has to be given as ./-name. Wrong usage returns 2, a failed run 1.
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(sim::surround::kUsage, stderr);
    return 2;
  }
  try {
    sim::surround::Run(std::filesystem::absolute(argv[1]));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "surround_demo: %s\n", error.what());
    return 1;
  }
}
