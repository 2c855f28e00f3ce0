// The store's directories, the unpacked models and the working copies of the calibration files.
// No shell is involved: the log only names each step by the command that would repeat it by hand.

#include <algorithm>

#include "adas/settings.h"
#include "adas_svc/base/file_util.h"
#include "adas_svc/base/zq_tool.h"
#include "adas_svc/params/eeprom_codec.h"
#include "adas_svc/params/param_store.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

using Store = zq_svc_param_mgr;

constexpr char kCalibJson[] = "/qmcalib.json";
constexpr char kTrackFile[] = "/adas_track.bin";
constexpr char kLutFile[] = "/imagefusion_calibration.bin";

constexpr char kLooseModels[] = "/appset/qmconfig/qmmodel";

std::string ModelArchive() { return Store::GetConfigPath() + "/qmmodel.tgz"; }
std::string RunTrackFile() { return Store::GetRunConfigPath() + kTrackFile; }

void LogStep(const std::string& command) { ZQ_LOG_DETAIL("SvcMgr: cmd %s ", command.c_str()); }

bool MakeRunCopy(const char* name) {
  const std::string source = Store::GetConfigPath() + name;
  const std::string target = Store::GetRunConfigPath() + name;
  LogStep(ZqTool::Str_Format("cp -rf %s %s", source.c_str(), target.c_str()));
  return platform::CopyFile(source, target);
}

bool UnpackModels() {
  const std::string archive = ModelArchive();
  LogStep(ZqTool::Str_Format("tar -zxvf %s -C /var/run", archive.c_str()));
  const int status =
      platform::RunProgram({"tar", "-zxvf", archive, "-C", platform::DevicePath("/var/run")});
  if (status != 0) ZQ_LOG_ERROR("SvcMgr: exit status %d of tar", status);
  return status == 0;
}

bool CopyLooseModels() {
  LogStep("cp /appset/qmconfig/qmmodel /var/run -rf");
  // Without a source no folder may appear: it would pass for unpacked models.
  return IsDir(kLooseModels) && CopyFolder(kLooseModels, Store::GetConfigPathVar());
}

/// The forward camera starts only with settings that a camera can have, while without a working
/// copy it waits for the calibration that the start runs from the host's installation. So settings
/// that the forward camera would refuse, such as those an older calibration wrote for a camera
/// above 3 m, leave no working copy, rather than keep every function from starting.
bool MakeTrackRunCopy() {
  if (!MakeRunCopy(kTrackFile)) return false;
  const std::string copy = RunTrackFile();
  TrackBlock track{};
  const int length = std::min(GetFileSize(copy), static_cast<int>(sizeof track));
  if (length < static_cast<int>(sizeof(_QM_SETTINGS)) || ReadFile(copy, track, length) != 1 ||
      IsValidTrack(track)) {
    return true;
  }
  ZQ_LOG_ERROR("SvcMgr: %s holds no settings of a forward camera, it is calibrated anew",
               copy.c_str());
  platform::RemovePath(copy);
  return false;
}

int LoggedResult(bool done) {
  const int result = done ? 0 : -1;
  ZQ_LOG_DETAIL("SvcMgr: ret %d", result);
  return result;
}

}  // namespace

std::string zq_svc_param_mgr::GetConfigPath() { return platform::DevicePath("/appset/qmconfig"); }

std::string zq_svc_param_mgr::GetConfigPathRw() {
  return platform::DevicePath("/appset/qmconfig/data");
}

std::string zq_svc_param_mgr::GetConfigPathVar() {
  return platform::DevicePath("/var/run/qmmodel");
}

std::string zq_svc_param_mgr::GetRunConfigPath() { return platform::DevicePath("/tmp"); }

