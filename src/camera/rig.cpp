/*
 * Holds the process's one set of camera models and chains poses and lenses into projections by
 * camera number. Towards the image, a world point passes through a pose or a homography and then a
 * lens. Towards the ground, a pixel becomes a camera ray, which Cam_Ray_To_World_Ray extends to
 * the ground plane. The functions pair different records of the rig, so their results agree only
 * as far as those records do.
 */
#include "src/camera/rig.h"

#include "src/numeric/rigid_transform.h"

namespace qm::camera {
namespace {

Point3f Narrow(const double p[3]) {
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

void Widen(_QM_FLOAT_POINT pixel, double out[2]) {
  out[0] = pixel.x;
  out[1] = pixel.y;
}

CameraRig g_rig;

}  // namespace

CameraRig& Rig() { return g_rig; }

_QM_FLOAT_POINT camera_to_img(Point3f point, int camera) {
  return Project(Rig().intrinsic[camera], point);
}

Point3f img_to_bearing(int camera, _QM_FLOAT_POINT pixel) {
  return Unproject(Rig().intrinsic[camera], pixel);
}

void distort(float pt[2], float jacobian[4], int camera) {
  Distort(Rig().intrinsic[camera], pt, jacobian);
}

// `point` is already in the camera's frame, as no pose is applied here. The fisheye branch narrows
// it to single precision; the other two pass it on in double.
void ProjectWithSelectedLens(const double point[3], int camera, double pixel[2]) {
  const CameraRig& rig = Rig();
  switch (rig.qm_config.lens_model) {
    case kTableLens:
      Cam_Ray_To_Image_Point_look_table(pixel, point, rig.intrinsic0[camera]);
      break;
    case kOmniLens:
      vessaro_cam_to_point(point, rig.vessaro_intrinsic[camera], pixel);
      break;
    default:
      Widen(camera_to_img(Narrow(point), camera), pixel);
  }
}

_QM_FLOAT_POINT camera_to_img_intrinsic(Point3f point, int camera) {
  return Project(Rig().g_carLine_intrin_extrin_params[camera].lens, point);
}

void WordToImgAuto(const float world[3], int camera, double out[2]) {
  const Pose& pose = Rig().g_carLine_intrin_extrin_params[camera].world_to_camera;
  Widen(camera_to_img_intrinsic(Transform(pose, {world[0], world[1], world[2]}), camera), out);
}

_QM_FLOAT_POINT world_to_pic(int camera, const float ground[2]) {
  const Pose& pose = Rig().morwent_RPN[camera].pose.world_to_camera;
  return camera_to_img(Transform(pose, {ground[0], ground[1], 0}), camera);
}

_QM_FLOAT_POINT world_to_pic_2D(int camera, const float ground[2]) {
  const float point[3] = {ground[0], ground[1], 1};
  float image[3];
  Mat_Mul_Vec_3by3(image, Rig().morwent_RPN[camera].homography, point);

  // The homography's result is homogeneous: (640, 360, 2) stands for the pixel (320, 180). The
  // inverse matrix turns that pixel into a ray, so that camera_to_img can project it through the
  // fisheye lens.
  const double undistorted[3] = {image[0] / image[2], image[1] / image[2], 1};
  double inverse_matrix[9] = {}, ray[3];
  Inv_Mat_3by3_DB(inverse_matrix, Rig().intrinsic[camera].matrix);
  Mat_Mul_Vec_3by3_DB(ray, inverse_matrix, undistorted);
  return camera_to_img(Narrow(ray), camera);
}

Point3f img_point_to_world_bearing(int camera, _QM_FLOAT_POINT pixel) {
  const Camera_Model_Ext_Struct& pose = Rig().morwent_RPN[camera].pose;
  const Point3f bearing = img_to_bearing(camera, pixel);
  const double ray[3] = {bearing.x, bearing.y, bearing.z};
  double direction[3], ground[3];
  Mat_Mul_Vec_3by3_DB(direction, pose.camera_to_world.rotation, ray);
  // World z points up, so a ray that does not descend has no ground point ahead. Stopping here
  // also keeps Cam_Ray_To_World_Ray from dividing by 0.
  if (direction[2] >= 0) return {0, 0, 0};

  // Takes the camera ray, not `direction`, because the callee applies the rotation itself.
  Cam_Ray_To_World_Ray(ground, ray, &pose);
  for (double& millimetres : ground) millimetres /= 1000;
  return Narrow(ground);
}

void img_to_world(const Camera_Model_Ext_Struct* model, int camera, const double pt[2],
                  double world[3]) {
  double ray[3];
  // `camera` picks only the lens; the pose is the caller's `model`, not one of the rig's.
  vessaro_point_to_cam(ray, pt, Rig().vessaro_intrinsic[camera]);
  Cam_Ray_To_World_Ray(world, ray, model);
}

void get_img_to_world(const double pt[2], double world[3], int camera,
                      const PerCamera<Camera_Model_Ext_Struct>& models) {
  if (Rig().if_use_factory != 1) return img_to_world(&models[camera], camera, pt, world);
  double ray[3] = {0, 0, 1};  // Without a table, the optical axis.
  Image_Point_To_Cam_Ray_look_table(ray, pt, Rig().intrinsic0[camera]);
  Cam_Ray_To_World_Ray(world, ray, &models[camera]);
}

}  // namespace qm::camera
