#include "src/calibration/target_agreement.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <opencv2/calib3d.hpp>
#include <optional>
#include <vector>

#include "src/calibration/fisheye.h"
#include "src/calibration/search/auto_calibration.h"
#include "src/calibration/search/corner_target.h"

namespace qm::calibration {
namespace {

constexpr int kCorners = kTargetPoints / 2;

struct PoseView {
  cv::Matx33d to_camera;  // world to camera
  cv::Vec3d shift;        // world to camera
  cv::Vec3d position;     // of the camera
  Fisheye fisheye;

  PoseView(const camera::Camera_Model_Ext_Struct& pose, const camera::FisheyeLens& lens)
      : to_camera(pose.world_to_camera.rotation),
        shift(pose.world_to_camera.translation),
        position(pose.camera_to_world.translation),
        fisheye(lens) {}
  PoseView(const cv::Matx33d& rotation, const cv::Vec3d& translation, const Fisheye& lens)
      : to_camera(rotation),
        shift(translation),
        position(-(rotation.t() * translation)),
        fisheye(lens) {}

  [[nodiscard]] std::vector<cv::Point2d> Project(const std::vector<cv::Point3d>& floor) const {
    cv::Vec3d turn;
    cv::Rodrigues(to_camera, turn);
    std::vector<cv::Point2d> pixels;
    cv::fisheye::projectPoints(floor, pixels, turn, shift, fisheye.K, fisheye.D);
    return pixels;
  }

