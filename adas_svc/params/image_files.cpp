/*
 * Keeps the host's parameter image on disk and hands it back when it is needed. Saving a good
 * image first reads the present copy and replaces it only if the bytes differ, while a bad image
 * goes to a file of its own without a comparison. Loading reads the good copy again, cuts it to
 * the length its header claims and returns it only after the layout and CRC checks. The reader and
 * the writer are shared, and the saving functions report failures through the log alone.
 */
#include "adas_svc/params/image_files.h"

#include <algorithm>
#include <string>

#include "adas_svc/base/file_util.h"
#include "adas_svc/params/eeprom_codec.h"
#include "adas_svc/params/param_store.h"
#include "platform/files.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// The two messages are used as format strings, so their placeholders must match the arguments in
// WriteCopy: a path for open_error; two unsigned numbers and a path for write_error.
struct DiskCopy {
  const char* name;
  const char* open_error;
  const char* write_error;
};

constexpr DiskCopy kGoodCopy = {
    "/EepV3_Data.bin", "PInit: EepV3: EepV3_Data.bin open err (File=%s)",
    "PInit: EepV3: EepV3_Data.bin write err (NeedLen=%u,WriteLen=%u,File=%s)"};
constexpr DiskCopy kBadCopy = {
    "/EepV3_Data_err.bin", "PInit: EepV3: EepV3_Data_err.bin open err (File=%s)",
    "PInit: EepV3: EepV3_Data_err.bin write err (NeedLen=%u,WriteLen=%u,File=%s)"};
// Used for the log and the choice of message only; a copy of another length is not refused for
// that.
constexpr unsigned kImageSize = sizeof(Cvemla_EepromDataV3);

std::string PathOf(const DiskCopy& copy) { return zq_svc_param_mgr::GetConfigPathRw() + copy.name; }

std::vector<uint8_t> ReadGoodCopy() {
  const std::string path = PathOf(kGoodCopy);
  const int size = GetFileSize(path);
  // An unreadable file becomes an empty vector. A length that differs from the file's size is
  // logged, and the bytes are returned all the same for the callers to judge.
  auto bytes = platform::ReadFile(path).value_or(std::vector<uint8_t>());
  if (bytes.size() != static_cast<size_t>(size)) {
    ZQ_LOG_ERROR("PInit: EepV3: param file open OK, but read err (NeedLen=%d,ReadLen=%u,File=%s)",
                 size, static_cast<unsigned>(bytes.size()), path.c_str());
  }
  return bytes;
}

bool WriteCopy(const DiskCopy& copy, ByteView image) {
  const std::string path = PathOf(copy);
  if (platform::ReplaceFile(path, image.data, image.size)) return true;
  // The failed replacement does not tell its cause, so the message is chosen by whether the
  // directory exists.
  if (IsDir(zq_svc_param_mgr::GetConfigPathRw())) {
    ZQ_LOG_ERROR(copy.write_error, static_cast<unsigned>(image.size), 0U, path.c_str());
  } else {
    ZQ_LOG_ERROR(copy.open_error, path.c_str());
  }
  return false;
}

// The CRC as recorded in the header, not one computed from the bytes.
uint32_t StoredCrc(ByteView image) {
  return ReadRecord<Cvemla_EepromDataV3>(image).header.payload_crc;
}

}  // namespace

void SaveGoodImage(ByteView image) {
  const std::vector<uint8_t> copy = ReadGoodCopy();
  // An unchanged image costs no write.
  if (std::equal(copy.begin(), copy.end(), image.begin(), image.end())) return;

  const std::string path = PathOf(kGoodCopy);
  const auto copy_size = static_cast<unsigned>(copy.size());
  const auto image_size = static_cast<unsigned>(image.size);
  if (copy_size == kImageSize) {
    ZQ_LOG_INFO(
        "PInit: EepV3: Crc diff, save to file "
        "(EepCrc=%u,FileCrc=%u,sizeof(Cvemla_EepromDataV3)=%u,BufLen=%u,File=%s)",
        StoredCrc(image), StoredCrc({copy.data(), copy.size()}), kImageSize, image_size,
        path.c_str());
    WriteCopy(kGoodCopy, image);
    return;
  }
  if (copy.empty()) {
    ZQ_LOG_INFO("PInit: EepV3: EepV3_Data.bin no exist, now create");
  } else {
    ZQ_LOG_INFO(
        "PInit: EepV3: EepV3_Data.bin len diff, create again "
        "(FileLen=%u,sizeof(Cvemla_EepromDataV3)=%u)",
        copy_size, kImageSize);
  }
  if (WriteCopy(kGoodCopy, image)) {
    ZQ_LOG_INFO("PInit: EepV3: EepV3_Data.bin create and write OK (Len=%u,File=%s)", image_size,
                path.c_str());
  }
}

void SaveBadImage(ByteView image) { WriteCopy(kBadCopy, image); }

std::vector<uint8_t> LoadGoodImage() {
  const std::vector<uint8_t> copy = ReadGoodCopy();
  // The copy is the host's image as it came, of whatever layout, so it passes the same checks.
  // Its CRC is checked too: a whole copy (kImageSize bytes) whose payload is damaged leaves the
  // factory values in force (ASI_NOTIFY_FACTORY_VALUES) rather than being decoded, as
  // parameters read from damaged bytes could be anything, and the factory values are what the
  // host is then told.
  const ByteView image = EepV3_Extent({copy.data(), copy.size()});
  const std::string path = PathOf(kGoodCopy);
  // The layout is tested first, so the CRC check runs only on an image recognised as V3.
  if (Eep_IsV3(image) && EepV3_IsChkOK(image)) {
    ZQ_LOG_INFO("PInit: EepV3: use file data feedback mem param (File=%s)", path.c_str());
    // The view points into the local vector, so the caller gets bytes of its own.
    return {image.begin(), image.end()};
  }
  ZQ_LOG_ERROR(
      "PInit: EepV3: file err, no recover, ractory reset "
      "(FileLen=%u,sizeof(Cvemla_EepromDataV3)=%u,File=%s)",
      static_cast<unsigned>(copy.size()), kImageSize, path.c_str());
  return {};
}

}  // namespace zq::rpc
