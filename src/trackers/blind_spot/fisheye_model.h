// Between the camera frame (1280 x 720) of a fisheye camera and the ground around the vehicle.
#pragma once

#include "adas/blind_spot_types.h"

namespace qm::trackers {

struct _QM_FLOAT_POINT3D {
  float x, y, z;
};

/// The unit viewing ray of an image point given as (row, column).
_QM_FLOAT_POINT3D vessaro_camToWorld(_QM_FLOAT_POINT point, const _OcamParams& lens);

/// Where a point in camera coordinates is seen, as (row, column).
_QM_FLOAT_POINT cam_to_pic(_QM_FLOAT_POINT3D point, const _OcamParams& lens);

/// A lens placed on the vehicle. Until it is set, both mappings give (0, 0).
class FisheyeModel {
 public:
  void QmInitialCam(const _QmCamExtIntrinPara& camera);

  /// The ground point, in millimetres, seen at pixel (column, row); (0, 0) from the horizon up.
  _QM_FLOAT_POINT DaxGetWorldPointForTJP(_QM_POINT pixel) const;

  /// Where a world point in millimetres is seen. Mind the order: (row, column).
  _QM_FLOAT_POINT world_to_image_3D(_QM_FLOAT_POINT3D world_mm) const;

 private:
  bool bCamReady = false;
  _QmCamExtIntrinPara camera_{};
};

}  // namespace qm::trackers