  // Where the pixels' lines of sight meet the floor; NaN for one that does not.
  [[nodiscard]] std::vector<cv::Point2d> Cast(const std::vector<cv::Point2f>& pixels) const {
    std::vector<cv::Point2d> floor;
    for (const cv::Point2d& ray : fisheye.Normalise(pixels)) {
      const cv::Vec3d way = to_camera.t() * cv::Vec3d(ray.x, ray.y, 1);
      if (!(way[2] < 0)) {
        floor.emplace_back(NAN, NAN);
        continue;
      }
      const double reach = -position[2] / way[2];
      floor.emplace_back(position[0] + reach * way[0], position[1] + reach * way[1]);
    }
    return floor;
  }
};

// Wraps an angle in radians into [-pi, pi).
double Wrapped(double angle) {
  return angle - 2 * CV_PI * std::floor((angle + CV_PI) / (2 * CV_PI));
}

// The rigid turn (radians) and the centre that carry `from` onto `to` at best, by least squares.
std::pair<double, cv::Point2d> RigidFit(const std::vector<cv::Point2d>& from,
                                        const std::vector<cv::Point2d>& to) {
  cv::Point2d from_centre, to_centre;
  for (size_t i = 0; i < from.size(); ++i) from_centre += from[i], to_centre += to[i];
  from_centre /= static_cast<double>(from.size());
  to_centre /= static_cast<double>(to.size());
  double cross = 0, dot = 0;
  for (size_t i = 0; i < from.size(); ++i) {
    const cv::Point2d a = from[i] - from_centre, b = to[i] - to_centre;
    dot += a.dot(b);
    cross += a.x * b.y - a.y * b.x;
  }
  return {std::atan2(cross, dot), to_centre};
}

// What a clean corner misses by where the far edges of the outer cells beside it lie `cell_px`
// from it in the frame, and the search refines it in the window that leaves (see
// `kCleanCornerPx`).
double CleanCornerMiss(double cell_px) {
  const double window_in_cells = (auto360::RefinementReach(cell_px) + kEdgeBlurPx) / cell_px;
  return kCleanCornerPx * (1 + window_in_cells * window_in_cells);
}

// A share of the tolerance; a figure that is no number is beyond any.
double Share(double share) { return std::isnan(share) ? HUGE_VAL : share; }

TargetSighting Sight(const PoseView& view, const std::array<cv::Point2f, kTargetPoints>& image,
                     const std::array<cv::Point2f, kTargetPoints>& ground, int target) {
  std::vector<cv::Point2f> found(image.begin() + target * kCorners,
                                 image.begin() + (target + 1) * kCorners);
  std::vector<cv::Point2d> nominal;
  std::vector<cv::Point3d> on_floor;
  for (int i = 0; i < kCorners; ++i) {
    const cv::Point2f metres = ground[target * kCorners + i];
    nominal.emplace_back(metres.x * 1000.0, metres.y * 1000.0);
    for (const cv::Point2d step : {cv::Point2d(0, 0), cv::Point2d(1, 0), cv::Point2d(0, 1)}) {
      on_floor.emplace_back(nominal.back().x + step.x, nominal.back().y + step.y, 0);
    }
  }
  const std::vector<cv::Point2d> projected = view.Project(on_floor);

  // The target's axes on the floor, and the outer cells' width, from the centre cell's side.
  const cv::Point2d along = (nominal[1] - nominal[0]) / cv::norm(nominal[1] - nominal[0]);
  const cv::Point2d across(-along.y, along.x);
  const cv::Point2d middle = (nominal[0] + nominal[1] + nominal[2] + nominal[3]) / 4;
  const double outer_mm =
      cv::norm(nominal[1] - nominal[0]) * auto360::kOuterCell / auto360::kCentreCell;
  std::vector<cv::Point3d> beyond;  // the far edges of the outer cells beside each corner
  for (int i = 0; i < kCorners; ++i) {
    const cv::Point2d out = nominal[i] - middle;
    const cv::Point2d a = nominal[i] + outer_mm * (out.dot(along) < 0 ? -along : along);
    const cv::Point2d c = nominal[i] + outer_mm * (out.dot(across) < 0 ? -across : across);
    beyond.emplace_back(a.x, a.y, 0);
    beyond.emplace_back(c.x, c.y, 0);
  }
  const std::vector<cv::Point2d> far_edges = view.Project(beyond);

  TargetSighting sighting;
  sighting.cell_px = HUGE_VAL;
  for (int i = 0; i < kCorners; ++i) {
    const cv::Point2d at = projected[3 * i];
    sighting.miss_px += cv::norm(at - cv::Point2d(found[i])) / kCorners;
    // The corner's two edges in the frame, and how far from each the far edge parallel to it
    // lies: the one beyond the cell along the target is parallel to the edge across it.
    const cv::Point2d east = projected[3 * i + 1] - at, north = projected[3 * i + 2] - at;
    const cv::Point2d along_edge = east * along.x + north * along.y;
    const cv::Point2d across_edge = east * across.x + north * across.y;
    const auto distance = [&](const cv::Point2d& edge, const cv::Point2d& point) {
      const cv::Point2d to = point - at;
      return std::abs(edge.x * to.y - edge.y * to.x) / cv::norm(edge);
    };
    const double beside_along = distance(across_edge, far_edges[2 * i]);
    const double beside_across = distance(along_edge, far_edges[2 * i + 1]);
    sighting.cell_px = std::min({sighting.cell_px, beside_along, beside_across});
    sighting.clean_px += CleanCornerMiss(std::min(beside_along, beside_across)) / kCorners;
  }
  // A target seen (nearly) edge on has no clean figure, and is beyond any tolerance.
  if (!(sighting.cell_px >= kFewestCellPx)) sighting.clean_px = NAN;

  const std::vector<cv::Point2d> cast = view.Cast(found);
  const auto [turn, centre] = RigidFit(nominal, cast);
  sighting.centre_mm = centre;
  sighting.turn_deg = turn * 180 / CV_PI;
  return sighting;
}

}  // namespace

namespace {

// Target `t` as the cameras before and after it see it through `before` and `after`.
TargetVerdict JudgeTarget(int t, const PoseView& before, const PoseView& after,
                          const TargetPoints& image, const TargetPoints& ground) {
  const int first = t, second = (t + 1) % kCameraCount;
  TargetVerdict verdict;
  verdict.sightings[0] = Sight(before, image[first], ground[first], 1);
  verdict.sightings[1] = Sight(after, image[second], ground[second], 0);
  const TargetSighting &a = verdict.sightings[0], &b = verdict.sightings[1];
  verdict.apart_mm = cv::norm(a.centre_mm - b.centre_mm);
  verdict.apart_deg = std::abs(Wrapped((a.turn_deg - b.turn_deg) * CV_PI / 180)) * 180 / CV_PI;
  verdict.badness = Badness(verdict);
  return verdict;
}

std::vector<PoseView> Views(const PerCamera<camera::Camera_Model_Ext_Struct>& poses,
                            const PerCamera<camera::FisheyeLens>& lenses) {
  std::vector<PoseView> views;
  for (int c = 0; c < kCameraCount; ++c) views.emplace_back(poses[c], lenses[c]);
  return views;
}

}  // namespace

std::array<TargetVerdict, kTargetCount> JudgeTargets(
    const TargetPoints& image, const TargetPoints& ground,
    const PerCamera<camera::Camera_Model_Ext_Struct>& poses,
    const PerCamera<camera::FisheyeLens>& lenses) {
  const std::vector<PoseView> views = Views(poses, lenses);
  std::array<TargetVerdict, kTargetCount> verdicts;
  for (int t = 0; t < kTargetCount; ++t) {
    verdicts[t] = JudgeTarget(t, views[t], views[(t + 1) % kCameraCount], image, ground);
  }
  return verdicts;
}

double Badness(const TargetVerdict& verdict) {
  // A corner that casts onto no floor, or a target seen edge on, is beyond any tolerance. (A
  // figure that is no number would be passed over by a plain maximum.)
  const TargetSighting &a = verdict.sightings[0], &b = verdict.sightings[1];
  return std::max({Share(PairMisfit(a, b)), Share(Misfit(a)), Share(Misfit(b)),
                   Share(verdict.apart_mm / kPlaceToleranceMm),
                   Share(verdict.apart_deg / kTurnToleranceDeg)});
}

namespace {

// How camera `c` misses its two targets together, as a share of the tolerance: the first it sees is
// target c - 1, the second target c. (How it misses each alone counts against that target.)
double CameraMisfit(const std::array<TargetVerdict, kTargetCount>& verdicts, int c) {
  const TargetSighting& first = verdicts[(c + kTargetCount - 1) % kTargetCount].sightings[1];
  const TargetSighting& second = verdicts[c].sightings[0];
  return Share(PairMisfit(first, second));
}

}  // namespace

bool WithinTolerance(const std::array<TargetVerdict, kTargetCount>& verdicts) {
  for (int t = 0; t < kTargetCount; ++t) {
    if (!(Badness(verdicts[t]) <= 1) || !(CameraMisfit(verdicts, t) <= 1)) return false;
  }
  return true;
}

namespace {

// The pose of the camera seen through `view`, solved again from the corners of its target `which`
// (0 or 1) alone; none where the solver fails or puts the camera under the floor.
std::optional<PoseView> SolvedFromOne(const PoseView& view,
                                      const std::array<cv::Point2f, kTargetPoints>& image,
                                      const std::array<cv::Point2f, kTargetPoints>& ground,
                                      int which) {
  std::vector<cv::Point3d> floor;
  std::vector<cv::Point2f> pixels;
  for (int i = which * kCorners; i < (which + 1) * kCorners; ++i) {
    floor.emplace_back(ground[i].x * 1000.0, ground[i].y * 1000.0, 0);
    pixels.push_back(image[i]);
  }
  cv::Vec3d turn, shift = view.shift;
  cv::Rodrigues(view.to_camera, turn);
  // From the pose solved on both targets, which lies near: from no guess the solver can settle on
  // the mirror pose behind the floor.
  if (!cv::solvePnP(floor, view.fisheye.Normalise(pixels), cv::Matx33d::eye(), cv::Vec4d(), turn,
                    shift, true, cv::SOLVEPNP_ITERATIVE) ||
      !cv::checkRange(turn) || !cv::checkRange(shift)) {
    return std::nullopt;
  }
  cv::Matx33d rotation;
  cv::Rodrigues(turn, rotation);
  PoseView solved(rotation, shift, view.fisheye);
  if (!(solved.position[2] > 0)) return std::nullopt;
  return solved;
}

// How near the rest agrees once target `t` is left out: its two cameras' poses solved again
// from their other targets alone, the three other targets judged through them, and the two
// cameras that do not see it by their own two targets.
double RestWithout(int t, const std::array<TargetVerdict, kTargetCount>& verdicts,
                   const std::vector<PoseView>& views, const TargetPoints& image,
                   const TargetPoints& ground) {
  const int before = t, after = (t + 1) % kCameraCount;
  const int far = (t + 2) % kCameraCount, farther = (t + 3) % kCameraCount;
  const std::optional<PoseView> before_alone =
      SolvedFromOne(views[before], image[before], ground[before], 0);
  const std::optional<PoseView> after_alone =
      SolvedFromOne(views[after], image[after], ground[after], 1);
  if (!before_alone || !after_alone) return HUGE_VAL;
  return std::max({Badness(JudgeTarget(farther, views[farther], *before_alone, image, ground)),
                   Badness(JudgeTarget(after, *after_alone, views[far], image, ground)),
                   Badness(verdicts[far]), CameraMisfit(verdicts, far),
                   CameraMisfit(verdicts, farther)});
}

}  // namespace

int TargetAtFault(const std::array<TargetVerdict, kTargetCount>& verdicts,
                  const TargetPoints& image, const TargetPoints& ground,
                  const PerCamera<camera::Camera_Model_Ext_Struct>& poses,
                  const PerCamera<camera::FisheyeLens>& lenses) {
  if (WithinTolerance(verdicts)) return -1;
  const std::vector<PoseView> views = Views(poses, lenses);
  std::array<double, kTargetCount> rest;
  for (int t = 0; t < kTargetCount; ++t) rest[t] = RestWithout(t, verdicts, views, image, ground);
  std::array<int, kTargetCount> order = {0, 1, 2, 3};
  std::sort(order.begin(), order.end(), [&](int a, int b) { return rest[a] < rest[b]; });
  // The rest must agree without the named target, and clearly better than without any other:
  // otherwise two targets are at fault, or the misses do not tell which.
  if (!(rest[order[0]] <= 1) || rest[order[1]] < kClearlyNearer * rest[order[0]]) {
    return kNoneNamed;
  }
  return order[0];
}

}  // namespace qm::calibration
