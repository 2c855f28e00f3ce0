/*
 * Builds the bird view from four camera frames: it draws them into an internal frame, pastes the
 * vehicle's picture over the middle and scales the result to the caller's output. `LoadBlock`
 * reads the calibration block and `Prepare` derives from it the sizes, the frames and the scaled
 * vehicle picture, which are kept until the block or the resolution type changes. `Compose` calls
 * `Prepare` each time, so a new type or an earlier failure is dealt with there.
 */
#include "src/pipeline/surround_view.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "src/common/print.h"
#include "src/common/text.h"
#include "src/surround/bird_view.h"
#include "src/surround/nv12_remap.h"

namespace qm::pipeline {
namespace {

// The vehicle's picture as its file holds it, in NV12.
constexpr uint32_t kCarPictureWidth = 128;
constexpr uint32_t kCarPictureHeight = 256;

// NV12 has a full luma plane and a chroma plane half as large: 128 x 256 takes 32768 + 16384 =
// 49152 bytes.
size_t Bytes(const PoolFrame& frame) { return frame.get()->width * frame.get()->height * 3 / 2; }

void FillGrey(const PoolFrame& frame) {
  std::memset(frame.pixels(), surround::kGrey, Bytes(frame));
}

// The frame pointer itself must not be null; only its pixel address is tested.
bool IsCameraFrame(const _HD_VIDEO_FRAME* frame) {
  return frame->vir_addr != nullptr && frame->width == camera::kFrameWidth &&
         frame->height == camera::kFrameHeight;
}

void PrintCarRect(const _QM_RECT& car) {
  QM_PRINT("g_rtCarLogo.x=%d,g_rtCarLogo.y=%d,g_rtCarLogo.width=%d,g_rtCarLogo.height=%d\n", car.x,
           car.y, car.width, car.height);
}

// Multiples of 16 for the scaler, at an even position for the chroma. It may overhang the view.
_QM_RECT PlaceCar(int view_width, int view_height) {
  _QM_RECT car{};
  surround::GetCarLogoRect(&car.x, &car.y, &car.width, &car.height);
  PrintCarRect(car);
  // Rounds up: 100 becomes 112, and 112 stays.
  car.width = (car.width + 15) & ~15;
  car.height = (car.height + 15) & ~15;
  // Centres the rectangle, so only the size from `GetCarLogoRect` is used, and moves an odd
  // position up by one. A view 810 wide and a car 112 wide give 405 - 56 = 349, hence 350. A view
  // 100 high and a car 256 high give -78, which `PasteCar` clips.
  car.x = (view_width / 2 - car.width / 2 + 1) & ~1;
  car.y = (view_height / 2 - car.height / 2 + 1) & ~1;
  PrintCarRect(car);
  return car;
}

}  // namespace

void SurroundView::Start(const _ObjectEventDetectConfig& config) {
  const MutexLock lock(mutex_);
  // Both paths are copied because later calls need them without the configuration. They are set
  // before `LoadBlock`, which may already read the vehicle's picture.
  camera_text_path_ = FieldText(config.szPathName[QM_PATH_CAMERA_INTRINSICS]);
  car_picture_path_ = FieldText(config.szPathName[QM_PATH_CAR_IMAGE]);
  LoadBlock(std::string(FieldText(config.szPathName[QM_PATH_SURROUND_BLOCK])));
}

void SurroundView::End() {
  const MutexLock lock(mutex_);
  // Without a block `Compose` fails until a start or a calibration loads one.
  block_.reset();
  prepared_type_.reset();
  surround::qmBirdViewUnInit();
  g_stImageFusionFrame.Release();
  g_stImageCarSecondFrame.Release();
}

int SurroundView::SetResolutionType(int type) {
  // An unknown type falls back to 0 and is not reported as an error.
  if (type < 0 || type >= surround::kResolutionTypes) type = 0;
  QM_PRINT("[QmSetImageFusionResolutionType]nResolutionType=%d\n", type);
  const MutexLock lock(mutex_);
  // Nothing is rebuilt here; `Prepare` notices that the type differs from the prepared one.
  return surround::qmSetBirdViewResolutionType(type);
}

int SurroundView::Compose(const _HD_VIDEO_FRAME* const frames[4], _HD_VIDEO_FRAME* out) {
  const MutexLock lock(mutex_);
  // Must come before `Prepare`, which dereferences the block.
  if (!block_) {
    QM_PRINT("g_pLutTable == NULL\n");
    return -1;
  }
  // The frames are checked first, so an unsuitable one does not set off a rebuild.
  if (!std::all_of(frames, frames + 4, IsCameraFrame) || !Prepare()) return -1;

  // Wipes the previous composition, the pasted vehicle included.
  FillGrey(g_stImageFusionFrame);
  // The bands are ordered front, rear, left, right, while the frames come as front, right, rear,
  // left; hence the indices 0, 2, 3, 1.
  const surround::BandFrames by_band = {frames[0]->vir_addr, frames[2]->vir_addr,
                                        frames[3]->vir_addr, frames[1]->vir_addr};
  surround::ComposeBirdView(*prepared_type_, g_stImageFusionFrame.pixels(), by_band,
                            camera::kFrameWidth, camera::kFrameHeight);
  PasteCar();

  // Only a value of 0 is replaced, so the first output size stays even when later outputs differ.
  if (geometry_.g_nFusionOutWidth == 0)
    geometry_.g_nFusionOutWidth = static_cast<int32_t>(out->width);
  if (geometry_.g_nFusionOutHeight == 0)
    geometry_.g_nFusionOutHeight = static_cast<int32_t>(out->height);
  return QmVideoProcess::QmResizeImage(g_stImageFusionFrame.get(), out);
}

int SurroundView::Calibrate(const std::string& block_path,
                            const std::function<int(const std::string&)>& calibrate) {
  const MutexLock lock(mutex_);
  if (camera_text_path_.empty()) {
    QM_PRINT("strlen(g_szCameraIntrinsicPathName) <= 0\n");
    return -1;
  }
  const int result = calibrate(camera_text_path_);
  // A failed calibration leaves the current view in use. After a successful one the old block is
  // dropped even if the new file turns out to be unusable.
  if (result == 0) LoadBlock(block_path);
  return result;
}

BirdViewGeometry SurroundView::geometry() const {
  const MutexLock lock(mutex_);
  return geometry_;
}

void SurroundView::LoadBlock(const std::string& path) {
  // Cleared first, so each early return below leaves no block rather than an outdated one.
  block_.reset();
  prepared_type_.reset();
  camera::t_bv_init_params block;
  const auto bytes = zq::platform::ReadFile(path, sizeof block);
  // The bytes are copied straight over the structure, so the file must have exactly its size.
  if (!bytes || bytes->size() != sizeof block) return;
  std::memcpy(&block, bytes->data(), sizeof block);
  if (!camera::HasUsableGeometry(block)) return;
  block_ = block;
  // The result is not needed: on failure the block stays and `prepared_type_` is empty, so the
  // next composition tries again.
  Prepare();
}

// Does nothing while the block and the type are the ones last prepared for.
bool SurroundView::Prepare() {
  const int type = surround::qmGetBirdViewResolutionType();
  if (prepared_type_ == type) return true;
  // Stays empty until every step has succeeded; after a failure halfway, the next call starts
  // over.
  prepared_type_.reset();

  int width = 0, height = 0;
  if (surround::qmBirdViewInit(*block_, &width, &height) < 0) return false;
  QM_PRINT("fusionOutWidth=%d,fusionoutHeight=%d\n", width, height);
  geometry_.width = width;
  geometry_.height = height;
  geometry_.car = PlaceCar(width, height);
  // `PrepareCarPicture` reads the rectangle placed just above.
  if (!g_stImageFusionFrame.Allocate(width, height) || !PrepareCarPicture()) return false;
  prepared_type_ = type;
  return true;
}

// What the file lacks stays grey.
bool SurroundView::PrepareCarPicture() {
  const _QM_RECT& car = geometry_.car;
  g_stImageCarSecondFrame.Release();
  // An empty rectangle is not an error: the frame stays released and `PasteCar` does nothing.
  if (car.width == 0 || car.height == 0) return true;

  PoolFrame picture;
  if (!picture.Allocate(kCarPictureWidth, kCarPictureHeight)) return false;
  FillGrey(picture);
  QM_PRINT("szCarPathName=%s\n", car_picture_path_.c_str());
  if (const auto bytes = zq::platform::ReadFile(car_picture_path_, Bytes(picture))) {
    std::copy(bytes->begin(), bytes->end(), picture.pixels());
  }
  // Scaled once here, so that each composition only has to copy it.
  return g_stImageCarSecondFrame.Allocate(car.width, car.height) &&
         QmVideoProcess::QmResizeImage(picture.get(), g_stImageCarSecondFrame.get()) == 0;
}

void SurroundView::PasteCar() {
  if (!g_stImageCarSecondFrame.allocated()) return;
  const cv::Rect car(geometry_.car.x, geometry_.car.y, geometry_.car.width, geometry_.car.height);
  // Cuts off what overhangs the view. With the car at y -78, 256 high, in a view 100 high, rows 0
  // to 99 of the view are visible; subtracting the car's corner makes them rows 78 to 177 of its
  // picture.
  const cv::Rect visible = car & cv::Rect(0, 0, geometry_.width, geometry_.height);
  const surround::Nv12Planes from = surround::WrapNv12(g_stImageCarSecondFrame.pixels(), car.width,
                                                       car.height)(visible - car.tl());
  const surround::Nv12Planes to =
      surround::WrapNv12(g_stImageFusionFrame.pixels(), geometry_.width, geometry_.height)(visible);
  from.luma.copyTo(to.luma);
  from.chroma.copyTo(to.chroma);
}

}  // namespace qm::pipeline
