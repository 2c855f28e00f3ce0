#include "src/pipeline/face_features.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "src/common/device_config.h"
#include "src/common/numeric_cast.h"
#include "src/common/picture_size.h"
#include "src/common/print.h"
#include "src/common/video_process.h"

namespace qm::pipeline {
namespace {

using Detector = detect::QmObjectDetectProcess;

constexpr int kFaceClass = 1;
constexpr int32_t kNoFaceError = 2;

// The driver network's input, 3:2.
constexpr int kFrameWidth = 768;
constexpr int kFrameHeight = 512;

// More than any camera's photograph. A few kilobytes of JPEG can declare a picture of a gigabyte,
// whose decoding would take the memory of the process that the library runs in.
constexpr uint64_t kMostPicturePixels = uint64_t{8192} * 8192;

struct Registration {
  std::mutex g_MutexFaceFeature;  // Guards the members down to `last_request`.
  SharedDetector* detector = nullptr;
  zq::osal::zq_semaphore* wake_worker = nullptr;
  std::unique_ptr<DetectData> area;
  PoolFrame frame;
  uint64_t last_request = 0;

  // Requests are numbered, so that a late answer to one cannot pass for an answer to the next.
  std::atomic<uint64_t> open_request{0};
  std::atomic<uint64_t> acknowledged_request{0};
  zq::osal::zq_semaphore answered;
};

Registration g_registration;
Guarded<Callback<QmFaceFeatureFunc>> g_face_callback;

// Register mode lasts as long as one of these.
class RegisterMode {
 public:
  explicit RegisterMode(Registration& state) : state_(state) {
    state_.open_request = ++state_.last_request;
    state_.wake_worker->Post();
  }
  ~RegisterMode() {
    SetCapturePic(0);
    state_.open_request = 0;
  }
  RegisterMode(const RegisterMode&) = delete;
  RegisterMode& operator=(const RegisterMode&) = delete;

  [[nodiscard]] bool TakeDetectorFromWorker() {
    constexpr uint32_t kPatienceMs = 1000;
    while (state_.acknowledged_request != state_.open_request) {
      if (!state_.answered.Wait(kPatienceMs)) return false;
    }
    // Only now: it changes how head angles are measured, also for a frame still in the stages.
    SetCapturePic(1);
    return true;
  }

