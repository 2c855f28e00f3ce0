#include "adas_svc/base/zq_tool.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>

#include "adas/host_records.h"
#include "adas_svc/base/byte_view.h"
#include "adas_svc/base/file_util.h"
#include "adas_svc/base/host_link.h"

namespace zq::rpc {
namespace {

/// How far up in the value the byte at `index` of `count` lies, in bits.
int ShiftOf(int index, int count, bool big_endian) {
  return 8 * (big_endian ? count - 1 - index : index);
}

uint8_t FromBcd(uint8_t digits) { return static_cast<uint8_t>((digits >> 4) * 10 + (digits & 15)); }

}  // namespace

// ---- Byte order ----

uint64_t ZqTool::GetU64(const uint8_t* bytes, int count, bool big_endian) {
  if (count > 8) return 0;
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value |= uint64_t{bytes[i]} << ShiftOf(i, count, big_endian);
  return value;
}

void ZqTool::SetU64(uint64_t value, uint8_t* bytes, int count, bool big_endian) {
  if (count > 8) return;
  for (int i = 0; i < count; ++i) {
    bytes[i] = static_cast<uint8_t>(value >> ShiftOf(i, count, big_endian));
  }
}

uint32_t ZqTool::GetDWord(const uint8_t* bytes, int count, bool big_endian) {
  return count <= 4 ? static_cast<uint32_t>(GetU64(bytes, count, big_endian)) : 0;
}

void ZqTool::SetDWord(uint32_t value, uint8_t* bytes, int count, bool big_endian) {
  if (count <= 4) SetU64(value, bytes, count, big_endian);
}

uint16_t ZqTool::GetWord(const uint8_t* bytes, bool big_endian) {
  return static_cast<uint16_t>(GetU64(bytes, 2, big_endian));
}

uint32_t ZqTool::GetDWord(const uint8_t* bytes, bool big_endian) {
  return GetDWord(bytes, 4, big_endian);
}

uint64_t ZqTool::GetU64(const uint8_t* bytes, bool big_endian) {
  return GetU64(bytes, 8, big_endian);
}

void ZqTool::SetWord(uint16_t value, uint8_t* bytes, bool big_endian) {
  SetU64(value, bytes, 2, big_endian);
}

void ZqTool::SetDWord(uint32_t value, uint8_t* bytes, bool big_endian) {
  SetU64(value, bytes, 4, big_endian);
}

void ZqTool::SetU64(uint64_t value, uint8_t* bytes, bool big_endian) {
  SetU64(value, bytes, 8, big_endian);
}

// ---- Date and time ----

x_tm_t ZqTool::Bcd6Tox_tm_t(const uint8_t* bcd) {
  x_tm_t time{};
  time.tm_year = static_cast<uint16_t>(2000 + FromBcd(bcd[0]));
  time.tm_mon = static_cast<uint8_t>(std::max(FromBcd(bcd[1]) - 1, 0));
  time.tm_mday = FromBcd(bcd[2]);
  time.tm_hour = FromBcd(bcd[3]);
  time.tm_min = FromBcd(bcd[4]);
  time.tm_sec = FromBcd(bcd[5]);
  return time;
}

uint32_t ZqTool::Bcd6ToUtc(const uint8_t* bcd) {
  x_tm_t time = Bcd6Tox_tm_t(bcd);
  return x_mktime(&time);
}

// ---- Text ----

std::string ZqTool::HexToString(const void* data, size_t length) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const uint8_t byte : ByteView(data, length)) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string ZqTool::Str_Take(const std::string& text, size_t pos, const std::string& begin,
                             const std::string& end) {
  size_t start = 0;
  if (!begin.empty()) {
    const size_t marker = text.find(begin, pos);
    if (marker == std::string::npos) return {};
    start = marker + begin.size();
  }
  const size_t stop = end.empty() ? text.size() : std::min(text.find(end, start), text.size());
  return text.substr(start, stop - start);
}

std::string ZqTool::Str_Take(const std::string& text, const std::string& begin,
                             const std::string& end) {
  return Str_Take(text, 0, begin, end);
}

