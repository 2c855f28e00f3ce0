#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "adas/layer_types.h"
#include "src/detect/image_view.h"
#include "src/detect/inference.h"

namespace qm::detect {

struct NetworkUse {
  QmObjectDetectBase Inference::*network;
  const char* name;  ///< For messages.
};

/// A constant list of networks, in loading order.
class NetworkList {
 public:
  template <size_t N>
  constexpr NetworkList(const NetworkUse (&uses)[N]) : begin_(uses), end_(uses + N) {}

  [[nodiscard]] const NetworkUse* begin() const { return begin_; }
  [[nodiscard]] const NetworkUse* end() const { return end_; }

 private:
  const NetworkUse* begin_;
  const NetworkUse* end_;
};

/// What each `DecoderSlot` is configured for, if anything.
using DecoderIds = std::array<std::optional<_CAMERA_ID>, kDecoderSlots>;

/// What a detector of one channel type runs, and what its frames show.
struct ChannelProfile {
  _DATA_CHANNEL_TYPE_ type;
  NetworkList networks;
  DecoderIds decoders;
  ImageSize main_size;                  ///< Input of the main network.
  _QM_RECT (*region)();                 ///< The camera pixels that this input shows.
  std::optional<uint8_t> camera_pos{};  ///< The code that the type's objects carry.

  [[nodiscard]] ImageView view() const { return {main_size, region()}; }
};

/// Null for an unknown type.
const ChannelProfile* FindChannelProfile(_DATA_CHANNEL_TYPE_ type);

}  // namespace qm::detect