 private:
  Registration& state_;
};

// The centred 3:2 part of a picture that the network sees, at the picture's full height. It
// reaches beyond the sides of a narrow picture.
cv::Rect ViewOf(cv::Size picture) {
  const double width = 1.5 * picture.height;
  return {SaturateCast((picture.width - width) / 2), 0, SaturateCast(width), picture.height};
}

void FitIntoFrame(const cv::Mat& picture, cv::Mat luma) {
  const cv::Rect view = ViewOf(picture.size());
  const cv::Rect shown = view & cv::Rect({}, picture.size());
  const double scale = static_cast<double>(luma.cols) / view.width;
  const int width = std::clamp(cvRound(shown.width * scale), 1, luma.cols);
  const int left = std::min(cvRound((shown.x - view.x) * scale), luma.cols - width);
  luma = 0;
  cv::resize(picture(shown), luma.colRange(left, left + width), {width, luma.rows});
}

void WriteBoxInPicture(const _QM_ALGINPUTOBJECT& face, cv::Size picture, int32_t (&box)[4]) {
  const cv::Rect2d view = ViewOf(picture);
  box[0] = SaturateCast(view.width * face.fLeft / kFrameWidth + view.x);
  box[1] = SaturateCast(view.height * face.fTop / kFrameHeight);
  box[2] = SaturateCast(view.width * face.fRight / kFrameWidth + view.x);
  box[3] = std::min(SaturateCast(view.height * face.fBottom / kFrameHeight), picture.height - 1);
}

template <typename Predicate>
const _QM_ALGINPUTOBJECT* FirstDetection(const out_info& frame, Predicate matches) {
  const _QM_ALGINPUTOBJECT* const end = frame.tOutInfo.mDetectArrObj + frame.tOutInfo.nObjectNum;
  const _QM_ALGINPUTOBJECT* const found = std::find_if(frame.tOutInfo.mDetectArrObj, end, matches);
  return found == end ? nullptr : found;
}

int Analyse(const cv::Mat& picture, Registration& state, _FACE_FEATURE_INFO* out) {
  FitIntoFrame(picture, cv::Mat(kFrameHeight, kFrameWidth, CV_8UC1, state.frame.pixels()));
  state.area->tOutInfo = {};
  out->nErrorCode = state.detector->Run([&](Detector& detector) {
    detector.QmCleanFaceDetectImage();
    return detector.DetectFaceFeature(state.frame.get(), state.area.get(), out->fFaceFeature,
                                      &out->yaw, &out->pitch);
  });
  if (out->nErrorCode != 0) return -1;

  const auto is_face = [](const _QM_ALGINPUTOBJECT& seen) { return seen.nClass <= kFaceClass; };
  if (const _QM_ALGINPUTOBJECT* face = FirstDetection(*state.area, is_face)) {
    WriteBoxInPicture(*face, picture.size(), out->bbox);
    out->nFaceNum = 1;
  }
  return 0;
}

}  // namespace

void SetFaceFeatureCallback(Callback<QmFaceFeatureFunc> callback) { g_face_callback.Set(callback); }

int AlgOutPutFaceFeature(const out_info& frame, SharedDetector& detector) {
  const auto callback = g_face_callback.Get();
  if (callback.function == nullptr) return -1;

  _FACE_FEATURE_INFO info{};
  const auto is_face = [](const auto& seen) { return seen.nClass == kFaceClass && seen.fLeft > 0; };
  if (const _QM_ALGINPUTOBJECT* face = FirstDetection(frame, is_face)) {
    info.nFaceNum = 1;
    int32_t* out = info.bbox;
    for (const float edge : {face->fLeft, face->fTop, face->fRight, face->fBottom}) {
      *out++ = SaturateCast(edge * kWorkingToCamera);
    }
    detector.Run([&info](const Detector& driver) {
      driver.GetYawAndPitch(&info.yaw, &info.pitch);
      driver.GetFaceFeature(info.fFaceFeature);
    });
  } else {
    info.nErrorCode = kNoFaceError;
  }
  callback.function(&info, callback.user);
  return 0;
}

bool OpenFaceRegistration(SharedDetector* detector, zq::osal::zq_semaphore* wake) {
  Registration& state = g_registration;
  const std::lock_guard lock(state.g_MutexFaceFeature);
  state.area = std::make_unique<DetectData>();
  if (!state.frame.Allocate(kFrameWidth, kFrameHeight)) return false;
  QmVideoProcess::QmSetImageData(state.frame.get());
  state.detector = detector;
  state.wake_worker = wake;
  return true;
}

void CloseFaceRegistration() {
  Registration& state = g_registration;
  const std::lock_guard lock(state.g_MutexFaceFeature);
  state.detector = nullptr;
  state.area.reset();
  state.frame.Release();
}

bool IsFaceRegisterMode() { return g_registration.open_request != 0; }

void AcknowledgeFaceRegisterMode() {
  const uint64_t request = g_registration.open_request;
  if (request != 0 && g_registration.acknowledged_request.exchange(request) != request) {
    g_registration.answered.Post();
  }
}

int RegisterFace(const void* jpeg, int length, _FACE_FEATURE_INFO* out) {
  Registration& state = g_registration;
  const std::lock_guard lock(state.g_MutexFaceFeature);
  if (state.detector == nullptr) return -1;
  const std::optional<PictureSize> size =
      DeclaredPictureSize(static_cast<const uint8_t*>(jpeg), static_cast<size_t>(length));
  if (!size || uint64_t{size->width} * size->height > kMostPicturePixels) {
    QM_PRINT("picture of unknown kind or too large\n");
    return -1;
  }
  *out = {};

  const cv::Mat picture = cv::imdecode(cv::_InputArray(static_cast<const uint8_t*>(jpeg), length),
                                       cv::IMREAD_GRAYSCALE);
  if (picture.empty()) {
    QM_PRINT("pImage == NULL\n");
    return -1;
  }
  RegisterMode mode(state);
  return mode.TakeDetectorFromWorker() ? Analyse(picture, state, out) : -1;
}

}  // namespace qm::pipeline
