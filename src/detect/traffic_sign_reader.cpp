/*
 * Takes each detection of class 10, runs the sign network on its cut-out and accepts it only when
 * the best class lies in 111 to 126 with a score of at least 75. An accepted sign gets an entry in
 * the block and a new class through ConvertTsrType; the others keep theirs. A sign that fails at
 * one step is skipped and the loop goes on.
 */
#include "src/detect/traffic_sign_reader.h"

#include <algorithm>
#include <array>

#include "src/common/numeric_cast.h"
#include "src/common/print.h"
#include "src/common/tsr_codes.h"

namespace qm::detect {
namespace {

constexpr int32_t kSignClass = 10;
constexpr int32_t kClassifierClasses = 241;
constexpr int16_t kFirstSpeedLimit = 111;
constexpr int16_t kLastSpeedLimit = 126;
constexpr int16_t kMinScorePercent = 75;

// One detection yields at most one entry, so TsrRecognize indexes tEntry without a bounds check;
// this relies on the results holding no more than kMaxDetections.
static_assert(sizeof TsrBlock::tEntry / sizeof(TsrEntry) >= kMaxDetections);

/// Writes the most probable class; the later one on a tie.
void GetTsrResult(const Tensor& layer, TsrEntry& entry) {
  // The cap keeps Softmax within the array.
  const int32_t classes = std::min(layer.channels, kClassifierClasses);
  std::array<float, kClassifierClasses> probabilities{};
  Softmax(layer.data, classes, probabilities.data());
  int32_t best = 0;
  for (int32_t i = 1; i < classes; ++i) {
    if (probabilities[i] >= probabilities[best]) best = i;
  }
  entry.nClass = static_cast<int16_t>(best);
  entry.nScore = SaturateCast<int16_t>(probabilities[best] * 100.0f);
}

bool IsSureSpeedLimit(const TsrEntry& entry) {
  return entry.nClass >= kFirstSpeedLimit && entry.nClass <= kLastSpeedLimit &&
         entry.nScore >= kMinScorePercent;
}

}  // namespace

int TrafficSignReader::TsrRecognize(const _HD_VIDEO_FRAME* frame,
                                    PostDetectionSegmentResults* results, DetectData* data) {
  if (frame == nullptr || results == nullptr || data == nullptr) return -1;
  TsrBlock& block = data->tTsr;
  block.nFrameIndex = data->tOutInfo.nFrameIndex;
  block.nCount = 0;
  for (Detection& sign : *results) {
    if (sign.class_number != kSignClass) continue;
    const Tensor layer = Classify(*frame, sign);
    if (layer.empty()) continue;

    // Filled in place before it is judged: nCount rises only for an accepted sign, so the next
    // candidate overwrites a rejected one.
    TsrEntry& entry = block.tEntry[block.nCount];
    GetTsrResult(layer, entry);
    if (!IsSureSpeedLimit(entry)) continue;
    ++block.nCount;
    QM_PRINT("==sFirstSliVeloType=%d,sFirstSliScore=%f\n", entry.nClass, entry.nScore / 100.0);
    sign.class_number = ConvertTsrType(entry.nClass);
  }
  return 0;
}

Tensor TrafficSignReader::Classify(const _HD_VIDEO_FRAME& frame, const Detection& sign) {
  const _QM_RECT box{SaturateCast(sign.left), SaturateCast(sign.top), SaturateCast(sign.width()),
                     SaturateCast(sign.height())};
  if (!m_stTsrVFrame.allocated() ||
      QmVideoProcess::QmCopyImageAndResizeTsr(&frame, m_stTsrVFrame.get(), box) != 0) {
    return {};
  }
  return m_Inference.m_TsrDetect.RunForFirstLayer(*m_stTsrVFrame);
}

}  // namespace qm::detect
