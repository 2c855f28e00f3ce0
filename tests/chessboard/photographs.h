// OpenCV's sample photographs of a chessboard with 9 x 6 inner corners, as Debian's opencv-doc
// package installs them: a stereo pair's left and right series, 640 x 480, in an office.
#pragma once

#include <array>
#include <opencv2/imgcodecs.hpp>
#include <string>

namespace qm::chessboard::photographs {

constexpr char kFolder[] = "/usr/share/doc/opencv-doc/examples/data/";
constexpr char kMissingHint[] =
    "OpenCV's sample photographs are missing; ./dev installs opencv-doc";

inline const cv::Size kPattern(9, 6);

inline constexpr std::array<const char*, 26> kNames = {
    "left01",  "left02",  "left03",  "left04",  "left05",  "left06",  "left07",
    "left08",  "left09",  "left11",  "left12",  "left13",  "left14",  "right01",
    "right02", "right03", "right04", "right05", "right06", "right07", "right08",
    "right09", "right11", "right12", "right13", "right14"};

/// Empty when the file is missing or unreadable.
inline cv::Mat LoadGrey(const std::string& name) {
  return cv::imread(kFolder + name + ".jpg", cv::IMREAD_GRAYSCALE);
}

}  // namespace qm::chessboard::photographs
