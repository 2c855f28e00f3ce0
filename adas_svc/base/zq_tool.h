#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "adas_svc/base/calendar.h"

struct tagAsiCVemla_BSDDEMARCATE;

namespace zq::rpc {

/// Stateless helpers of the whole service, usable from any thread.
class ZqTool {
 public:
  // Byte order. The forms with a count move that many low bytes, and do nothing (or give 0) when
  // the count does not fit the type.
  static uint16_t GetWord(const uint8_t* bytes, bool big_endian);
  static uint32_t GetDWord(const uint8_t* bytes, bool big_endian);
  static uint32_t GetDWord(const uint8_t* bytes, int count, bool big_endian);
  static uint64_t GetU64(const uint8_t* bytes, bool big_endian);
  static uint64_t GetU64(const uint8_t* bytes, int count, bool big_endian);
  static void SetWord(uint16_t value, uint8_t* bytes, bool big_endian);
  static void SetDWord(uint32_t value, uint8_t* bytes, bool big_endian);
  static void SetDWord(uint32_t value, uint8_t* bytes, int count, bool big_endian);
  static void SetU64(uint64_t value, uint8_t* bytes, bool big_endian);
  static void SetU64(uint64_t value, uint8_t* bytes, int count, bool big_endian);

  // The host's date and time: six BCD bytes, YY MM DD hh mm ss.
  /// Seconds since 2000-01-01; 0 for a date outside the calendar.
  static uint32_t Bcd6ToUtc(const uint8_t* bcd);
  /// The weekday is left 0.
  static x_tm_t Bcd6Tox_tm_t(const uint8_t* bcd);

  // Text.
  /// Two upper-case digits per byte, without separators.
  static std::string HexToString(const void* data, size_t length);
  /// The text between `begin`, searched from `pos`, and the next `end`. An empty `begin` stands for
  /// the start of the text, an empty or missing `end` for its end. Empty when `begin` is missing.
  static std::string Str_Take(const std::string& text, size_t pos, const std::string& begin,
                              const std::string& end);
  static std::string Str_Take(const std::string& text, const std::string& begin,
                              const std::string& end);
  /// Keeps empty pieces, except one after the last delimiter.
  static void Str_Split(const std::string& text, const std::string& delimiter,
                        std::vector<std::string>& pieces);
  /// At most 4095 characters.
  static std::string Str_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static std::string U32_To_Str(uint32_t value);
  static std::string I32_To_Str(int32_t value);
  /// Hexadecimal after "0x" or "0X", otherwise decimal. Text without digits gives 0.
  static uint32_t Str_To_U32(const std::string& text);
  static int32_t Str_To_I32(const std::string& text);
  /// The directory part of a path; empty when it has none.
  static std::string Path_GetPath(const std::string& path);
  /// Prints a hex dump to standard output.
  static void MDK_DumpMemoryEx(const void* data, size_t length, const char* title);

  // Positions, given in millionths of a degree. The hemisphere does not change the result.
  static uint32_t CGeo_AbsEx(uint32_t value, uint8_t hemisphere);
  static double CGeo_GetWG4LatiEx(uint32_t value, uint8_t hemisphere);
  static double CGeo_GetWG4LoniEx(uint32_t value, uint8_t hemisphere);

  // The C library's file calls, on paths of the device.
  static std::FILE* File_Open(const std::string& path, const char* mode);
  static int File_Close(std::FILE* file);
  static size_t File_Read(void* buffer, size_t size, size_t count, std::FILE* file);
  static size_t File_Write(const void* data, size_t size, size_t count, std::FILE* file);
  static int File_Seek(std::FILE* file, int64_t offset, int whence);
  static int64_t File_Tell(std::FILE* file);
  /// 0 when the file cannot be examined.
  static uint32_t File_Size(const std::string& path);
  static bool File_Exist(const std::string& path);

  // Whether a blind-spot demarcation makes geometric sense for one camera layout, in a 1280 x 720
  // image. The verdict is logged; null is invalid.
  static bool IsValidPentagonBsdParam(const tagAsiCVemla_BSDDEMARCATE* demarcation);
  static bool IsValidRightBackBsdParam(const tagAsiCVemla_BSDDEMARCATE* demarcation);
  static bool IsValidRightForntBsdParam(const tagAsiCVemla_BSDDEMARCATE* demarcation);
  static bool IsValidFishEyeBsdParam(const tagAsiCVemla_BSDDEMARCATE* demarcation);

  /// Sends an information record to the host's main application; negative without a host channel.
  static int SendCommonInfoToMa(uint8_t type, uint16_t length, const void* data);
};

}  // namespace zq::rpc
