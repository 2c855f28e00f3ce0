/*
 * Decides whether a lens is covered by shrinking the picture, smoothing it with a median filter
 * and counting the pixels where the edge filter responds; too few mean covered.
 * `CheckCameraShield` leaves its finding in `m_fShieldScore`, and `Update` reads that score on the
 * frames between two looks as well. `Init` or `InitForDriver` must run first, and the choice
 * between them also settles how frames are shrunk and which edge limit applies.
 */
#include "src/detect/camera_cover.h"

#include "src/common/event_params.h"
#include "src/common/print.h"
#include "src/detect/image_filters.h"

namespace qm::detect {
namespace {

constexpr ImageSize kDriverCoverSize{96, 64};

// Leaves out the filters' blank border, and the lens's dark corners.
constexpr int32_t kMargin = 10;
constexpr uint8_t kNoiseLevel = 4;
constexpr int32_t kMinEdges = 300;

int32_t DriverMinEdges() {
  const float sensitivity = QmGetEventWarnParam().fAbnormalWarnScoreThreshold[CAMERA_SHIELD_TYPE];
  const bool valid = sensitivity > 0.0f && sensitivity <= 1.0f;
  // A higher setting lowers the limit: 0.75 gives 250 edges, and 1 gives 0, at which no picture
  // counts as covered. Values outside the range, and NaN, take 50.
  return valid ? static_cast<int32_t>((1.0f - sensitivity) * 1000.0f) : 50;
}

}  // namespace

bool CameraCover::Init(ImageSize main_size) {
  return m_stQuarterVFrame.Allocate({main_size.width / 4, main_size.height / 4}) &&
         AllocateCoverFrames({main_size.width / 8, main_size.height / 8});
}

bool CameraCover::InitForDriver() {
  // An unallocated quarter frame is what marks the driver camera in `is_driver_camera`, so one
  // left from `Init` has to go.
  m_stQuarterVFrame.Release();
  return AllocateCoverFrames(kDriverCoverSize);
}

bool CameraCover::AllocateCoverFrames(ImageSize size) {
  // The channel's time and its frame numbers start afresh with it.
  m_llShieldCheckMs.reset();
  m_nShieldFrameIndex = 0;
  m_fShieldScore = 0.0f;
  if (!m_stSmallVFrame.Allocate(size) || !m_stMedianVFrame.Allocate(size)) return false;
  m_pDstEdge.assign(static_cast<size_t>(size.width) * size.height, 0);
  return true;
}

void CameraCover::UnInit() {
  m_stQuarterVFrame.Release();
  QM_PRINT("before m_CameraShieldVideoProcess.QmReleaseFrameBlkInfo\n");
  m_stSmallVFrame.Release();
  m_stMedianVFrame.Release();
  QM_PRINT("after m_CameraShieldVideoProcess.QmReleaseFrameBlkInfo\n");
  QM_PRINT("before free(m_pDstEdge)\n");
  m_pDstEdge = std::vector<uint8_t>();
  QM_PRINT("after free(m_pDstEdge)\n");
}

int CameraCover::CheckCameraShield(const _HD_VIDEO_FRAME* frame, const DetectData* data) {
  if (frame == nullptr || data == nullptr || m_pDstEdge.empty()) return -1;
  // The first look comes one interval after the first frame, as every later one after the last.
  const int64_t now_ms = data->tOutInfo.llTimeStamp;
  if (!m_llShieldCheckMs) m_llShieldCheckMs = now_ms;
  if (now_ms - *m_llShieldCheckMs < kLookEveryMs) return -1;
  // Set before shrinking, so that a failed resize also waits a full interval; the earlier score
  // stands meanwhile.
  m_llShieldCheckMs = now_ms;
  if (!Shrink(*frame)) return -1;

  const bool covered = CountEdges() < (is_driver_camera() ? DriverMinEdges() : kMinEdges);
  m_fShieldScore = covered ? 1.0f : 0.0f;
  return covered ? 0 : -1;
}

void CameraCover::Update(const _HD_VIDEO_FRAME& frame, DetectData& data) {
  CheckCameraShield(&frame, &data);
  const uint32_t index = data.tOutInfo.nFrameIndex;
  // Not before the latest frame reported covered, told apart in the same way.
  const bool in_order = static_cast<int32_t>(index - m_nShieldFrameIndex) >= 0;
  // The difference behind `in_order` is taken modulo 2^32, so frame 2 after a covered frame
  // 4294967294 gives 4 and still counts as later.
  const bool covered = m_fShieldScore > 0.5f && in_order;
  if (covered) m_nShieldFrameIndex = index;
  data.nCameraShield = covered ? 1 : 0;
}

bool CameraCover::Shrink(const _HD_VIDEO_FRAME& frame) {
  if (is_driver_camera()) return m_stSmallVFrame.Resize(frame);
  return m_stQuarterVFrame.Resize(frame) && m_stSmallVFrame.Resize(*m_stQuarterVFrame);
}

int32_t CameraCover::CountEdges() {
  const auto [width, height] = m_stSmallVFrame.size();
  GetMedianFilter(m_stSmallVFrame.luma(), width, height, m_stMedianVFrame.luma());
  Daxfilter2D_dy(m_stMedianVFrame.luma(), width, height, m_pDstEdge.data());

  int32_t edges = 0;
  // At 96 x 64 this leaves 76 x 44, or 3344 pixels. A side of 20 or less leaves none to count, so
  // `Init` needs a main size of at least 168 each way.
  for (int32_t y = kMargin; y < height - kMargin; ++y) {
    for (int32_t x = kMargin; x < width - kMargin; ++x) {
      if (m_pDstEdge[y * width + x] > kNoiseLevel) ++edges;
    }
  }
  return edges;
}

}  // namespace qm::detect
