/*
 * Turns a scene at one moment into what the forward camera sees, by a pinhole projection over a
 * road that bends as a parabola. The constructor fixes the time, distance travelled, camera
 * position and curvature, and the queries work from these. AheadAtRow leads from an image row to a
 * distance, at which StripesAt and IsCrosswalk tell what is painted, and Project leads back to
 * pixels. Sightings projects the road users and drops the hidden ones. The view keeps a reference
 * to the scene, and its results point into it, so the scene must outlive both.
 */
#include "sim/scene/forward_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sim {
namespace {

constexpr double kSignAboveRoadM = 2.2;
constexpr double kNearestSeenM = 1;
constexpr double kHiddenShare = 0.7;

/// A number from 0 to 1 for each seed and dash, spread evenly.
double DashDraw(uint32_t seed, int64_t dash) {
  // A 64-bit mix (multiply and xor-shift) of the pair, which spreads neighbouring dashes apart.
  uint64_t z = (uint64_t{seed} << 32) ^ static_cast<uint64_t>(dash);
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  // The top 53 bits fit a double exactly, so the result can be 0 but stays below 1. A worn share
  // of 1 therefore wears away every dash.
  return static_cast<double>(z >> 11) / static_cast<double>(uint64_t{1} << 53);
}

// With a far body of 100 x 100 pixels, the near one must cover more than 7000 of them.
bool Hides(const Sighting& near, const Sighting& far) {
  return far.body.ClippedTo(near.body).area() > kHiddenShare * far.body.area();
}

}  // namespace

ForwardView::ForwardView(const Scene& scene, double t_s)
    : scene_(scene),
      t_s_(t_s),
      travelled_m_(scene.TravelledM(t_s)),
      camera_x_m_(scene.x_m.At(t_s) + (scene.rig.left_m - scene.rig.right_m) / 2),
      curvature_per_m_(scene.road.curvature_per_m.At(t_s)) {}

Point ForwardView::Project(double x_m, double ahead_m, double height_m) const {
  const Rig& rig = scene_.rig;
  // The bend shifts a point by curvature times distance squared over two: 0.002 per metre at 50 m
  // gives 2.5 m to the right. The distance must be above zero, as it divides below.
  const double beside_m = x_m - camera_x_m_ + curvature_per_m_ * ahead_m * ahead_m / 2;
  return {rig.vanishing.x + rig.focal_px * beside_m / ahead_m,
          rig.vanishing.y + rig.focal_px * (rig.camera_height_m - height_m) / ahead_m};
}

std::optional<double> ForwardView::AheadAtRow(double y_px) const {
  const Rig& rig = scene_.rig;
  // The horizon row itself is refused too, since it would divide by zero.
  if (y_px <= rig.vanishing.y) return {};
  // The inverse of Project for height 0: with a focal length of 1000 pixels and a camera at 1.5 m,
  // 30 rows below the horizon is 50 m ahead.
  return rig.focal_px * rig.camera_height_m / (y_px - rig.vanishing.y);
}

bool ForwardView::IsPainted(const LaneLine& line, double ahead_m) const {
  if (line.style != LaneLine::Style::kDashed) return true;
  if (!(line.period_m > 0)) return false;
  // Adding the distance travelled ties the dashes to the road, so they approach as the vehicle
  // moves. With a period of 12 m and dashes of 4 m, 27 m is 3 m into dash 2 and painted, while 29
  // m is in the gap.
  const double along_m = travelled_m_ + ahead_m;
  const double dash = std::floor(along_m / line.period_m);
  if (!(along_m - dash * line.period_m < line.dash_m)) return false;
  if (line.worn_share <= 0) return true;
  // Dashes are told apart modulo 2^32, which no drive reaches, and kept in range for the cast.
  const double dash_number = std::fmod(dash, 4294967296.0);
  // The draw depends on the seed and dash number alone, so a dash is worn or whole over its full
  // length and in every frame.
  return DashDraw(line.seed, static_cast<int64_t>(dash_number)) >= line.worn_share;
}

