// The current driver as kept on disk, so that a change of driver is noticed across restarts.
// Three files in the writable data directory hold it: the picture, the features as text, and the
// picture's length. The length is removed first and written last, so it marks a complete record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adas_svc/base/face_records.h"

namespace zq::rpc {

using FaceFeature = std::array<float, ASI_FACE_FEATURE_LENGTH>;

struct DriverRecord {
  static constexpr size_t kFeatureCount = 10;

  std::array<FaceFeature, kFeatureCount> features{};
  std::vector<uint8_t> picture;  ///< JPEG.
};

/// How far a changed-face capture has come; its log lines all carry this.
struct CaptureProgress {
  int attempt = 0;
  uint32_t ticks_left = 0;
};

/// Loads the record from `directory`; nothing when its files are missing or do not agree.
std::optional<DriverRecord> ReadFacePic(const std::string& directory);

/// Replaces the record in `directory`. False when it could not be written in full.
[[nodiscard]] bool WriteDriverRecord(const std::string& directory, const DriverRecord& record,
                                     const CaptureProgress& progress);

/// A feature value as the record holds it: six significant digits, never an exponent.
std::string FormatFeatureValue(float value);

}  // namespace zq::rpc
