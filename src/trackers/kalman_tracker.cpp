/*
 * Follows one box with a linear Kalman filter and turns the filter's state back into a rectangle.
 * The constructor seeds the state from the first box; then comes one predict per frame, followed
 * by update if a detection was matched.
 */
#include "src/trackers/kalman_tracker.h"

#include <cmath>

namespace qm::trackers {
namespace {

/// The state; a measurement is its first kMeasured elements.
enum StateIndex { kX, kY, kArea, kAspect, kXRate, kYRate, kAreaRate, kStateSize };
constexpr int kMeasured = 4;

constexpr double kProcessNoise = 0.01;
constexpr double kMeasurementNoise = 0.1;
constexpr double kInitialVariance = 1.0;

cv::Vec4f Measure(const cv::Rect2f& box) {
  return {box.x + box.width / 2, box.y + box.height / 2, box.area(), box.width / box.height};
}

}  // namespace

KalmanTracker::Filter::Filter() : cv::KalmanFilter(kStateSize, kMeasured, 0, CV_32F) {
  // cv::KalmanFilter starts with an identity transition; these ones add each rate to its value, so
  // an x of 100 with a rate of 3 becomes 103. The aspect ratio has no rate and is carried over.
  transitionMatrix.at<float>(kX, kXRate) = 1.0f;
  transitionMatrix.at<float>(kY, kYRate) = 1.0f;
  transitionMatrix.at<float>(kArea, kAreaRate) = 1.0f;
  cv::setIdentity(measurementMatrix);
  cv::setIdentity(processNoiseCov, kProcessNoise);
  cv::setIdentity(measurementNoiseCov, kMeasurementNoise);
}

KalmanTracker::Filter::Filter(const Filter& other) : Filter() {
  other.statePre.copyTo(statePre);
  other.statePost.copyTo(statePost);
  other.errorCovPre.copyTo(errorCovPre);
  other.errorCovPost.copyTo(errorCovPost);
}

KalmanTracker::KalmanTracker(cv::Rect2f box, int32_t box_class, int32_t id)
    : track_id(id), class_id(box_class) {
  init_kf(box);
}

void KalmanTracker::init_kf(cv::Rect2f box) {
  const cv::Vec4f measurement = Measure(box);
  for (int i = 0; i < kMeasured; ++i) filter.statePost.at<float>(i) = measurement[i];
  cv::setIdentity(filter.errorCovPost, kInitialVariance);
}

cv::Rect2f KalmanTracker::predict() {
  filter.predict();
  ++age;
  // A miss shows one frame late: with no update after this call the counter stays at 1, and the
  // next predict clears the streak.
  if (frames_since_update > 0) hit_streak = 0;
  ++frames_since_update;
  return history.emplace_back(get_state());
}

void KalmanTracker::update(cv::Rect2f box, int32_t box_class) {
  history.clear();
  frames_since_update = 0;
  ++hit_count;
  ++hit_streak;
  class_id = box_class;
  cv::Vec4f measurement = Measure(box);
  filter.correct(cv::Mat(kMeasured, 1, CV_32F, measurement.val));
}

cv::Rect2f KalmanTracker::get_state() const {
  // cv::KalmanFilter::predict also copies its result to statePost, so this serves predicted and
  // corrected frames alike.
  const auto* state = filter.statePost.ptr<float>();
  return get_rect_xysr(state[kX], state[kY], state[kArea], state[kAspect]);
}

cv::Rect2f KalmanTracker::get_rect_xysr(float cx, float cy, float area, float aspect) {
  const auto start = [](float centre, float size) {
    const float edge = centre - size / 2;
    return edge < 0 && centre > 0 ? 0.0f : edge;
  };
  // Area is w * h and aspect w / h, so their product is w squared: 800 and 2 give a width of 40
  // and a height of 20.
  const float width = std::sqrt(area * aspect);
  const float height = area / width;
  return {start(cx, width), start(cy, height), width, height};
}

}  // namespace qm::trackers
