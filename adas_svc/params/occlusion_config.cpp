/*
 * Stores the occlusion detector's settings as a text file and loads them into the global
 * variables. ConfigOccParam picks one of two fixed sets, writes the text and then its length, and
 * syncs the file systems. It leaves the globals alone, so ReadOccIni has to run afterwards for
 * them to follow. ReadOccIni compares the text with the recorded length and takes the values line
 * by line, in the order in which WriteSettings put them.
 */
#include "adas_svc/params/occlusion_config.h"

#include <locale>
#include <sstream>
#include <string>

#include "adas_svc/base/zq_tool.h"
#include "adas_svc/params/param_store.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"

int32_t g_SigmaGT = 0;
int32_t g_SustainC = 0;
float g_MaxR = 0;
float g_ZoomR = 0;

namespace zq::rpc {
namespace {

constexpr char kConfigFile[] = "/usr_data/cover.ini";
// Holds the other file's length, so that a half-written one is noticed.
constexpr char kLengthFile[] = "/usr_data/cover.ini.len";

// The block count and the blur value go through the file and the log but have no global variable.
struct OccSettings {
  int sigma;
  int block_count;
  int frame_count;
  int blur;
  float white_ratio;
  float zoom_ratio;
};

OccSettings SettingsOf(int sensitivity) {
  constexpr OccSettings kHigh = {30, 10, 0, 150, 0.5F, 0.5F};
  constexpr OccSettings kNormal = {20, 12, 0, 155, 0.515F, 0.5F};
  // Any sensitivity other than kOccHigh gets the normal set, so 251 gives a sigma of 30 and 250 or
  // an unknown number gives 20.
  return sensitivity == kOccHigh ? kHigh : kNormal;
}

bool WriteSettings(const OccSettings& settings) {
  std::ostringstream lines;
  // The classic locale keeps the decimal point a point, whatever the global locale is. ReadValue
  // relies on this.
  lines.imbue(std::locale::classic());
  // The reader ignores the labels and goes by line order and the first blank, so a label must not
  // contain one.
  lines << "sigma_threash: " << settings.sigma << '\n'
        << "block_count: " << settings.block_count << '\n'
        << "frame_count: " << settings.frame_count << '\n'
        << "blur_threash: " << settings.blur << '\n'
        << "white_ratio: " << settings.white_ratio << '\n'
        << "zoom_ratio: " << settings.zoom_ratio << '\n';
  const std::string text = lines.str();
  // The text goes first. If the step after it fails, the old length no longer fits a changed set:
  // the normal text is two characters longer than the high one, 0.515 against 0.5.
  if (!platform::ReplaceFile(kConfigFile, text)) return false;
  if (!platform::ReplaceFile(kLengthFile, std::to_string(text.size()) + '\n')) {
    ZQ_LOG_ERROR("Zqocc:Fail to create len %s", kLengthFile);
    return false;
  }
  return true;
}

/// 0 when it is not known.
uint32_t RecordedLength() {
  const auto text = platform::ReadTextFile(kLengthFile);
  if (!text) {
    ZQ_LOG_ERROR("Zqocc:Open len %s failed", kLengthFile);
    return 0;
  }
  if (text->empty()) ZQ_LOG_ERROR("Zqocc:Read len failed");
  return static_cast<uint32_t>(ZqTool::Str_To_I32(*text));
}

/// Takes the number behind the next line's first blank. False, and `value` stays, without one.
template <typename Number>
bool ReadValue(std::istream& lines, Number& value) {
  std::string line;
  if (!std::getline(lines, line)) return false;
  const size_t blank = line.find(' ');
  if (blank == std::string::npos) return false;
  std::istringstream number(line.substr(blank));
  number.imbue(std::locale::classic());
  // Extraction leaves the number untouched when nothing follows the blank, so it is cleared
  // beforehand.
  value = 0;
  number >> value;
  return true;
}

/// True when the file is whole and had every value.
bool ReadSettings(OccSettings& settings) {
  const uint32_t length = RecordedLength();
  const auto text = platform::ReadTextFile(kConfigFile);
  if (length == 0 || !text || text->size() != length) return false;
  std::istringstream lines(*text);
  // The results are joined without short-circuiting, so a line without a value does not shift the
  // later ones.
  bool complete = ReadValue(lines, settings.sigma);
  complete &= ReadValue(lines, settings.block_count);
  complete &= ReadValue(lines, settings.frame_count);
  complete &= ReadValue(lines, settings.blur);
  complete &= ReadValue(lines, settings.white_ratio);
  complete &= ReadValue(lines, settings.zoom_ratio);
  return complete;
}

}  // namespace

int OccSigmaOf(int sensitivity) { return SettingsOf(sensitivity).sigma; }

int zq_svc_param_mgr::ConfigOccParam(int sensitivity) {
  const OccSettings s = SettingsOf(sensitivity);
  const int result = WriteSettings(s) ? 1 : 0;
  platform::SyncFileSystems();
  ZQ_LOG_DETAIL(
      "Zqocc config:senseL=%d,sigmaT=%d,blockT=%d,sustainC=%d,medianT=%d,maxR=%f,zoomR=%f,retV=%d",
      sensitivity, s.sigma, s.block_count, s.frame_count, s.blur, s.white_ratio, s.zoom_ratio,
      result);
  return result;
}

void zq_svc_param_mgr::ReadOccIni() {
  const std::lock_guard lock(gAllParamLock);
  // These values remain if the file is refused: sigma becomes -1 as the mark of failure, while the
  // three other globals keep what they had.
  OccSettings s = {-1, 0, g_SustainC, 0, g_MaxR, g_ZoomR};
  const bool complete = ReadSettings(s);
  g_SigmaGT = s.sigma;
  g_SustainC = s.frame_count;
  g_MaxR = s.white_ratio;
  g_ZoomR = s.zoom_ratio;
  ZQ_LOG_DETAIL(
      "Zqocc read:sigmaT=%d,blockT=%d,sustainC=%d,medianT=%d,maxR=%f,zoomR=%f,readGood=%d", s.sigma,
      s.block_count, s.frame_count, s.blur, s.white_ratio, s.zoom_ratio, complete ? 1 : 0);
}

}  // namespace zq::rpc
