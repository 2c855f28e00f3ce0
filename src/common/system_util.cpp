// Files, the calendar clock and the board's sensors.

#include <chrono>
#include <climits>
#include <ctime>
#include <exception>
#include <string>

#include "adas/layer_device.h"
#include "platform/device.h"
#include "platform/files.h"
#include "src/common/numeric_cast.h"
#include "src/common/print.h"
#include "src/common/text.h"

namespace {

constexpr int kBaseYear = 1900;

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsValid(const _QMTimeDate& time) {
  constexpr int kLastYearOf32BitTime = 2037;
  const int year = kBaseYear + time.year;
  return year <= kLastYearOf32BitTime && time.month >= 1 && time.month <= 12 && time.day >= 1 &&
         time.day <= DaysInMonth(year, time.month) && time.hour <= 23 && time.minute <= 59 &&
         time.second <= 59;
}

double ReadHwmonNode(const std::string& name) {
  constexpr size_t kMaxBytes = 20;
  const auto bytes = zq::platform::ReadFile("/sys/bus/iio/devices/iio:device0/" + name, kMaxBytes);
  if (!bytes) {
    QM_ERR("src/QmCommon", "read error\n");
    return 0;
  }
  return qm::MyStrToFloat(std::string(bytes->begin(), bytes->end()).c_str());
}

double RoundedProduct(const char* raw_node, const char* scale_node) {
  return qm::SaturateCast(ReadHwmonNode(raw_node) * ReadHwmonNode(scale_node) + 0.5);
}

}  // namespace

int QmSaveFile(const char* path, const void* data, int length) try {
  if (path == nullptr || length < 0 || (data == nullptr && length > 0)) return 1;
  QM_INFO("src/QmCommon", "begin save file %s len %d!\n", path, length);
  if (!zq::platform::ReplaceFile(path, data, static_cast<size_t>(length))) {
    QM_ERR("src/QmCommon", "create file %s error!\n", path);
    return 1;
  }
  return 0;
} catch (const std::exception&) {
  return 1;
}

int QmGetFileSize(const char* path) try {
  if (path == nullptr) return -1;
  const std::optional<uint64_t> size = zq::platform::FileSize(path);
  return size && *size <= INT_MAX ? static_cast<int>(*size) : -1;
} catch (const std::exception&) {
  return -1;
}

uint64_t QmGetSystemTimeus() {
  using std::chrono::microseconds;
  const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<microseconds>(since_1970).count());
}

double QmGetSystemfTimeMs() { return static_cast<double>(QmGetSystemTimeus()) / 1000; }

int QmGetTimeDate(_QMTimeDate* out) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (out == nullptr || localtime_r(&now, &local) == nullptr) return -1;
  const auto byte = [](int value) { return static_cast<uint8_t>(value); };
  *out = {byte(local.tm_year), byte(local.tm_mon + 1), byte(local.tm_mday), byte(local.tm_wday),
          byte(local.tm_hour), byte(local.tm_min),     byte(local.tm_sec)};
  QM_INFO("src/QmCommon", "get time:%d-%d-%d %d:%d:%d\n", kBaseYear + out->year, out->month,
          out->day, out->hour, out->minute, out->second);
  return 0;
}

int QmSetTimeDate(const _QMTimeDate* time) {
  if (time == nullptr) return -1;
  QM_INFO("src/QmCommon", "set time %d-%d-%d %d:%d:%d\n", kBaseYear + time->year, time->month,
          time->day, time->hour, time->minute, time->second);
  if (!IsValid(*time)) return -1;

  std::tm local{};
  local.tm_year = time->year;
  local.tm_mon = time->month - 1;
  local.tm_mday = time->day;
  local.tm_hour = time->hour;
  local.tm_min = time->minute;
  local.tm_sec = time->second;
  if (!zq::platform::SetSystemTime(std::mktime(&local))) {
    QM_ERR("src/QmCommon", "set kernel time error!\n");
    return -1;
  }
  return 0;
}

int QmGetDeviceTempVccInfo(_QMDeviceState* out) try {
  using qm::SaturateCast;
  if (out == nullptr) return -1;
  const double millidegrees =
      (ReadHwmonNode("in_temp0_ps_temp_offset") + ReadHwmonNode("in_temp0_ps_temp_raw")) *
      ReadHwmonNode("in_temp0_ps_temp_scale");
  out->nTemperature = SaturateCast(millidegrees / 1000 + 0.5);
  out->nVccPll =
      SaturateCast(RoundedProduct("in_voltage0_vcc_pspll0_raw", "in_voltage0_vcc_pspll0_scale"));
  out->nVccCore =
      SaturateCast(RoundedProduct("in_voltage2_vccint_raw", "in_voltage2_vccint_scale"));
  out->nVccInput =
      SaturateCast(RoundedProduct("in_voltage8_vccpsintfp_raw", "in_voltage8_vpvn_scale") * 16);
  return 0;
} catch (const std::exception&) {
  return -1;
}

void QmSetRebootFlag() {
  QM_INFO("src/QmCommon", "%s:%d SetRebootFlag,will to reboot!\n", __func__, __LINE__);
}

int QmDevReboot() {
  QM_INFO("src/QmCommon", "stop watchdog to reboot\n");
  QM_INFO("src/QmCommon", "%s:%d stop watchdog to reboot!\n", __func__, __LINE__);
  return 0;
}

int QmCommonUnInit() { return 0; }
int QmLoadDeviceInitConfbyCurrentFile(_DeviceInit* /*unused*/) { return 0; }
int QmSetDeviceInitInfoOnlySys(const _DeviceInit* /*unused*/) { return 0; }
int QmSetDeviceInitInfoOnlyFile(const _DeviceInit* /*unused*/) { return 0; }
int QmCanInit() { return 0; }
int QmCanUnInit() { return 0; }
int QmSendCanData() { return 0; }
int QmRecvCanData() { return 0; }
void QmPrintVersion() {}
void WriteDdrVal() {}
void SetVideoEncoderReg() {}
void SetVideoDecoderReg() {}
void SetN4Reg() {}
