#include "adas_svc/algo/face/face_picture.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "adas_svc/algo/face/bitmap_text.h"
#include "adas_svc/base/common_data.h"
#include "adas_svc/base/zq_tool.h"
#include "adas_svc/params/param_store.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr uint16_t kNoPulseSpeed = 0xFFFF;
constexpr size_t kMaxDriverInfoBytes = 1023;
constexpr int kJpegQuality = 50;

/// Six decimals, with a point whatever the host's locale.
std::string FormatDegrees(double degrees) {
  char text[32];
  return {text, std::to_chars(text, std::end(text), degrees, std::chars_format::fixed, 6).ptr};
}

/// `y` is the baseline.
void PutLatinText(cv::Mat& image, int x, int y, const std::string& text) {
  constexpr int kThicknessPx = 2;
  constexpr int kLineType = 6;  // Anything below LINE_AA draws hard edges.
  cv::putText(image, text, {x, y}, cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar(255, 255, 255, 0),
              kThicknessPx, kLineType);
}

void DrawCaption(cv::Mat& image, const PictureCaption& caption) {
  PutLatinText(image, 8, 40, caption.time);
  putTextToImage(image, 1060, 40, caption.plate_and_channel);
  PutLatinText(image, 8, 680, caption.position);
  PutLatinText(image, 1090, 680, caption.speed);
  putTextToImage(image, 8, 600, caption.driver);
}

}  // namespace

PictureCaption MakeCaption(const tagAsiRealTimeInfo& vehicle) {
  const Zq_Svc_OnCommParamSet& common = *Zq_Svc_OnCommParamSet::GetInstance();
  const x_tm_t time = ZqTool::Bcd6Tox_tm_t(vehicle.bcdTime);
  const uint8_t channel = LockedParams()->GetAdapterAsiAlgoInitParam()->Dms.uChannel;
  const uint16_t pulse_speed_kmh = common.GetPluseSpeed();

  PictureCaption caption;
  caption.time = ZqTool::Str_Format("%04d-%02d-%02d %02d:%02d:%02d", time.tm_year, time.tm_mon + 1,
                                    time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  caption.plate_and_channel =
      ZqTool::Str_Format("%s CH-%u", common.GetPlate().c_str(), common.GetLogicChnl(channel));
  caption.position = "E" + FormatDegrees(ZqTool::CGeo_GetWG4LoniEx(vehicle.uLongi, 0)) + " N" +
                     FormatDegrees(ZqTool::CGeo_GetWG4LatiEx(vehicle.uLati, 0));
  caption.speed = pulse_speed_kmh == kNoPulseSpeed
                      ? ZqTool::Str_Format("G: %ukm/h", vehicle.uSpeed)
                      : ZqTool::Str_Format("P: %ukm/h", pulse_speed_kmh);
  const std::string driver = common.GetDriverInfo();
  caption.driver = driver.substr(0, std::min(driver.find('\0'), kMaxDriverInfoBytes));
  return caption;
}

void LoadPictureCodecs() { static_cast<void>(cv::haveImageWriter(".jpg")); }

bool EncodePicture(const uint8_t* luma, int width, int height, const PictureCaption& caption,
                   CMemBlock& jpeg) {
  std::vector<uint8_t> bytes;
  try {
    cv::Mat image(height, width, CV_8UC1);
    std::memcpy(image.data, luma, image.total());
    DrawCaption(image, caption);
    if (!cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality})) return false;
  } catch (const cv::Exception& error) {
    ZQ_LOG_ERROR("Faceid: no picture: %s", error.what());
    return false;
  }
  return jpeg.Set(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace zq::rpc
