#include "adas_svc/channel/face_picture.h"

#include <algorithm>
#include <string_view>

#include "adas_svc/base/file_util.h"
#include "adas_svc/channel/capi_reply.h"
#include "adas_svc/channel/wire_bytes.h"
#include "adas_svc/params/param_store.h"
#include "platform/files.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr uint8_t kPicturelessProperty = 2;
constexpr PictureLimits kNormalLimits{true, 102'400, 204'800, 102'400};
constexpr PictureLimits kPicturelessLimits{false, 10'485'760, 20'480, 10'240};

constexpr std::string_view kImageSignatures[] = {"\xFF\xD8\xFF", "\x89PNG", "BM"};

bool FitsLimit(uint64_t size, uint32_t largest_bytes) {
  if (size <= largest_bytes) return true;
  ZQ_LOG_ERROR("Faceid: image file size to big : %u > %u",
               static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX)), largest_bytes);
  return false;
}

std::vector<uint8_t> ReadPictureFile(const std::string& path, uint32_t largest_bytes) {
  const std::optional<uint64_t> size = platform::FileSize(path);
  if (!size || !FitsLimit(*size, largest_bytes)) return {};
  // One byte more than the limit, so that a file that has grown since is refused and not cut.
  return platform::ReadFile(path, size_t{largest_bytes} + 1).value_or(std::vector<uint8_t>());
}

}  // namespace

PictureLimits CurrentPictureLimits() {
  const uint8_t properties = LockedParams()->GetAdapterAsiAlgoInitParam()->Fid.uPro;
  return (properties & kPicturelessProperty) != 0 ? kPicturelessLimits : kNormalLimits;
}

std::optional<DriverRequest> DriverRequest::Parse(ByteView payload, uint32_t largest_bytes) {
  if (payload.size < sizeof(fid_IMGSDATA)) return std::nullopt;
  DriverRequest request;
  request.m_head = ReadRecord<fid_IMGSDATA>(payload);
  const auto& sizes = request.m_head.imgDataSizes;
  ByteView rest = payload.Sub(sizeof(fid_IMGSDATA));

  if (!rest.empty() && rest.data[0] == '/') {
    if (sizes[0] > rest.size) return std::nullopt;
    request.m_path = TextOf(rest.Sub(0, sizes[0]));
    request.m_filePicture = ReadPictureFile(request.m_path, largest_bytes);
    return request;
  }

  for (size_t i = 0; i < request.picture_count(); ++i) {
    if (sizes[i] > rest.size) return std::nullopt;
    request.m_inlinePictures[i] = rest.Sub(0, sizes[i]);
    rest = rest.Sub(sizes[i]);
  }
  return request;
}

void DriverRequest::LogPictures(const char* path_format) const {
  if (!m_path.empty()) {
    ZQ_LOG_DETAIL(path_format, m_path.c_str(), static_cast<int>(m_filePicture.size()));
    return;
  }
  uint32_t total = 0;
  for (int i = 0; i < int{ASI_FACE_SLOT_COUNT}; ++i) {
    ZQ_LOG_DETAIL("Faceid: Driver imageSizes[%d] : %d ", i, m_head.imgDataSizes[i]);
    total += m_head.imgDataSizes[i];
  }
  ZQ_LOG_DETAIL("Faceid: Driver pkgData: %p , length: %d  ",
                static_cast<const void*>(picture(0).data), total);
}

std::string DriverRequest::name() const { return TextOf(BytesOf(m_head.driver.uDriverName)); }

ByteView DriverRequest::info() const {
  return BytesOf(m_head.driver.uDriverInfo).Sub(0, m_head.driver.uInfoLen);
}

size_t DriverRequest::picture_count() const {
  return std::min<size_t>(m_head.imgNum, ASI_FACE_SLOT_COUNT);
}

ByteView DriverRequest::picture(size_t index) const {
  return index == 0 && !m_filePicture.empty() ? ViewOf(m_filePicture) : m_inlinePictures[index];
}

int PreparePicture(ByteView picture, const PictureLimits& limits, const std::string& directory,
                   uint32_t needed_bytes, SlotContent& content) {
  if (!is_image_file(picture, limits.largest_bytes)) {
    ZQ_LOG_INFO("Faceid: Is not image file ");
    return kResultNoRecord;
  }
  if (!Check_Space(directory, needed_bytes)) {
    ZQ_LOG_INFO("Faceid: Is not enough space");
    return kResultNoSpace;
  }
  if (zq_svc_param_mgr::ExtractFeatureFromImage(picture.data, static_cast<uint32_t>(picture.size),
                                                content.feature.data(),
                                                ASI_FACE_FEATURE_LENGTH) == 0) {
    return kResultNotEnrolled;
  }
  content.picture = limits.keep_picture ? picture : ByteView();
  return kResultOk;
}

bool is_image_file(ByteView data, uint32_t largest_bytes) {
  if (!FitsLimit(data.size, largest_bytes)) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(data.data), data.size);
  return std::any_of(
      std::begin(kImageSignatures), std::end(kImageSignatures),
      [&](std::string_view start) { return bytes.substr(0, start.size()) == start; });
}

bool is_file_existed(const std::string& path) { return IsFileExisted(path, /*need_content=*/true); }

bool Check_Space(const std::string& directory, uint64_t bytes) {
  const std::optional<uint64_t> free_bytes = platform::FreeSpace(directory);
  if (!free_bytes) ZQ_LOG_INFO("%s not exist", directory.c_str());
  return free_bytes && *free_bytes >= bytes;
}

bool Save_File(const std::string& device_path, ByteView picture) {
  return platform::ReplaceFile(device_path, picture.data, picture.size);
}

}  // namespace zq::rpc
