// Turns the pictures of a request into what a database slot holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adas_svc/base/byte_view.h"
#include "adas_svc/channel/face_wire.h"

namespace zq::rpc {

struct PictureLimits {
  bool keep_picture;  ///< False in the picture-less mode, which stores only the features.
  uint32_t largest_bytes;
  uint32_t free_bytes_to_add;
  uint32_t free_bytes_to_update;
};

/// The limits of the mode that the host chose at initialisation.
PictureLimits CurrentPictureLimits();

/// A request to add or update a driver. It refers to the payload, which must outlive it.
class DriverRequest {
 public:
  /// Nothing when the pictures pass the end of the payload. A picture file that is missing, no
  /// regular file or above `largest_bytes` gives an empty picture.
  static std::optional<DriverRequest> Parse(ByteView payload, uint32_t largest_bytes);

  [[nodiscard]] uint32_t id() const { return m_head.driver.uDriverId; }
  [[nodiscard]] uint32_t offered_count() const { return m_head.imgNum; }
  [[nodiscard]] std::string name() const;
  [[nodiscard]] ByteView info() const;
  [[nodiscard]] size_t picture_count() const;  ///< At most five.
  [[nodiscard]] ByteView picture(size_t index) const;

  /// `path_format` takes the path and the length of a picture that was given as a file.
  void LogPictures(const char* path_format) const;

 private:
  fid_IMGSDATA m_head{};
  std::array<ByteView, ASI_FACE_SLOT_COUNT> m_inlinePictures;
  std::string m_path;  ///< Empty when the pictures are in the payload.
  std::vector<uint8_t> m_filePicture;
};

struct SlotContent {
  ByteView picture;  ///< Empty in the picture-less mode.
  std::array<float, ASI_FACE_FEATURE_LENGTH> feature{};
};

/// Checks a picture and the free space of `directory`, then extracts the face feature.
/// Returns a `ResultCode`, and leaves the log of a failed extraction to the caller. Runs a network:
/// call it without the database's lock.
int PreparePicture(ByteView picture, const PictureLimits& limits, const std::string& directory,
                   uint32_t needed_bytes, SlotContent& content);

/// Whether the bytes begin like a JPEG, PNG or BMP file and are at most `largest_bytes`.
bool is_image_file(ByteView data, uint32_t largest_bytes);

/// An empty file counts as absent.
bool is_file_existed(const std::string& path);

/// Whether the file system of `directory` has that many bytes free.
bool Check_Space(const std::string& directory, uint64_t bytes);

/// Writes a picture for the host at a path of the device. True when all of it was written.
bool Save_File(const std::string& device_path, ByteView picture);

}  // namespace zq::rpc