std::vector<Stripe> ForwardView::StripesAt(double ahead_m) const {
  std::vector<Stripe> stripes;
  for (const LaneLine& line : scene_.road.lines) {
    if (IsPainted(line, ahead_m)) stripes.push_back({line.x_m, line.width_m, &line});
    // The companion stripe does not go through IsPainted, so it stays continuous beside a dashed
    // line.
    if (line.beside_m != 0) stripes.push_back({line.x_m + line.beside_m, line.width_m, &line});
  }
  for (const Seam& seam : scene_.road.seams) {
    const double since_s = t_s_ - seam.from_s;
    const double into_s = seam.every_s > 0 ? std::fmod(since_s, seam.every_s) : since_s;
    // The sign check is needed because fmod of a negative time is negative and would pass the
    // second test. Without a repeat period the seam shows once, for for_s seconds.
    if (since_s >= 0 && into_s < seam.for_s) stripes.push_back({seam.x_m, seam.width_m, nullptr});
  }
  const double along_m = travelled_m_ + ahead_m;
  for (const TarLine& tar : scene_.road.tar_lines) {
    const double since_m = along_m - tar.at_m;
    const double into_m = tar.every_m > 0 ? std::fmod(since_m, tar.every_m) : since_m;
    if (since_m < 0 || into_m > tar.length_m) continue;
    // A tar line may slant: from 0 to 2 m across over a length of 10 m, it is at 1 m when 5 m in.
    const double x_m = tar.from_x_m + (tar.to_x_m - tar.from_x_m) * into_m / tar.length_m;
    stripes.push_back({x_m, tar.width_m, nullptr});
  }
  return stripes;
}

bool ForwardView::IsCrosswalk(double ahead_m) const {
  // Crosswalk gaps count from the vehicle's front, while ahead_m counts from the camera, hence the
  // subtraction.
  const double from_start_m = travelled_m_ + ahead_m - scene_.rig.front_m;
  const std::vector<Crosswalk>& all = scene_.road.crosswalks;
  return std::any_of(all.begin(), all.end(), [&](const Crosswalk& crosswalk) {
    return crosswalk.gap_m <= from_start_m && from_start_m < crosswalk.gap_m + crosswalk.depth_m;
  });
}

Sighting ForwardView::Sight(const RoadUser& user) const {
  const Size size = SizeOf(user);
  const double x_m = user.x_m.At(t_s_);
  const double base_m = user.kind == Kind::kSign ? kSignAboveRoadM : 0;
  const auto face_at = [&](double ahead_m) {
    const Point top_left = Project(x_m - size.width_m / 2, ahead_m, base_m + size.height_m);
    const Point bottom_right = Project(x_m + size.width_m / 2, ahead_m, base_m);
    return Box{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
  };
  const double rear_m = scene_.GapM(user, t_s_) + scene_.rig.front_m;
  const Box rear = face_at(rear_m);
  const Box front = face_at(rear_m + size.length_m);
  // The body joins both end faces, because the front face of a user off to one side sticks out
  // past its rear face.
  const Box body{std::min(rear.left, front.left), std::min(rear.top, front.top),
                 std::max(rear.right, front.right), std::max(rear.bottom, front.bottom)};
  return {&user, body, rear};
}

std::vector<Sighting> ForwardView::Sightings() const {
  std::vector<Sighting> all;
  for (const RoadUser& user : scene_.road_users) {
    // Keeps zero and negative distances away from the division in Project.
    const bool ahead = scene_.GapM(user, t_s_) + scene_.rig.front_m >= kNearestSeenM;
    if (IsPresent(user, t_s_) && ahead) all.push_back(Sight(user));
  }
  // Equal gaps keep the scene's order, and the later one then counts as nearer.
  std::stable_sort(all.begin(), all.end(), [this](const Sighting& a, const Sighting& b) {
    return scene_.GapM(*a.user, t_s_) > scene_.GapM(*b.user, t_s_);
  });

  std::vector<Sighting> seen;
  for (auto far = all.begin(); far != all.end(); ++far) {
    const auto hides_it = [&](const Sighting& near) { return Hides(near, *far); };
    // Each nearer user is tested alone, including those that are hidden themselves; two that cover
    // half each do not add up.
    if (std::none_of(std::next(far), all.end(), hides_it)) seen.push_back(*far);
  }
  return seen;
}

}  // namespace sim
