/*
 * Pictures one alarm after the fact: picks a camera for it, renders the scene again at the alarm's
 * time and marks it with what was reported. The scene is drawn for `alarm.t_s`, but the overlay is
 * the one the terminal holds at the call, so the two fit best when the picture is written before
 * newer reports come in.
 */
#include "sim/desk/alarm_picture.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "sim/scene/frames.h"

namespace sim {
namespace {

// OpenCV keeps colours as blue, green, red, so the banner's (40, 40, 200) is a red.
const cv::Scalar kReported(0, 255, 0);
const cv::Scalar kBanner(40, 40, 200);

/// A blind-spot alarm names only a side, so the camera is the one that has somebody in view.
Camera CameraOf(const Event& alarm, const Scene& scene) {
  switch (alarm.alarm_id) {
    case 12:  // hands off the wheel
    case 21:  // seat belt
    case 28:  // phone in hand
      return Camera::kCabin;
    case 29:   // load above the side
    case 128:  // water tank
      return Camera::kLoad;
    default:
      if (alarm.alarm_id < kFirstRoadAlarm) return Camera::kDriver;
  }
  for (const Figure& figure : scene.figures) {
    // Relies on the order of Camera's enumerators: whatever stands from kRightRear to kFisheyeLeft
    // counts.
    const bool in_blind_spot =
        figure.camera >= Camera::kRightRear && figure.camera <= Camera::kFisheyeLeft;
    // The first match in the scene's order wins; with nobody in view the forward camera is used.
    if (alarm.alarm_id >= kFirstBlindSpotAlarm && in_blind_spot && IsPresent(figure, alarm.t_s))
      return figure.camera;
  }
  return Camera::kForward;
}

cv::Point Pixel(Point point) { return {cvRound(point.x), cvRound(point.y)}; }

void DrawBoxes(cv::Mat& picture, const std::vector<Box>& boxes) {
  for (const Box& box : boxes) {
    cv::rectangle(picture, Pixel({box.left, box.top}), Pixel({box.right, box.bottom}), kReported,
                  2);
  }
}

void DrawOverlay(cv::Mat& picture, const Overlay& overlay, Camera camera) {
  if (camera == Camera::kForward) {
    DrawBoxes(picture, overlay.targets);
    for (const auto& [from, to] : overlay.lanes) {
      cv::line(picture, Pixel(from), Pixel(to), kReported, 3, cv::LINE_AA);
    }
  } else if (camera == Camera::kDriver) {
    for (const Point point : overlay.face)
      cv::circle(picture, Pixel(point), 3, kReported, cv::FILLED);
  } else if (camera != Camera::kCabin && camera != Camera::kLoad) {
    DrawBoxes(picture, overlay.blind_spot);
  }
}

}  // namespace

void WriteAlarmPicture(const Terminal& terminal, const Event& alarm, const std::string& path) {
  const Camera camera = CameraOf(alarm, terminal.scene());
  zq::platform::PoolFrame frame(kFrameWidth, kFrameHeight);
  DrawFrame(terminal.scene(), camera, alarm.t_s, *frame.get());
  cv::Mat picture;
  // NV12 is full-size luma followed by half as many rows of chroma, so 720 picture rows would take
  // 1080. This Mat only borrows the frame's memory.
  cv::cvtColor(cv::Mat(kFrameHeight * 3 / 2, kFrameWidth, CV_8UC1, frame.luma()), picture,
               cv::COLOR_YUV2BGR_NV12);
  DrawOverlay(picture, terminal.overlay(), camera);
  // Comes after the overlay, so that no mark runs through the text.
  picture.rowRange(0, 64).setTo(kBanner);
  cv::putText(picture, cv::format("%.2f s   %s", alarm.t_s, InWords(alarm).c_str()), {24, 44},
              cv::FONT_HERSHEY_SIMPLEX, 1.1, cv::Scalar::all(255), 2, cv::LINE_AA);
  if (!cv::imwrite(path, picture)) throw std::runtime_error("cannot write " + path);
}

}  // namespace sim
