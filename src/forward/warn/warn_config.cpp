/*
 * Keeps the forward warnings' configuration and the paths of two files behind one mutex, with the
 * sensitivity and load results in atomics beside it. `QmWarnInit` reads the INI at the stored
 * path, or falls back to built-in values, so the path has to be stored before it runs. The
 * lane-departure distance is also passed on to the lane-departure code whenever the configuration
 * is replaced. `QmLoadSettings` separately reads a binary settings file, derives the lateral
 * offset from it and hands the result on through `QmSetSettings`.
 */
#include "src/forward/warn/warn_config.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "adas/forward_warning.h"
#include "platform/files.h"
#include "src/common/forward_state.h"
#include "src/common/no_throw.h"
#include "src/common/numeric_cast.h"
#include "src/common/print.h"
#include "src/common/profile.h"
#include "src/common/text.h"
#include "src/common/vehicle_signals.h"
#include "src/forward/warn/lane_departure.h"

namespace qm::forward {
namespace {

using Config = _QM_WARN_PARA_INI;

constexpr char kSection[] = "warn";
constexpr size_t kPathSize = 256;
constexpr int32_t kPedestrianTimeMs = 2000;
constexpr float kBenchSpeedKmh = 60;
constexpr float kMaxDeceleration = 6;

// The atomics are read and written one at a time without the mutex, so they are not guaranteed to
// match the configuration held at the same moment.
struct ConfigState {
  std::mutex mutex;  // Guards the configuration and the paths.
  Config g_tWarnIni{};
  char g_szWarnConfPathName[kPathSize] = "";
  char g_szGSettingsPathName[kPathSize] = "";
  std::atomic<uint8_t> g_SensitivityFcwFlag{kFcwSteady};
  std::atomic<int> load_result{0};
  std::atomic<int> vanishing_point_status{1};
} state;

/// A value of the INI file. A missing key and a missing file have different defaults.
template <typename Value>
struct Key {
  const char* name;
  // A pointer to member lets one loop fill every field of the same type; a new setting needs only
  // a row in the table.
  Value Config::*field;
  // Kept as text because it goes through the same parser as a value from the file.
  const char* key_default;
  Value built_in;
};

constexpr Key<int32_t> kSwitches[] = {
    {"LdwOn", &Config::bLdwOn, "true", 1},
    {"FcwOn", &Config::bFcwOn, "true", 1},
    {"PcwOn", &Config::bPcwOn, "true", 1},
    {"HmwOn", &Config::bHmwOn, "true", 1},
    {"AEBOn", &Config::bAEBOn, "true", 1},
    {"DisableBrake", &Config::bDisableBrake, "false", 1},
    {"CrosssWalkOn", &Config::bCrosssWalkOn, "true", 1},
};

// The last two columns can differ: with no `CarVel` key in an existing file the speed is 0, with
// no file at all it is 60.
constexpr Key<float> kNumbers[] = {
    {"LdwVel", &Config::fLdwVel, "55", 55},
    {"FcwVel", &Config::fFcwVel, "0", 0},
    {"PcwVelHigh", &Config::fPcwVelHigh, "50", 50},
    {"PcwVelLow", &Config::fPcwVelLow, "7", 7},
    {"HmwVel", &Config::fHmwVel, "30", 30},
    {"AEBVel", &Config::fAEBVel, "15", 30},
    {"FcwDelat1", &Config::fFcwDelat1, "1.0", 1.4f},
    {"FcwDelat2", &Config::fFcwDelat2, "0.5", 0.5f},
    {"FcwDelat3", &Config::fFcwDelat3, "1.2", 0.5f},
    {"FcwDelat4", &Config::fFcwDelat4, "1.0", 1},
    {"PcwDelat1", &Config::fPcwDelat1, "1.0", 1},
    {"PcwDelat2", &Config::fPcwDelat2, "0.5", 0.5f},
    {"PcwDelat3", &Config::fPcwDelat3, "0.5", 0.5f},
    {"PcwDelat4", &Config::fPcwDelat4, "1.0", 1},
    {"CarVel", &Config::fCarVel, "0", kBenchSpeedKmh},
    {"MAXDecel", &Config::fMAXDecel, "6", kMaxDeceleration},
    {"SteelWheelAngle", &Config::fSteelWheelAngle, "361", 361},
};

// The times are set outright here, not derived from the `FcwDelat` values as in
// `LoadWarnConfigure`, so changing those in the table does not move them.
Config BuiltInConfig() {
  Config config{};
  for (const auto& key : kSwitches) config.*key.field = key.built_in;
  for (const auto& key : kNumbers) config.*key.field = key.built_in;
  config.nWarnStrategyType = 1;
  config.nHmwTime = 1200;
  config.nUFcwTime = 1500;
  config.nFcwHighTime = 2400;
  config.nPcwTime = kPedestrianTimeMs;
  config.nLdwDistance = -5;
  config.nFcwWarnSensitivity = kFcwSteady;
  return config;
}

Config LoadWarnConfigure(const CProfile& ini) {
  const auto text = [&ini](const char* key, const char* fallback) {
    return ini.GetText(kSection, key, fallback);
  };
  const auto number = [&text](const char* key, const char* fallback) {
    return MyStrToFloat(text(key, fallback).c_str());
  };
  // Zeroed first, so a field that no line below fills is 0.
  Config config{};
  for (const auto& key : kSwitches) {
    config.*key.field = TrueFalse2bool(text(key.name, key.key_default).c_str());
  }
  for (const auto& key : kNumbers) {
    config.*key.field = static_cast<float>(number(key.name, key.key_default));
  }
  config.nWarnStrategyType = ini.GetProperty(kSection, "WarnStrategyType", 1);
  // The file gives seconds and the field holds milliseconds: "1.0" becomes 1000.
  config.nHmwTime = SaturateCast(1000 * number("HmwTime", "1.0"));
  // Derived from fields that the loop over `kNumbers` has filled, so it must stay after that loop.
  // With the key defaults 1.0 and 0.5 the two times are 1000 and 500 ms.
  config.nUFcwTime = SaturateCast(1000 * config.fFcwDelat1);
  config.nFcwHighTime = SaturateCast(1000 * config.fFcwDelat2);
  config.nPcwTime = kPedestrianTimeMs;
  config.nLdwDistance = SaturateCast(number("LdwDistance", "-5.0"));
  config.nFcwWarnSensitivity = MyStrToInt(text("FcwWarnSensitivity", "0").c_str());

  QM_PRINT("g_tWarnIni.nLdwDistance=%d\n", config.nLdwDistance);
  QM_INFO("src/QmWarnApi", "WarnStrategyType %d LdwVel %.2f HmwTime %d \n",
          config.nWarnStrategyType, config.fLdwVel, config.nHmwTime);
  QM_PRINT("g_tWarnIni.fCarVel=%f\n", config.fCarVel);
  return config;
}

// Scales the whole-number distance by a hundredth: -5 is passed on as -0.05. Callers hold the
// mutex, so the position set last belongs to the configuration stored last; the mutex is not
// recursive, so nothing called from here may lock it again.
void ApplyTouchPosition(const Config& config) {
  qmLDW_with_set_pos(static_cast<float>(config.nLdwDistance / 100.0));
}

/// A path that is cut short would name another file, so one that does not fit is refused.
bool StorePath(const char* path, char (&stored)[kPathSize]) {
  // `strnlen` looks at no more than 256 characters. A path of 255 still leaves room for the
  // terminator, one of 256 is refused, and the path stored before then stays.
  if (path == nullptr || strnlen(path, kPathSize) >= kPathSize) return false;
  const std::lock_guard lock(state.mutex);
  CopyText(path, stored, kPathSize);
  return true;
}

// Returns a copy, so the lock is released before the slow file access starts.
std::string StoredPath(const char (&stored)[kPathSize]) {
  const std::lock_guard lock(state.mutex);
  return stored;
}

}  // namespace

int QmWarnInit() {
  CProfile ini;
  const bool has_file = ini.load(StoredPath(state.g_szWarnConfPathName).c_str()) >= 0;
  const Config config = has_file ? LoadWarnConfigure(ini) : BuiltInConfig();
  {
    // Taken only after the file has been read and parsed, so a frame asking for the configuration
    // does not wait for the disk.
    const std::lock_guard lock(state.mutex);
    state.g_tWarnIni = config;
    ApplyTouchPosition(config);
  }
  // Replaces any sensitivity set earlier through `QmSetFcwSensitivity`.
  QmSetFcwSensitivity(static_cast<uint8_t>(config.nFcwWarnSensitivity));
  return 0;
}

int QmWarnUnInit() { return 0; }

// Fields in neither list, such as `bAEBOn` and `nFcwWarnSensitivity`, keep their present values,
// and the active sensitivity is untouched.
int QmSetWarnConf(const Config* config) {
  constexpr int32_t Config::*kIntegers[] = {
      &Config::bLdwOn,        &Config::bFcwOn,       &Config::bHmwOn,    &Config::bPcwOn,
      &Config::bCrosssWalkOn, &Config::nLdwDistance, &Config::nUFcwTime, &Config::nFcwHighTime,
      &Config::nPcwTime,      &Config::nHmwTime};
  constexpr float Config::*kSpeeds[] = {&Config::fLdwVel, &Config::fFcwVel, &Config::fHmwVel,
                                        &Config::fPcwVelLow, &Config::fPcwVelHigh};
  if (config == nullptr) return -1;
  const std::lock_guard lock(state.mutex);
  Config& active = state.g_tWarnIni;
  for (const auto field : kIntegers) active.*field = config->*field;
  for (const auto field : kSpeeds) active.*field = config->*field;
  // These three are fixed whatever the caller passes.
  active.nWarnStrategyType = 1;
  active.fCarVel = kBenchSpeedKmh;
  active.fMAXDecel = kMaxDeceleration;
  ApplyTouchPosition(active);
  return 0;
}

int QmGetWarnConf(Config* config) {
  if (config == nullptr) return -1;
  const std::lock_guard lock(state.mutex);
  *config = state.g_tWarnIni;
  return 0;
}

uint8_t QmSetFcwSensitivity(uint8_t mode) { return state.g_SensitivityFcwFlag = mode; }
uint8_t QmGetFcwSensitivity() { return state.g_SensitivityFcwFlag; }

int QmSetGSettingsPathName(const char* path) {
  if (!StorePath(path, state.g_szGSettingsPathName)) return -1;
  QM_PRINT("g_szGSettingsPathName=%s\n", path);
  return 0;
}

int QmLoadSettings() {
  constexpr int kHighestVanishingRow = 145;
  constexpr int kLowestVanishingRow = 185;
  _QM_SETTINGS settings{};
  const auto bytes =
      zq::platform::ReadFile(StoredPath(state.g_szGSettingsPathName), sizeof(settings));
  if (!bytes) return -1;
  // `settings` is still all zeros here, so a partly read record is never passed on.
  if (bytes->size() < sizeof(settings)) {
    QmSetSettings(&settings);
    return state.load_result = -1;
  }

  std::memcpy(&settings, bytes->data(), sizeof(settings));
  const _QM_POINT vanishing = settings.ptVanishing;
  // Rows 145 and 185 themselves are accepted, 144 and 186 are not. The settings are applied either
  // way; only the status records it.
  if (vanishing.y < kHighestVanishingRow || vanishing.y > kLowestVanishingRow) {
    state.vanishing_point_status = 0;
  }
  QM_INFO("src/QmWarnApi", "Load Settings:Vanish Point X %d Y %d\n", vanishing.x, vanishing.y);
  // Summed in 64 bits so that two large values cannot overflow. With 800 on the left and 1000 on
  // the right the half width is 900 and the offset (900 - 800) * 0.001 = 0.1.
  const int64_t half_width_mm = (int64_t{settings.m_nCarLeft} + settings.m_nCarRight) / 2;
  settings.fXOffset =
      static_cast<float>(static_cast<double>(half_width_mm - settings.m_nCarLeft) * 0.001);
  QM_INFO("src/QmWarnApi",
          "g_Settings.m_nCarLeft %d g_Settings.m_nCarRight %d fXOffset %f nReferencePointFlag %d\n",
          settings.m_nCarLeft, settings.m_nCarRight, settings.fXOffset,
          settings.nReferencePointFlag);
  // Must follow the offset calculation, which overwrites whatever `fXOffset` the file held.
  QmSetSettings(&settings);
  return state.load_result = 0;
}

int QmGetLoadSettingResult() { return state.load_result; }
int GetVanishingPointStatus() { return state.vanishing_point_status; }

}  // namespace qm::forward

int QmSetWarnConfPathName(const char* path) {
  // Locking a mutex can throw, so the body runs inside `NoThrow`. The new path takes effect at the
  // next `QmWarnInit`.
  return qm::NoThrow(__func__, [path] {
    if (!qm::forward::StorePath(path, qm::forward::state.g_szWarnConfPathName)) return -1;
    QM_PRINT("g_szWarnConfPathName=%s\n", path);
    return 0;
  });
}
