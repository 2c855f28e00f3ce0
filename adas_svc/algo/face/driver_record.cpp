#include "adas_svc/algo/face/driver_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>

#include "adas_svc/base/file_util.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr char kLengthFile[] = "/driver_len.bin";
constexpr char kPictureFile[] = "/driver_pre.jpg";
constexpr char kFeatureFile[] = "/driver_fea.bin";

/// Accepts an optional minus sign and digits with at most one point.
std::optional<float> ParseFeatureValue(std::string_view line) {
  if (line.empty() || line.front() == '.' ||
      line.find_first_not_of("-.0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  float value = 0.0f;
  const char* const end = line.data() + line.size();
  const auto [stop, error] = std::from_chars(line.data(), end, value, std::chars_format::fixed);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

/// The picture's length, when the length file and the picture agree on one; else 0.
uint32_t ReadPictureLength(const std::string& directory) {
  const std::string path = directory + kLengthFile;
  std::ifstream file(platform::DevicePath(path));
  if (!file) {
    ZQ_LOG_ERROR("FCH:Open len %s failed", path.c_str());
    return 0;
  }
  std::string line;
  if (!std::getline(file, line)) {
    ZQ_LOG_ERROR("FCH:Read len failed");
    return 0;
  }
  uint32_t length = 0;
  std::from_chars(line.data(), line.data() + line.size(), length);
  const auto actual = static_cast<uint32_t>(GetFileSize(directory + kPictureFile));
  if (actual != length) {
    ZQ_LOG_ERROR("FCH:Photo len read %u!=%u", actual, length);
    return 0;
  }
  if (length == 0) ZQ_LOG_ERROR("FCH:Photo len=0");
  return length;
}

bool ReadFeatures(const std::string& path, DriverRecord& record) {
  std::ifstream file(platform::DevicePath(path));
  if (!file) {
    ZQ_LOG_ERROR("FCH:Open fea %s failed", path.c_str());
    return false;
  }
  std::string line;
  for (size_t feature = 0; feature < record.features.size(); ++feature) {
    for (size_t index = 0; index < ASI_FACE_FEATURE_LENGTH; ++index) {
      if (!std::getline(file, line)) {
        ZQ_LOG_ERROR("FCH:Read fea_%d_%d failed", static_cast<int>(feature),
                     static_cast<int>(index));
        return false;
      }
      const std::optional<float> value = ParseFeatureValue(line);
      if (!value) {
        ZQ_LOG_ERROR("FCH:Read fea_%d_%d wrong:%s", static_cast<int>(feature),
                     static_cast<int>(index), line.c_str());
        return false;
      }
      record.features[feature][index] = *value;
    }
  }
  return true;
}

bool ReadPicture(const std::string& path, uint32_t length, DriverRecord& record) {
  record.picture.resize(length);
  const int result = ReadFile(path, record.picture.data(), static_cast<int>(length));
  if (result < 0) {
    ZQ_LOG_ERROR("FCH:Open photo failed");
  } else if (result == 0) {
    ZQ_LOG_ERROR("FCH:Read photo failed");
  } else {
    ZQ_LOG_DETAIL("FCH:Read photo %s %d bytes", path.c_str(), static_cast<int>(length));
  }
  return result > 0;
}

std::string FeaturesAsText(const DriverRecord& record) {
  std::string text;
  for (const FaceFeature& feature : record.features) {
    for (const float value : feature) text += FormatFeatureValue(value) + '\n';
  }
  return text;
}

template <typename Bytes>
bool WritePart(const char* kind, const std::string& path, const Bytes& bytes,
               const CaptureProgress& progress) {
  if (platform::ReplaceFile(path, bytes.data(), bytes.size())) return true;
  ZQ_LOG_ERROR("FCH:Fail%d_%u to create %s %s", progress.attempt, progress.ticks_left, kind,
               path.c_str());
  return false;
}

}  // namespace

std::optional<DriverRecord> ReadFacePic(const std::string& directory) {
  const uint32_t length = ReadPictureLength(directory);
  DriverRecord record;
  if (length == 0 || !ReadFeatures(directory + kFeatureFile, record) ||
      !ReadPicture(directory + kPictureFile, length, record)) {
    return std::nullopt;
  }
  return record;
}

bool WriteDriverRecord(const std::string& directory, const DriverRecord& record,
                       const CaptureProgress& progress) {
  const std::string length_path = directory + kLengthFile;
  platform::RemovePath(length_path);
  if (IsFileExisted(length_path, true)) {
    ZQ_LOG_ERROR("FCH:Fail%d_%u to clear len %s", progress.attempt, progress.ticks_left,
                 length_path.c_str());
    return false;
  }
  if (record.picture.empty()) {
    ZQ_LOG_ERROR("FCH:Bad%d_%u change size=0", progress.attempt, progress.ticks_left);
    return false;
  }
  return WritePart("change", directory + kPictureFile, record.picture, progress) &&
         WritePart("fea", directory + kFeatureFile, FeaturesAsText(record), progress) &&
         WritePart("len", length_path, std::to_string(record.picture.size()) + '\n', progress);
}

std::string FormatFeatureValue(float value) {
  constexpr int kSignificantDigits = 6;
  if (!std::isnormal(value)) return "0";
  const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(double{value}))));
  const int decimals = std::max(0, kSignificantDigits - 1 - magnitude);
  char text[64];  // A float has at most 39 digits before the point, or here 43 after it.
  const auto written =
      std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, decimals);
  return {text, written.ptr};
}

}  // namespace zq::rpc
