#include "bench/bench.h"
#include "tests/forward/drive.h"

namespace {

using namespace qm::forward::test;

// Twenty cars that keep pace with the own vehicle, tracked until their histories are full.
void ForwardFrame(benchmark::State& state) {
  constexpr int kCars = 20;
  Drive drive(SceneOf(72));
  std::vector<qm::_QM_ALGINPUTOBJECT> detections;
  for (int car = 0; car < kCars; ++car) {
    // Each is seen on its own, so that none hides another.
    drive.scene.road_users = {User(sim::Kind::kCar, 24 + 14 * (car / 5), 72, 3.5 * (car % 5 - 2))};
    for (const auto& detection : drive.Detections(0)) detections.push_back(detection);
  }
  for (int frame = 0; frame < 130; ++frame) drive.Step(detections);

  const bench::ExpectNoAllocation no_allocation(state);
  for (auto _ : state) drive.Step(detections);
  if (qm::forward::gQmDataBus.Groups().size() < kCars || drive.event.nEventFlags != qm::kWarnHmw) {
    state.SkipWithError("lost a car");
  }
}

const bench::Case kForwardFrame("forward_frame", ForwardFrame, 1);

}  // namespace