void ZqTool::Str_Split(const std::string& text, const std::string& delimiter,
                       std::vector<std::string>& pieces) {
  if (delimiter.empty()) {
    pieces = {text};
    return;
  }
  pieces.clear();
  for (size_t start = 0; start < text.size();) {
    const size_t stop = std::min(text.find(delimiter, start), text.size());
    pieces.push_back(text.substr(start, stop - start));
    start = stop + delimiter.size();
  }
}

std::string ZqTool::Str_Format(const char* format, ...) {
  if (format == nullptr) return {};
  char text[4096];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return length > 0 ? text : "";
}

std::string ZqTool::U32_To_Str(uint32_t value) { return std::to_string(value); }

std::string ZqTool::I32_To_Str(int32_t value) { return std::to_string(value); }

// Both parse in 64 bits and then saturate, so that every target reads a text alike.

uint32_t ZqTool::Str_To_U32(const std::string& text) {
  const bool hex = text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0;
  const int64_t value = std::strtoll(text.c_str(), nullptr, hex ? 16 : 10);
  return std::abs(std::max(value, -INT64_MAX)) > UINT32_MAX ? UINT32_MAX
                                                            : static_cast<uint32_t>(value);
}

int32_t ZqTool::Str_To_I32(const std::string& text) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(std::strtoll(text.c_str(), nullptr, 10), INT32_MIN, INT32_MAX));
}

std::string ZqTool::Path_GetPath(const std::string& path) {
  size_t separator = path.rfind('\\');
  if (separator == std::string::npos) separator = path.rfind('/');
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

void ZqTool::MDK_DumpMemoryEx(const void* data, size_t length, const char* title) {
  constexpr size_t kBytesPerLine = 64;
  std::printf("%s @%p Len %zu:\n", title != nullptr ? title : "", data, length);
  const ByteView bytes(data, length);
  for (size_t offset = 0; offset < bytes.size; offset += kBytesPerLine) {
    for (const uint8_t byte : bytes.Sub(offset, kBytesPerLine)) std::printf("%02X ", byte);
    std::putchar('\n');
  }
}

// ---- Positions ----

uint32_t ZqTool::CGeo_AbsEx(uint32_t value, uint8_t /*hemisphere*/) {
  return static_cast<int32_t>(value) < 0 ? 0U - value : value;
}

double ZqTool::CGeo_GetWG4LatiEx(uint32_t value, uint8_t hemisphere) {
  return CGeo_AbsEx(value, hemisphere) / 1e6;
}

double ZqTool::CGeo_GetWG4LoniEx(uint32_t value, uint8_t hemisphere) {
  return CGeo_GetWG4LatiEx(value, hemisphere);
}

// ---- Files ----

std::FILE* ZqTool::File_Open(const std::string& path, const char* mode) {
  return OpenFile(path, mode).release();
}

int ZqTool::File_Close(std::FILE* file) { return std::fclose(file); }

size_t ZqTool::File_Read(void* buffer, size_t size, size_t count, std::FILE* file) {
  return std::fread(buffer, size, count, file);
}

size_t ZqTool::File_Write(const void* data, size_t size, size_t count, std::FILE* file) {
  return std::fwrite(data, size, count, file);
}

int ZqTool::File_Seek(std::FILE* file, int64_t offset, int whence) {
  return fseeko(file, offset, whence);
}

int64_t ZqTool::File_Tell(std::FILE* file) { return ftello(file); }

uint32_t ZqTool::File_Size(const std::string& path) {
  return static_cast<uint32_t>(GetFileSize(path));
}

bool ZqTool::File_Exist(const std::string& path) { return IsFileExisted(path, false); }

// ---- To the host ----

int ZqTool::SendCommonInfoToMa(uint8_t type, uint16_t length, const void* data) {
  constexpr uint8_t kRecordVersion = 1;
  const CVemla_CommonInfoHead head{kRecordVersion, type, {}};
  const ByteView head_bytes = BytesOf(head);
  const ByteView body(data, length);
  auto record = std::make_shared<std::vector<uint8_t>>(head_bytes.size + body.size);
  std::copy(body.begin(), body.end(),
            std::copy(head_bytes.begin(), head_bytes.end(), record->begin()));
  return zx_server_send_capi_common_ind(ASI_CAPI_COMMON_INFO_IND, std::move(record));
}

}  // namespace zq::rpc
