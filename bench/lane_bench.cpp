/*
 * Times one step of lane tracking on pictures drawn beforehand, after a run-in that lets the
 * tracker find all the lines.
 */
#include "bench/bench.h"
#include "tests/lane/lane_drive.h"

namespace {

using namespace qm::lane::test;

// Four lines, two of them dashed, in a bend of 500 m.
void LaneFrame(benchmark::State& state) {
  Road road{{{-5.25}, {-1.75, Paint::kDashed}, {1.75, Paint::kDashed}, {5.25}}, 1 / 500.0};
  road.height_m = 2;
  std::vector<Planes> frames;
  // Gives six pictures, at 0, 2.5 and so on to 12.5 m; the timed loop goes round them.
  for (; road.travelled_m < 15; road.travelled_m += 2.5) frames.push_back(Draw(road));
  Drive drive(road);
  drive.Run(20);

  size_t frame = 0;
  const bench::ExpectNoAllocation no_allocation(state);
  for (auto _ : state) drive.Step(frames[frame++ % frames.size()]);
  for (const qm::RoadLine& line : drive.out.line) {
    if (line.nLineId == qm::kLineAbsent) state.SkipWithError("lost a line");
  }
}

const bench::Case kLaneFrame("lane_frame", LaneFrame, 8);

}  // namespace
