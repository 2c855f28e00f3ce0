/*
 * Allocates both pictures during static initialisation without setting their pixels, so whoever
 * draws in one has to clear or overwrite it first.
 */
#include "src/calibration/search/search_images.h"

#include "src/calibration/search/result_picture.h"
#include "src/camera/surround_cameras.h"

namespace qm::calibration::auto360 {
namespace {

SearchImages g_images = {
    cv::Mat3b(camera::kFrameHeight, camera::kFrameWidth),
    cv::Mat3b(ResultPicture::kHeight, ResultPicture::kWidth),
};

}  // namespace

SearchImages& TheSearchImages() { return g_images; }

}  // namespace qm::calibration::auto360
