/*
 * Reads the point count and the points of the section "right" into a zeroed ImgCalibPt, falling
 * back to a count of kAlarmAreaCorners when no number is given.
 */
#include "src/pipeline/region_file.h"

#include "src/common/print.h"
#include "src/common/profile.h"
#include "src/common/text.h"

namespace qm::pipeline {

std::optional<ImgCalibPt> LoadImgPointConf(const char* path) {
  constexpr char kSection[] = "right";
  QM_PRINT("LoadImgPointConf=======%s\n", path);
  CProfile ini;
  if (ini.load(path) != 0) return std::nullopt;

  ImgCalibPt region{};
  region.nPtNum = ini.GetProperty(kSection, "number", kAlarmAreaCorners);
  QM_PRINT("%s number: %d \n", kSection, region.nPtNum);
  // The count bounds the writes to tPoint below, so it is checked first; 0 passes and gives a
  // region without points.
  if (region.nPtNum < 0 || region.nPtNum > kMaxImgCalibPoints) return std::nullopt;

  const std::string points = ini.GetText(kSection, "point", "");
  for (int i = 0; i < region.nPtNum; ++i) {
    StrExtractPoint(points.c_str(), i, &region.tPoint[i]);
    QM_PRINT("%s point [%d]: x:%f, y:%f\n", kSection, i, region.tPoint[i].x, region.tPoint[i].y);
  }
  return region;
}

}  // namespace qm::pipeline
