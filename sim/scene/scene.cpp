/*
 * Answers questions about a scene at a given time: where road users are relative to the vehicle,
 * which one is in its way, whether a camera is covered, and where things lie. Positions are worked
 * out afresh from the scene's time-dependent values, so calls change nothing and can come in any
 * order. GapM is the base on which TimeToCollisionS and Obstacle build, as does ForwardView.
 */
#include "sim/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "adas/layer_types.h"

namespace sim {

namespace {

// Made at load, as kUsualSizes below is.
const std::map<int, Camera> kCameras = {
    {DATA_CHANNEL_ADAS, Camera::kForward},
    {DATA_CHANNEL_BSD_RIGHT_REAR, Camera::kRightRear},
    {DATA_CHANNEL_DSM, Camera::kDriver},
    {DATA_CHANNEL_FISHEYE_FRONT, Camera::kFisheyeFront},
    {DATA_CHANNEL_BELT, Camera::kCabin},
    {DATA_CHANNEL_OVERBOARD, Camera::kLoad},
    {DATA_CHANNEL_BSD_RIGHT_FRONT, Camera::kRightFront},
    {DATA_CHANNEL_CARGO, Camera::kLoad},
    {DATA_CHANNEL_WATER, Camera::kLoad},
    {DATA_CHANNEL_FISHEYE_RIGHT, Camera::kFisheyeRight},
    {DATA_CHANNEL_DSM_BELT, Camera::kDriver},
    {DATA_CHANNEL_PASSENGER_FRONT, Camera::kFrontDoor},
    {DATA_CHANNEL_PASSENGER_REAR, Camera::kRearDoor},
    {DATA_CHANNEL_HEAD_BLUR, Camera::kCabin},
    {DATA_CHANNEL_FISHEYE_LEFT, Camera::kFisheyeLeft},
    {DATA_CHANNEL_BSD_LEFT_FRONT, Camera::kLeftFront},
    {DATA_CHANNEL_FISHEYE_REAR, Camera::kFisheyeRear},
    {DATA_CHANNEL_BSD_LEFT_REAR, Camera::kLeftRear},
    {DATA_CHANNEL_FACE_COUNT, Camera::kFrontDoor},
    {DATA_CHANNEL_FACE_COUNT_EXT, Camera::kRearDoor},
};

}  // namespace

// Several channels share a camera. An unknown channel throws std::out_of_range.
Camera CameraOfChannel(int data_channel) { return kCameras.at(data_channel); }

Box Box::ClippedTo(const Box& limits) const {
  // Boxes that do not overlap give a right edge left of the left one, or a bottom above the top,
  // so callers must allow for an empty result.
  return {std::max(left, limits.left), std::max(top, limits.top), std::min(right, limits.right),
          std::min(bottom, limits.bottom)};
}

double Scene::GapM(const RoadUser& user, double t_s) const {
  // Speeds are in km/h and time in seconds, so 3.6 turns the integral into metres: 36 km/h for 4 s
  // is 40 m. From a gap of 50 m, with 80 m travelled, 10 m remain. The gap is negative once the
  // user is passed.
  return user.gap_m + user.speed_kmh.Integral(t_s) / 3.6 - TravelledM(t_s);
}

double Scene::TimeToCollisionS(const RoadUser& user, double t_s) const {
  const double closing_mps = (speed_kmh.At(t_s) - user.speed_kmh.At(t_s)) / 3.6;
  // Closing at 18 km/h, or 5 m/s, a gap of 20 m takes 4 s. Equal or growing distance gives
  // kForever, which also avoids dividing by zero.
  return closing_mps > 0 ? GapM(user, t_s) / closing_mps : kForever;
}

const RoadUser* Scene::Obstacle(double t_s) const {
  const RoadUser* nearest = nullptr;
  for (const RoadUser& user : road_users) {
    const double apart_m = std::abs(user.x_m.At(t_s) - x_m.At(t_s));
    // Two widths overlap when their middles are closer than half their sum: 1.8 m and 2.5 m meet
    // below 2.15 m.
    const bool in_the_way = apart_m < (SizeOf(user).width_m + rig.left_m + rig.right_m) / 2;
    if (!IsPresent(user, t_s) || !in_the_way || GapM(user, t_s) < 0) continue;
    // On equal gaps the first in the scene wins. The result points into road_users and is null
    // when nothing is in the way.
    if (nearest == nullptr || GapM(user, t_s) < GapM(*nearest, t_s)) nearest = &user;
  }
  return nearest;
}

bool Scene::IsCovered(Camera camera, double t_s) const {
  return std::any_of(covers.begin(), covers.end(), [&](const Cover& cover) {
    return cover.camera == camera && IsPresent(cover, t_s);
  });
}

// Made at load rather than at first use, which may be on one of the library's threads: a host
// that exits with the service running destroys it only after the service has stopped.
const std::map<Kind, Size> kUsualSizes = {
    {Kind::kPerson, {0.6, 1.7, 0.3}}, {Kind::kCar, {1.8, 1.55, 4.5}},
    {Kind::kBus, {2.5, 3.3, 10}},     {Kind::kTruck, {2.5, 3.0, 9}},
    {Kind::kVan, {2.0, 2.3, 5.5}},    {Kind::kCyclist, {0.6, 1.7, 1.6}},
    {Kind::kSign, {0.8, 0.8, 0.05}},  {Kind::kHead, {0.2, 0.25, 0.2}},
    {Kind::kLoad, {1.0, 1.0, 1.0}},
};

// The argument of value_or is evaluated in any case, so a kind without an entry in kUsualSizes
// throws even if the user has its own size.
Size SizeOf(const RoadUser& user) { return user.size.value_or(kUsualSizes.at(user.kind)); }

Box BoxOf(const Figure& figure, double t_s) {
  const double x = figure.x_px.At(t_s);
  const double bottom = figure.bottom_px.At(t_s);
  // x is the middle and bottom the lower edge: 640 and 700 with a size of 100 x 200 give 590, 500,
  // 690, 700.
  return {x - figure.width_px / 2, bottom - figure.height_px, x + figure.width_px / 2, bottom};
}

}  // namespace sim
