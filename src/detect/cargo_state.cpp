/*
 * Turns the cargo network's class values into probabilities by softmax and stores each as the
 * score of its state's slot.
 */
#include "src/detect/cargo_state.h"

#include <algorithm>
#include <array>

#include "src/detect/detect_object.h"

namespace qm::detect {
namespace {

constexpr int32_t kCargoStates = 5;

}  // namespace

void CleanCargoDetectObject(DetectData& data) { ResetSlots(data.tOutInfo, kCargoStates, -1.0f); }

void GetCargoResult(const Tensor& layer, DetectData& data) {
  if (layer.empty()) return;
  // With three channels, slots 3 and 4 keep their earlier score, which is -1 after
  // `CleanCargoDetectObject`.
  const int32_t states = std::min(layer.channels, kCargoStates);
  std::array<float, kCargoStates> probabilities{};
  Softmax(layer.data, states, probabilities.data());
  for (int32_t i = 0; i < states; ++i) data.tOutInfo.mDetectArrObj[i].fWeight = probabilities[i];
}

}  // namespace qm::detect
