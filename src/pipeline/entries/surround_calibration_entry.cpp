// The host's request to calibrate the surround cameras. It counts the cameras front, right, rear,
// left; the calibration begins with the left one.

#include <algorithm>
#include <optional>
#include <string>

#include "adas/layer.h"
#include "src/calibration/search/result_picture.h"
#include "src/calibration/surround_calibration.h"
#include "src/common/no_throw.h"
#include "src/common/print.h"
#include "src/pipeline/entries/calibration_deviation.h"
#include "src/pipeline/layer.h"

namespace qm::pipeline {
namespace {

using calibration::HostImages;
using calibration::kCameraCount;
using calibration::kHostPosition;
using calibration::kTargetPoints;
using calibration::TargetPoints;

// One call's arguments, bundled so that the helpers share them. The pointers still belong to the
// host and are used only during the call; site is a copy.
struct Request {
  const char* block_path;
  _HD_VIDEO_FRAME* const* frames;
  _QmFisheyeCameraCalibration site;
  _QmCalibrationCorners* corners;
  int mode;
  float* max_deviation;
  const _QmCalibrationSearchRects* rects;
  _QmCalibrationErrorInfo* errors;
  _HD_VIDEO_FRAME* debug;

  // Any mode other than kAutomaticMode is handled as manual throughout this code.
  [[nodiscard]] bool automatic() const { return mode == calibration::kAutomaticMode; }
};

void PrintRequest(const Request& request, const std::string& camera_text_path) {
  const _QmFisheyeCameraCalibration& site = request.site;
  QM_PRINT("pCameraCalibration->fCarLen=%f,fCarWidth=%f\n", site.fCarLen, site.fCarWidth);
  QM_PRINT("pCameraCalibration->fFrontDistance=%f,fRearDistance=%f\n", site.fFrontDistance,
           site.fRearDistance);
  QM_PRINT("pCameraCalibration->fLeftDistance=%f,fRightDistance=%f\n", site.fLeftDistance,
           site.fRightDistance);
  QM_PRINT("pCameraCalibration->fCornerToCenterDistance=%f\n", site.fCornerToCenterDistance);
  QM_PRINT("pCameraCalibration->fVisionField=%f\n", site.fVisionField);
  QM_PRINT("pCameraCalibration->fFusionAngle=%f\n", site.fFusionAngle);
  QM_PRINT("pCameraCalibration->fCornerChessBoardWidth=%f,fCenterChessBoardWidth=%f\n",
           site.fCornerChessBoardWidth, site.fCenterChessBoardWidth);
  QM_PRINT("pCalibrationConfigPathName=%s\n", request.block_path);
  QM_PRINT("g_szCameraIntrinsicPathName=%s\n", camera_text_path.c_str());
}

// Vehicles of 6 to 12 metres are calibrated with the standard target only.
bool HasFittingTargets(const _QmFisheyeCameraCalibration& site) {
  // Both limits are inclusive. A length of 8000 passes with an 800 by 800 board and fails with a
  // 1000 one, while 5999 passes with any board. The exact float comparison works because 800 has
  // an exact float value.
  constexpr float kShortestMm = 6000, kLongestMm = 12000, kStandardTargetMm = 800;
  return site.fCarLen < kShortestMm || site.fCarLen > kLongestMm ||
         (site.fCornerChessBoardWidth == kStandardTargetMm &&
          site.fCornerChessBoardLength == kStandardTargetMm);
}

// The size must match exactly; a larger frame is refused too, since the pixels are later read with
// the expected width as the row length.
bool HasPixels(const _HD_VIDEO_FRAME* frame, uint32_t width, uint32_t height) {
  return frame != nullptr && frame->vir_addr != nullptr && frame->width == width &&
         frame->height == height;
}

// The manual mode wants frames too, but does not look at them. The search takes one camera's
// pixels for another's where a host hands the same frame twice, and on a floor laid alike on
// every side it can solve a pose from them, so such a request is refused.
std::optional<HostImages> WrapFrames(const Request& request) {
  // Returns nothing as soon as one frame is unfit. In manual mode the result holds empty images,
  // which still counts as success, so the caller's test passes.
  if (request.frames == nullptr) return std::nullopt;
  HostImages images;
  for (int i = 0; i < kCameraCount; ++i) {
    const _HD_VIDEO_FRAME* frame = request.frames[i];
    if (frame == nullptr) return std::nullopt;
    QM_PRINT("pInImageDataInfo[0]->width=%d,height=%d\n", frame->width, frame->height);
    // Manual requests stop here, after the null check, so their frame sizes and pixel pointers are
    // not tested.
    if (!request.automatic()) continue;
    if (!HasPixels(frame, camera::kFrameWidth, camera::kFrameHeight)) return std::nullopt;
    // Compares pixel addresses, so two frame records that share one buffer are caught as well. The
    // earlier frames were already found non-null in previous rounds, so reading through them is
    // fine.
    for (int j = 0; j < i; ++j) {
      if (request.frames[j]->vir_addr == frame->vir_addr) {
        QM_PRINT("frames %d and %d are the same frame\n", j, i);
        return std::nullopt;
      }
    }
    // The Mat refers to the host's buffer without copying, so the buffer must stay valid and
    // unchanged until calibration ends. It covers one byte per pixel with no padding between rows.
    // The images keep the host's camera order, unlike the points and deviations, which are
    // reordered.
    images[i] = cv::Mat(camera::kFrameHeight, camera::kFrameWidth, CV_8UC1, frame->vir_addr);
  }
  return images;
}

uint8_t* PictureBuffer(const Request& request) {
  using Picture = calibration::auto360::ResultPicture;
  // The debug picture is optional: a null or wrongly sized frame just means no picture and does
  // not fail the request.
  return HasPixels(request.debug, Picture::kWidth, Picture::kHeight) ? request.debug->vir_addr
                                                                     : nullptr;
}

// kHostPosition maps the calibration's camera number to the host's. The calibration's camera 0 is
// the left one, which the host counts last, so points[0] is filled from tPoint[3].
TargetPoints FromHost(const _QmCalibrationCorners& corners) {
  TargetPoints points;
  for (int camera = 0; camera < kCameraCount; ++camera) {
    std::transform(corners.tPoint[kHostPosition[camera]],
                   corners.tPoint[kHostPosition[camera]] + kTargetPoints, points[camera].begin(),
                   [](_QM_FLOAT_POINT point) { return cv::Point2f(point.x, point.y); });
  }
  return points;
}

// The inverse of FromHost: the same table is now applied to the destination, so points sent
// through both come back in their places.
_QmCalibrationCorners ToHost(const TargetPoints& points) {
  _QmCalibrationCorners corners;
  for (int camera = 0; camera < kCameraCount; ++camera) {
    std::transform(points[camera].begin(), points[camera].end(),
                   corners.tPoint[kHostPosition[camera]], [](cv::Point2f point) {
                     return _QM_FLOAT_POINT{point.x, point.y};
                   });
  }
  return corners;
}

// Starts from a full copy so that fields without a camera order pass through unchanged. The loop
// reads from report and not from errors, otherwise a deviation could be overwritten before it was
// moved.
_QmCalibrationErrorInfo ToHost(const _QmCalibrationErrorInfo& report) {
  _QmCalibrationErrorInfo errors = report;
  for (int camera = 0; camera < kCameraCount; ++camera) {
    errors.fDeviation[kHostPosition[camera]] = report.fDeviation[camera];
  }
  return errors;
}

// Every refusal comes before the calibration and returns -1 with the host's output arguments
// untouched. Once the calibration has run, the outputs are written whatever its result, so a host
// can look at the deviations of a failed attempt.
int Calibrate(const Request& request, const std::string& camera_text_path) {
  PrintRequest(request, camera_text_path);
  if (!HasFittingTargets(request.site)) {
    QM_PRINT("Camera external parameters not match\n");
    return -1;
  }
  const std::optional<HostImages> images = WrapFrames(request);
  if (!images) return -1;
  // The search places its own windows, yet a request without the host's is incomplete.
  if (request.automatic() ? request.rects == nullptr : request.corners == nullptr) return -1;

  // The automatic search starts from blank points and fills them in; the manual mode starts from
  // the corners the host marked.
  TargetPoints points = request.automatic() ? TargetPoints{} : FromHost(*request.corners);
  // Zeroed first, so that the deviation and error outputs are defined even where the calibration
  // returns before filling them.
  _QmCalibrationErrorInfo report{};
  const int result = calibration::QmFusionCalibrationProcess(
      request.block_path, camera_text_path, *images, request.site, points, request.mode, report,
      PictureBuffer(request));

  // Taken from the report while it is still in the calibration's camera order; a maximum does not
  // depend on that order.
  const float max_deviation = MaxDeviation(report);
  if (request.max_deviation != nullptr) *request.max_deviation = max_deviation;
  if (request.errors != nullptr) *request.errors = ToHost(report);
  QM_PRINT("before free pImageData\n");
  // Corners are an output only in automatic mode, and an optional one. In manual mode they are the
  // host's input and are left alone.
  if (request.automatic() && request.corners != nullptr) *request.corners = ToHost(points);
  return result;
}

}  // namespace
}  // namespace qm::pipeline

int QmImageFusionCalibration(const char* block_path, _HD_VIDEO_FRAME* const frames[4],
                             const _QmFisheyeCameraCalibration* site,
                             _QmCalibrationCorners* corners, int mode, float* max_deviation,
                             const _QmCalibrationSearchRects* rects,
                             _QmCalibrationErrorInfo* errors, _HD_VIDEO_FRAME* debug) {
  // site has to be checked here because it is copied into the request just below. The other
  // pointers are judged in Calibrate, since which ones are required depends on the mode.
  if (block_path == nullptr || site == nullptr) return -1;
  // Filled by position, so the order must follow the fields of Request.
  const qm::pipeline::Request request = {block_path,    frames, *site,  corners, mode,
                                         max_deviation, rects,  errors, debug};
  return qm::NoThrow(__func__, [&] {
    // The surround view supplies the path of the camera text. The inner Calibrate is the free
    // function above, found through the type of request although its namespace is not named here.
    return qm::pipeline::Layer::Instance().surround_view().Calibrate(
        block_path, [&](const std::string& text_path) { return Calibrate(request, text_path); });
  });
}