int zq_svc_param_mgr::SetupEnv(bool restore_default) {
  const std::lock_guard lock(gAllParamLock);
  ZQ_LOG_DETAIL("SvcMgr: bRestoreDefault %d ", restore_default);
  if (!mSetupDone) {
    SetupKeld_KT4();
    platform::SyncFileSystems();
    InitAsiParam();
    mSetupDone = true;
  }
  ZQ_LOG_DETAIL("SvcMgr: SetupEnv done mSetupDone: %d", mSetupDone);
  return 1;
}

void zq_svc_param_mgr::SetupKeld_KT4() {
  MakeRunCopy(kCalibJson);
  bool copied = MakeTrackRunCopy();
  platform::SyncFileSystems();
  if (!IsFileExisted(GetRunConfigPath() + kCalibJson, true)) {
    copied = MakeRunCopy(kCalibJson);
    platform::SyncFileSystems();
  }
  LoggedResult(copied);
}

int zq_svc_param_mgr::SetupModel_Kt4() {
  return LoggedResult(IsFileExisted(ModelArchive(), true) ? UnpackModels() : CopyLooseModels());
}

int zq_svc_param_mgr::SetupModel_Zq() {
  if (!IsFileExisted(ModelArchive(), true) && !IsFileExisted(kLooseModels, false)) return -1;
  if (IsFileExisted(GetConfigPathVar(), false)) return 0;
  return SetupModel_Kt4();
}

bool zq_svc_param_mgr::GetConfigFullname(const std::string& name, std::string& full_path,
                                         std::vector<std::string>& stray_copies) {
  const std::string stray = GetConfigPath() + name;
  if (IsFileExisted(stray, false)) stray_copies.push_back(stray);
  full_path = GetConfigPathVar() + name;
  return IsFileExisted(full_path, true);
}

int zq_svc_param_mgr::GetAdasCalibFileSize() { return GetFileSize(RunTrackFile()); }

int zq_svc_param_mgr::LoadAdasCalibFile(uint8_t* buffer, int length) {
  return ReadFile(RunTrackFile(), buffer, length) == 1 ? 1 : 0;
}

int zq_svc_param_mgr::SaveAdasCalibFile(const uint8_t* data, int length) {
  if (data == nullptr || length <= 0) {
    ZQ_LOG_ERROR("SvcMgr: nullptr");
    return 0;
  }
  const std::string path = RunTrackFile();
  if (!platform::ReplaceFile(path, data, static_cast<size_t>(length))) {
    ZQ_LOG_ERROR("SvcMgr:Save AdasCalib %s failed", path.c_str());
    return 0;
  }
  ZQ_LOG_DETAIL("SvcMgr:Save AdasCalib %s OK", path.c_str());
  return 1;
}

int zq_svc_param_mgr::BackupAdasCalibinfo() {
  ZQ_LOG_DETAIL("SvcMgr: use eeprom v2,do nothing ");
  return 1;
}

int zq_svc_param_mgr::CheckLutTable() {
  constexpr int kCopyAttempts = 2;
  const std::string factory = GetConfigPath() + kLutFile;
  const std::string working = GetConfigPathRw() + kLutFile;
  const int size = GetFileSize(factory);
  if (size == 0) {
    ZQ_LOG_DETAIL("AlgoMng:rawSize=0");
    return -1;
  }
  if (GetLutTableSize() != 0) return -1;

  ZQ_LOG_DETAIL("Will copy raw lut");
  bool copied = false;
  for (int attempt = 0; attempt < kCopyAttempts && !copied; ++attempt) {
    // All or nothing: the next start would take a short copy for a finished one.
    copied = platform::CopyFile(factory, working) && GetLutTableSize() == size;
    if (!copied) ZQ_LOG_ERROR("AlgoMng: Copy lut table size error");
  }
  platform::SyncFileSystems();
  return copied ? 0 : -1;
}

int zq_svc_param_mgr::GetLutTableSize() { return GetFileSize(GetConfigPathRw() + kLutFile); }

int zq_svc_param_mgr::UpdateLutCheckFile(int& size) {
  size = GetLutTableSize();
  return 0;
}

}  // namespace zq::rpc
