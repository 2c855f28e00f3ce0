/*
 * Turns rays into image points and back for the omnidirectional lens, with one pair of functions
 * for each of its two records. SensorOf reduces either record to the same centre and affine terms,
 * so both pairs share their geometry. Towards the image, the ray's elevation gives a radius, which
 * PlaceOnSensor lays along the ray's direction and distorts. CastRay removes the distortion first
 * and then takes the axial component from the radius.
 */
#include "src/camera/omni_lens.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/files.h"
#include "src/camera/number_reader.h"
#include "src/common/print.h"

namespace qm::camera {
namespace {

// Nearer to the axis than this, a ray has no direction in the image.
constexpr double kOnAxis = 1e-10;

struct Sensor {
  double centre[2];
  double c, d, e;
};

Sensor SensorOf(const Camera_Model_Cam_Int_Struct& lens) {
  return {{lens.row_centre, lens.column_centre}, lens.c, lens.d, lens.e};
}

Sensor SensorOf(const _OcamParams& lens) { return {{lens.xc, lens.yc}, lens.c, lens.d, lens.e}; }

// The coefficients run from the highest power down.
template <typename Iterator>
double Polynomial(Iterator first, Iterator last, double x) {
  double sum = 0;
  // Horner's scheme: coefficients 2, 3, 4 at x = 10 give 2, then 23, then 234. An empty range
  // gives 0.
  for (; first != last; ++first) sum = sum * x + *first;
  return sum;
}

double AscendingPolynomial(const float* coefficients, int32_t length, double x) {
  return Polynomial(std::make_reverse_iterator(coefficients + length),
                    std::make_reverse_iterator(coefficients), x);
}

double Elevation(const double ray[3]) { return std::atan2(ray[2], std::hypot(ray[0], ray[1])); }

void PlaceOnSensor(const Sensor& sensor, const double ray[3], double radius, double pt[2]) {
  const double off_axis = std::hypot(ray[0], ray[1]);
  // Scale 0 puts a ray along the axis on the sensor's centre, where radius / off_axis could divide
  // by zero.
  const double scale = off_axis <= kOnAxis ? 0 : radius / off_axis;
  const double x = ray[0] * scale, y = ray[1] * scale;
  pt[0] = sensor.c * x + sensor.d * y + sensor.centre[0];
  pt[1] = sensor.e * x + y + sensor.centre[1];
}

// `Real` is the precision in which the record's users keep the point on the ideal sensor.
template <typename Real>
void CastRay(const Sensor& sensor, double first, double second, const float* pol, int32_t length,
             double ray[3]) {
  const double du = first - sensor.centre[0], dv = second - sensor.centre[1];
  const double determinant = sensor.c - sensor.d * sensor.e;
  // Inverts the matrix that PlaceOnSensor applies, so c - d * e must not be 0. A float `Real`
  // rounds x and y before the radius is taken from them.
  const double x = static_cast<Real>((du - sensor.d * dv) / determinant);
  const double y = static_cast<Real>((sensor.c * dv - sensor.e * du) / determinant);
  const double z = AscendingPolynomial(pol, length, std::hypot(x, y));
  const double norm = std::hypot(x, y, z);
  ray[0] = x / norm;
  ray[1] = y / norm;
  ray[2] = z / norm;
}

template <int32_t kCapacity>
bool ReadPolynomial(NumberReader& reader, int32_t& length, float (&coefficients)[kCapacity]) {
  // The length is checked before it bounds the array read, so too large a count cannot write past
  // `coefficients`.
  return reader.SkipHeading() && reader.Read(length) && length >= 0 && length <= kCapacity &&
         reader.ReadArray(coefficients, static_cast<size_t>(length));
}

}  // namespace

int Load_Camera_Model_Int(Camera_Model_Cam_Int_Struct* lens, const char* path) {
  const auto text = zq::platform::ReadTextFile(path);
  if (!text) {
    QM_PRINT("File %s cannot be opened\n", path);
    return 1;
  }
  NumberReader reader(*text);
  const auto read_group = [&](auto&... values) {
    return reader.SkipHeading() && reader.Read(values...);
  };
  // Starting from the caller's record keeps the fields that the file does not set, and parsing
  // into a copy lets a failure return before `*lens` is touched.
  Camera_Model_Cam_Int_Struct read = *lens;
  if (!ReadPolynomial(reader, read.pol_length, read.pol) ||
      !ReadPolynomial(reader, read.invpol_length, read.invpol) ||
      !read_group(read.row_centre, read.column_centre) || !read_group(read.c, read.d, read.e) ||
      !read_group(read.height, read.width)) {
    return 1;
  }
  *lens = read;
  return 0;
}

void Image_Point_To_Cam_Ray(double ray[3], const double pt[2],
                            const Camera_Model_Cam_Int_Struct* lens) {
  CastRay<double>(SensorOf(*lens), pt[0], pt[1], lens->pol, lens->pol_length, ray);
}

double Cam_Ray_To_Image_Point(double pt[2], const double ray[3],
                              const Camera_Model_Cam_Int_Struct* lens) {
  const double elevation = Elevation(ray);
  PlaceOnSensor(SensorOf(*lens), ray,
                AscendingPolynomial(lens->invpol, lens->invpol_length, elevation), pt);
  return elevation;
}

void vessaro_cam_to_point(const double ray[3], const _OcamParams& lens, double pt[2]) {
  // The first zero ends the coefficients, so {2, 3, 0, ...} means 2 * elevation + 3; with no zero
  // the whole array counts.
  const float* end = std::find(std::begin(lens.invpol), std::end(lens.invpol), 0.0f);
  PlaceOnSensor(SensorOf(lens), ray, Polynomial(std::begin(lens.invpol), end, Elevation(ray)), pt);
}

void vessaro_point_to_cam(double ray[3], const double pt[2], const _OcamParams& lens) {
  // SensorOf puts xc first, so the swapped indices pair pt[1] with xc and pt[0] with yc.
  CastRay<float>(SensorOf(lens), pt[1], pt[0], lens.pol, std::size(lens.pol), ray);
}

}  // namespace qm::camera
