#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "bench/bench.h"
#include "sim/surround/calibration_site.h"
#include "src/calibration/surround_calibration.h"

namespace {

using namespace sim::surround;

// A calibration prints some hundred lines.
class Silence {
 public:
  Silence() { SendOutputTo(open("/dev/null", O_WRONLY)); }
  ~Silence() { SendOutputTo(console_); }

 private:
  static void SendOutputTo(int descriptor) {
    std::fflush(stdout);
    dup2(descriptor, STDOUT_FILENO);
    close(descriptor);
  }

  const int console_ = dup(STDOUT_FILENO);
};

// From four frames to the block file, with the automatic search.
void SurroundCalibration(benchmark::State& state) {
  const CalibrationSite site;
  const Cameras cameras = Misaligned(MountCameras());
  WriteCameraTextFile("/cameras.txt", cameras);
  qm::calibration::HostImages images;
  for (size_t i = 0; i < images.size(); ++i) {
    images[i] = Render(site.MakeFloor(), cameras, kHostOrder[i]).rowRange(0, kFrameHeight);
  }
  std::vector<uint8_t> picture(640 * 720 * 3 / 2);
  qm::calibration::TargetPoints points;
  _QmCalibrationErrorInfo report{};

  const Silence silence;
  for (auto _ : state) {
    if (qm::calibration::QmFusionCalibrationProcess(
            "/block.bin", "/cameras.txt", images, site.Request(), points,
            qm::calibration::kAutomaticMode, report, picture.data()) != 0) {
      state.SkipWithError("the calibration failed");
    }
  }
}
// It writes its block file, so the wall clock times it.
const bench::WallClockCase kSurroundCalibration("surround_calibration", SurroundCalibration, 5000);

}  // namespace
