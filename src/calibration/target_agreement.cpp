#include "src/calibration/target_agreement.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <opencv2/calib3d.hpp>
#include <vector>

#include "src/calibration/fisheye.h"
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

  TargetSighting sighting;
  double narrowest_px = HUGE_VAL;
  const double side_mm = cv::norm(nominal[1] - nominal[0]);
  for (int i = 0; i < kCorners; ++i) {
    const cv::Point2d at = projected[3 * i];
    sighting.miss_px += cv::norm(at - cv::Point2d(found[i])) / kCorners;
    // Pixels per millimetre of floor, across and along.
    const cv::Matx22d jacobian(projected[3 * i + 1].x - at.x, projected[3 * i + 2].x - at.x,
                               projected[3 * i + 1].y - at.y, projected[3 * i + 2].y - at.y);
    cv::Vec2d stretch;
    cv::SVD::compute(jacobian, stretch, cv::SVD::NO_UV);
    narrowest_px = std::min(narrowest_px, side_mm * stretch[1]);
  }
  // A target seen (nearly) edge on has no clean figure, and is beyond any tolerance.
  const double outer_px = narrowest_px * auto360::kOuterCell / auto360::kCentreCell;
  sighting.clean_px = outer_px >= kFewestCellPx
                          ? kCleanCornerPx * (1 + std::pow(kSearchWindowPx / narrowest_px, 2))
                          : NAN;

  const std::vector<cv::Point2d> cast = view.Cast(found);
  const auto [turn, centre] = RigidFit(nominal, cast);
  sighting.centre_mm = centre;
  sighting.turn_deg = turn * 180 / CV_PI;
  return sighting;
}

}  // namespace

std::array<TargetVerdict, kTargetCount> JudgeTargets(
    const TargetPoints& image, const TargetPoints& ground,
    const PerCamera<camera::Camera_Model_Ext_Struct>& poses,
    const PerCamera<camera::FisheyeLens>& lenses) {
  std::array<TargetVerdict, kTargetCount> verdicts;
  for (int t = 0; t < kTargetCount; ++t) {
    const int before = t, after = (t + 1) % kCameraCount;
    TargetVerdict& verdict = verdicts[t];
    verdict.sightings[0] =
        Sight(PoseView(poses[before], lenses[before]), image[before], ground[before], 1);
    verdict.sightings[1] =
        Sight(PoseView(poses[after], lenses[after]), image[after], ground[after], 0);
    const TargetSighting &a = verdict.sightings[0], &b = verdict.sightings[1];
    verdict.apart_mm = cv::norm(a.centre_mm - b.centre_mm);
    verdict.apart_deg = std::abs(Wrapped((a.turn_deg - b.turn_deg) * CV_PI / 180)) * 180 / CV_PI;
    verdict.badness = Badness(verdict);
  }
  return verdicts;
}

double Badness(const TargetVerdict& verdict) {
  // A corner that casts onto no floor, or a target seen edge on, is beyond any tolerance. (A
  // figure that is no number would be passed over by a plain maximum.)
  return std::max({Share(std::sqrt(Misfit(verdict.sightings[0]) * Misfit(verdict.sightings[1]))),
                   Share(verdict.apart_mm / kPlaceToleranceMm),
                   Share(verdict.apart_deg / kTurnToleranceDeg)});
}

namespace {

// How camera `c` misses its two targets, as a share of the tolerance: the first it sees is target
// c - 1, the second target c.
double CameraMisfit(const std::array<TargetVerdict, kTargetCount>& verdicts, int c) {
  const TargetSighting& first = verdicts[(c + kTargetCount - 1) % kTargetCount].sightings[1];
  const TargetSighting& second = verdicts[c].sightings[0];
  return Share(std::sqrt(Misfit(first) * Misfit(second)));
}

}  // namespace

int TargetAtFault(const std::array<TargetVerdict, kTargetCount>& verdicts) {
  std::array<double, kCameraCount> camera;
  std::array<double, kTargetCount> target;
  for (int c = 0; c < kCameraCount; ++c) camera[c] = CameraMisfit(verdicts, c);
  for (int t = 0; t < kTargetCount; ++t) target[t] = Badness(verdicts[t]);
  const bool within = std::all_of(camera.begin(), camera.end(), [](double s) { return s <= 1; }) &&
                      std::all_of(target.begin(), target.end(), [](double s) { return s <= 1; });
  if (within) return -1;

  // Target t lies between cameras t and t + 1. Left out, the rest is judged by the two cameras
  // that do not see it and the target between them, none of which it can bend. It is at fault
  // when that rest is within the tolerance and every figure beyond it touches the target: its
  // own, one of its cameras', or a neighbour's seen through one of its cameras that bends.
  std::array<double, kTargetCount> rest;
  std::vector<int> candidates;
  for (int t = 0; t < kTargetCount; ++t) {
    const int before = t, after = (t + 1) % kCameraCount;
    const int far = (t + 2) % kCameraCount, farther = (t + 3) % kCameraCount;
    rest[t] = std::max({camera[far], camera[farther], target[far]});
    const bool touched = camera[before] > 1 || camera[after] > 1 || target[t] > 1;
    const bool neighbours_explained =
        (target[farther] <= 1 || camera[before] > 1) && (target[after] <= 1 || camera[after] > 1);
    if (rest[t] <= 1 && touched && neighbours_explained) candidates.push_back(t);
  }
  if (candidates.size() == 1) return candidates.front();
  if (candidates.empty()) return kNoneNamed;
  // Several targets would each leave the rest within the tolerance: one is named only where the
  // rest it leaves is clearly nearer agreement than the rest any other leaves.
  std::sort(candidates.begin(), candidates.end(), [&](int a, int b) { return rest[a] < rest[b]; });
  return rest[candidates[1]] >= kClearlyNearer * rest[candidates[0]] ? candidates[0] : kNoneNamed;
}

}  // namespace qm::calibration
