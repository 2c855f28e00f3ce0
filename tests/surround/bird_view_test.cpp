/*
 * Checks the bird view composers and their tables against slower calculations made here from first
 * principles. The fixture owns four noise frames, one for each band; SetUpType chooses a type and
 * initialises the library, which has to come before PackedTable and any composition. WordOf finds
 * a pixel's entry in the packed table, and ComposePlainly builds from those entries the picture
 * that the real composers must match. Projections come from the simulated cameras, and the seam's
 * blending is compared with a straight ramp.
 */
#include "src/surround/bird_view.h"

#include <gmock/gmock.h>

#include <climits>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "sim/surround/cameras.h"
#include "src/camera/camera_text_file.h"
#include "src/camera/rig.h"
#include "src/surround/bilinear_composer.h"
#include "src/surround/packed_composer.h"
#include "src/surround/packed_table.h"
#include "src/surround/seam.h"
#include "tests/surround/test_block.h"

namespace qm::surround {
namespace {

using testing::ElementsAre;

// Height comes before width. The vehicle covers columns 240 to 399 and rows 168 to 551; the bands
// lie around it and overlap in the corners.
constexpr Result_Size_Param_Struct kGrid = {720, 640, {240, 168, 160, 384}};

class BirdView : public testing::Test {
 protected:
  BirdView() {
    for (const Band band : kBands) {
      // Each band gets noise of its own, so that a sample taken from the wrong frame shows. The
      // pointers in frames_ stay good only while these buffers are not reallocated.
      images_[band].create(1080, 1280, CV_8UC1);
      cv::RNG(band + 1).fill(images_[band], cv::RNG::UNIFORM, 0, 256);
      frames_[band] = images_[band].data;
    }
  }

  // On a refused block the old size_ stays, which the test of nonsensical blocks relies on.
  int SetUpType(int type, const camera::t_bv_init_params& block = BlockOf()) {
    qmSetBirdViewResolutionType(type);
    return qmBirdViewInit(block, &size_.width, &size_.height);
  }

  // Needs a set-up, which installs the lenses.
  static std::vector<uint32_t> PackedTable() {
    camera::PerCamera<camera::Camera_Model_Ext_Struct> poses;
    for (int i = 0; i < 4; ++i) poses[i] = PoseOf(BlockOf().cameras[i]);
    std::vector<uint32_t> lut(EntryCount(kGrid) * kWordsPerEntry);
    // The generator gets an empty vehicle rectangle here, yet its entries are read by the layout
    // of kGrid.
    generate_4_view_lut(lut.data(), {720, 640, {}}, ConfigOf(BlockOf()), poses);
    return lut;
  }

  // The table's layout for this grid, by hand.
  static std::optional<size_t> WordOf(Band band, int row, int column) {
    // The bands follow one another: front and rear hold 168 * 640 = 107520 entries each, so left
    // starts at 215040, and left holds 720 * 240 = 172800, so right starts at 387840. An entry is
    // two words. A corner pixel has an entry in two bands, a vehicle pixel in none.
    if (band == kFrontBand && row < 168) return 2 * (row * 640 + column);
    if (band == kRearBand && row >= 552) return 2 * (107520 + (row - 552) * 640 + column);
    if (band == kLeftBand && column < 240) return 2 * (215040 + row * 240 + column);
    if (band == kRightBand && column >= 400) return 2 * (387840 + row * 240 + column - 400);
    return std::nullopt;
  }

  // One pixel after the other, without any of the composer's shortcuts.
  std::vector<uint8_t> ComposePlainly(const std::vector<uint32_t>& lut, cv::Size size,
                                      const SampleOffsets& offsets = {}) const {
    std::vector<uint8_t> out(size.area() * 3 / 2, kGrey);
    // In the smaller pictures the vehicle also takes grid column 400 and row 552: at width 320, x
    // = 200 maps to column 400 and is still grey.
    const int margin = size.width < 640;
    for (int i = 0; i < size.area(); ++i) {
      const int y = i / size.width, x = i % size.width;
      // Every size has the grid's proportions, so one scale serves both axes; the division rounds
      // down.
      const int row = y * 640 / size.width, column = x * 640 / size.width;
      int sum[3] = {};
      for (const Band band : kBands) {
        if (const auto word = WordOf(band, row, column)) {
          // The first word holds u in its top 11 bits, v in the next 11 and the weight in bits 2
          // to 9.
          const uint32_t u = lut[*word] >> 21, v = lut[*word] >> 10 & 2047;
          const int weight = static_cast<int>(lut[*word] >> 2 & 255);
          // Chroma is shared by 2 x 2 pixels: u = 101, v = 51 reads the pair at byte 100 of row
          // 745.
          const uint8_t* pair = frames_[band] + (720 + v / 2) * 1280 + u / 2 * 2;
          // Sums are taken relative to black and to neutral chroma, so that weights adding up to a
          // little less than 256 darken towards 16 and fade towards 128. The offsets come as four
          // for luma, then four for each chroma channel.
          sum[0] += weight * (frames_[band][v * 1280 + u] + offsets[band] - 16);
          sum[1] += weight * (pair[0] + offsets[4 + band] - 128);
          sum[2] += weight * (pair[1] + offsets[8 + band] - 128);
        }
      }
      const bool car = cv::Rect(240, 168, 160 + margin, 384 + margin).contains({column, row});
      out[i] = car ? 128 : (sum[0] >> 8) + 16;
      // With an odd height the last row has no full chroma row: 315 rows leave room for 157, so
      // row 314 writes none and the rest of the buffer keeps its fill.
      if (y / 2 == size.height / 2) continue;
      // The four pixels of a block write the same pair, so the one in the odd row and odd column,
      // which comes last, decides it.
      uint8_t* pair = &out[size.area() + y / 2 * size.width + x / 2 * 2];
      for (const int k : {0, 1}) pair[k] = car ? 128 : (sum[1 + k] >> 8) + 128;
    }
    return out;
  }

  std::array<cv::Mat, 4> images_;
  BandFrames frames_{};
  cv::Size size_{320, 360};
};

TEST_F(BirdView, EachTypeHasItsSizeAndCarRectangle) {
  const struct {
    // The packed types return the byte size of the one table they share, whatever the picture's
    // size: 560640 entries * 8 bytes = 4485120. The bilinear type returns 1. The rectangles are
    // those of kGrid scaled and rounded down, as 168 * 280 / 640 = 73.5 becomes 73.
    int result;
    cv::Size size;
    cv::Rect car;
  } types[] = {{4485120, {240, 270}, {90, 63, 60, 144}},
               {4485120, {320, 360}, {120, 84, 80, 192}},
               {4485120, {280, 315}, {105, 73, 70, 168}},
               {4485120, {640, 720}, {240, 168, 160, 384}},
               {1, {320, 360}, {120, 84, 80, 192}}};
  for (int type = 0; type < kResolutionTypes; ++type) {
    EXPECT_EQ(SetUpType(type), types[type].result);
    EXPECT_EQ(size_, types[type].size);
    cv::Rect car;
    GetCarLogoRect(&car.x, &car.y, &car.width, &car.height);
    EXPECT_EQ(car, types[type].car);
  }
}

TEST_F(BirdView, ANonsensicalBlockChangesNothing) {
  using Block = camera::t_bv_init_params;
  // A good set-up comes first, so that there is a picture for the refused ones to spoil.
  ASSERT_GT(SetUpType(1), 0);
  std::vector<uint8_t> before(320 * 360 * 3 / 2), after = before;
  qmNv12toBirdViewOut320x360(before.data(), frames_, 1280, 720);

  // Each pair spoils a single field of an otherwise good block, so a refusal can only be due to
  // that field.
  const std::pair<int32_t Block::*, int32_t> faults[] = {{&Block::version, 1},
                                                         {&Block::grid_width, 0},
                                                         {&Block::grid_height, 1440},
                                                         {&Block::view_width_mm, 0},
                                                         {&Block::view_width_mm, -9},
                                                         {&Block::car_width_mm, 10100},
                                                         {&Block::car_width_mm, -2500},
                                                         {&Block::car_length_mm, 11300},
                                                         {&Block::car_length_mm, INT_MAX}};
  // One packed type and the bilinear one, as each must refuse by itself.
  for (const int type : {0, 4}) {
    for (const auto& [field, value] : faults) {
      Block block = BlockOf();
      block.*field = value;
      EXPECT_EQ(SetUpType(type, block), -1) << value;
    }
    // Both ends of the quarter turn are refused; a junction has to run strictly between the two
    // bands.
    for (const int angle : {0, 90}) {
      Block block = BlockOf();
      block.junction_angle_deg[3] = angle;
      EXPECT_EQ(SetUpType(type, block), -1) << angle;
    }
  }
  EXPECT_EQ(SetUpType(4, BlockOf({2000, 1000})), -1) << "its corners exceed the memory budget";
  EXPECT_EQ(size_, cv::Size(320, 360));
  // The first set-up must still be in force after all the refusals.
  qmNv12toBirdViewOut320x360(after.data(), frames_, 1280, 720);
  EXPECT_TRUE(after == before);

  // Without a set-up the composers must leave the output buffer as it is.
  qmBirdViewUnInit();
  std::vector<uint8_t> untouched(before.size(), 7);
  qmNv12toBirdViewOut320x360(untouched.data(), frames_, 1280, 720);
  qmNv12toBirdViewOut320x360Bilinear(untouched.data(), frames_, 1280, 720);
  EXPECT_THAT(untouched, testing::Each(7));
}

TEST_F(BirdView, TableEntriesPointWhereOpenCvProjects) {
  ASSERT_GT(SetUpType(3), 0);
  const auto cameras = MountCameras(kVehicle);
  const std::vector<uint32_t> lut = PackedTable();

  // The text file's homographies, with the ground turned as the other generator expects it.
  auto turned = cameras;
  // Rotation and position are turned together, by the matrix and by its transpose, so every camera
  // still sees the same ground, only named in other axes.
  const cv::Matx33d to_vehicle(0, 1, 0, -1, 0, 0, 0, 0, 1);
  for (auto& camera : turned) {
    camera.rotation = camera.rotation * to_vehicle;
    camera.position = to_vehicle.t() * camera.position;
  }
  WriteCameraTextFile("/tmp/cameras.txt", turned);
  ASSERT_EQ(camera::read_camera_txt("/tmp/cameras.txt"), 0);
  std::vector<uint32_t> from_text(lut.size());
  generate_4_view_lut_morwent(from_text.data(), kGrid, ConfigOf(BlockOf()));

  const auto source = [](const uint32_t* entry) {
    // The whole part comes from the first word, the fraction from the top two bytes of the second,
    // in steps of 1/255.
    return cv::Point2d((entry[0] >> 21) + (entry[1] >> 24) / 255.0,
                       (entry[0] >> 10 & 2047) + (entry[1] >> 16 & 255) / 255.0);
  };
  // The step shares no factor with 640, so the samples wander over all columns instead of staying
  // on a few.
  for (int pixel = 0; pixel < 640 * 720; pixel += 401) {
    const int row = pixel / 640, column = pixel % 640;
    int weight = 0;
    for (const Band band : kBands) {
      const auto word = WordOf(band, row, column);
      if (!word) continue;
      const auto& camera = cameras[kCameraOfBand[band]];
      // The origin is the grid's centre, with y growing towards the front. A pixel spans 15.625,
      // so 640 columns make 10000, and row 0, column 0 lies at (-5000, 5625).
      const cv::Point2d ground = cv::Point2d(column - 320, 360 - row) * 15.625;
      // This generator samples one pixel further right and forward than the one that reads the
      // text file.
      ASSERT_LT(
          cv::norm(source(&lut[*word]) - camera.Project(ground + cv::Point2d(15.625, 15.625))),
          0.02);
      ASSERT_LT(cv::norm(source(&from_text[*word]) - camera.Project(ground)), 0.02);
      weight += PackedSample{lut[*word]}.weight();
    }
    // A vehicle pixel has no entry and gives 0; 254 allows for the rounding of two blended shares.
    ASSERT_THAT(weight, testing::AnyOf(0, 254, 255));
  }
}

TEST(Seam, IsEvenOnTheJunctionLineAndRunsOutAcrossIt) {
  ViewConfig config = {6000, 2500, 10000, {45, 30, 55, 20}};
  for (int corner = 0; corner < 4; ++corner) {
    const bool right = corner % 2 == 1, rear = corner >= 2;
    const double angle = config.junction_angle_deg[corner] * CV_PI / 180;
    // Steps from the vehicle's corner along the junction line and then across it, towards the
    // front or rear band. Both are counted outwards from the corner, so one formula serves all
    // four.
    const auto share = [&](double along, double across) {
      const int x = cvRound(along * std::cos(angle) - across * std::sin(angle));
      const int y = cvRound(along * std::sin(angle) + across * std::cos(angle));
      return calculate_4_view_weight_curve(rear ? kRearBand : kFrontBand, rear ? 552 + y : 168 - y,
                                           right ? 400 + x : 240 - x, kGrid, config);
    };
    SCOPED_TRACE(corner);
    for (const int across : {-45, -35, -14, 0, 21, 35, 45}) {
      // The share climbs from 0 to 1 over 70 pixels: 21 across gives 0.8, and 45 is clamped to 1.
      // Rounding to whole pixels moves a point by at most 0.71, about 0.0101 of share, hence the
      // tolerance.
      EXPECT_NEAR(share(140, across), std::clamp(0.5 + across / 70.0, 0.0, 1.0), 0.011);
    }
    EXPECT_NEAR(share(40, 0), 0.5, 0.015);
    EXPECT_NEAR(share(59, 17), share(61, 17), 0.02) << "no step where the narrowing ends";
    EXPECT_LT(share(20, -6), 0.5 - 6 / 70.0 - 0.005) << "narrower near the vehicle";
  }
}

TEST_F(BirdView, PackedTypesMatchAPlainComposition) {
  // A single set-up serves all four packed types below, since they read the same table.
  ASSERT_GT(SetUpType(3), 0);
  const std::vector<uint32_t> lut = PackedTable();
  const cv::Size sizes[] = {{240, 270}, {320, 360}, {280, 315}, {640, 720}};
  for (int type = 0; type < 4; ++type) {
    std::vector<uint8_t> out(sizes[type].area() * 3 / 2, kGrey);
    ComposeBirdView(type, out.data(), frames_, 1280, 720);
    EXPECT_TRUE(out == ComposePlainly(lut, sizes[type])) << type;
  }
}

TEST_F(BirdView, SourcesOutsideSmallerFramesAreGrey) {
  ASSERT_GT(SetUpType(3), 0);
  const std::vector<uint32_t> lut = PackedTable();
  const std::vector<uint8_t> small(700 * 400 * 3 / 2, 200);
  cv::Mat1b out(1080, 640);
  qmNv12toBirdViewOut640x720(out.data, {&small[0], &small[0], &small[0], &small[0]}, 700, 400);
  for (int pixel = 0; pixel < 640 * 720; pixel += 13) {
    const int row = pixel / 640, column = pixel % 640;
    int seen = 0, unseen = 0;
    for (const Band band : kBands) {
      const auto word = WordOf(band, row, column);
      if (word) ++((lut[*word] >> 21) < 700 && (lut[*word] >> 10 & 2047) < 400 ? seen : unseen);
    }
    // One band whose source lies outside the frame is enough to make the pixel grey. Otherwise 200
    // comes out as (184 * 255 >> 8) + 16 = 199, or 198 where the weights add up to 254.
    ASSERT_NEAR(out(row, column), seen > 0 && unseen == 0 ? 199 : kGrey, 1) << row << " " << column;
  }
}

TEST_F(BirdView, InterleavedCallsFillOnePicture) {
  ASSERT_GT(SetUpType(1), 0);
  std::vector<uint32_t> lut = PackedTable();
  std::vector<uint8_t> data = CalibrationBlock(kVehicle, MountCameras(kVehicle));
  // The table follows the first 1416 bytes of the block.
  data.resize(1416 + lut.size() * 4);
  std::memcpy(&data[1416], lut.data(), lut.size() * 4);

  const SampleOffsets offsets = {5, -5, 9, -9, 1, 2, 3, 4, -1, -2, -3, -4};
  std::vector<uint8_t> halves(320 * 360 * 3 / 2), quarters = halves, balanced = halves;
  // The parts are drawn out of order, so that none may depend on an earlier one.
  for (const int start : {2, 0}) {
    qmNv12toBirdViewOutHalfThread(start, halves.data(), data.data(), frames_, 1280, 720);
    qmNv12toBirdViewOutHalfThreadGain(start, balanced.data(), data.data(), frames_, offsets);
  }
  for (const int start : {6, 0, 4, 2}) {
    qmNv12toBirdViewOutHalf4Thread(start, quarters.data(), data.data(), frames_, 1280, 720);
  }
  EXPECT_TRUE(halves == ComposePlainly(lut, size_));
  EXPECT_TRUE(quarters == halves);
  EXPECT_TRUE(balanced == ComposePlainly(lut, size_, offsets));

  const float outside[][2] = {{1280, 5}, {5, 720}, {-3, 5}, {NAN, 1e9f}};
  for (const auto& pt : outside) {
    // Overwrites the table's first entry, the front band's for the top left pixel. The left band's
    // entry for that pixel stays good, and still the pixel must turn grey.
    zip_data(0, pt, 1, lut.data(), 0, 0);
    std::memcpy(&data[1416], lut.data(), 8);
    halves[0] = 0;
    qmNv12toBirdViewOutHalfThread(0, halves.data(), data.data(), frames_, 1280, 720);
    EXPECT_EQ(halves[0], kGrey) << pt[0];
  }
}

TEST(BilinearTable, HasTheWeightsAndSizeOfHandArithmetic) {
  using bilinear360::qmBilinearRemap_ucbufxfy;
  // The weights are in 1/65536, ordered top left, bottom left, top right, bottom right: 0.75 *
  // 0.25 gives 12288 and 0.75 * 0.75 gives 36864.
  EXPECT_THAT(qmBilinearRemap_ucbufxfy({100.25f, 50.75f}, 1280),
              ElementsAre(12288, 36864, 4096, 12288));
  // Column 1279 is the last and has no right neighbour, so it takes the whole weight.
  EXPECT_THAT(qmBilinearRemap_ucbufxfy({1279.5f, 7}, 1280), ElementsAre(65536, 0, 0, 0));
  EXPECT_THAT(qmBilinearRemap_ucbufxfy({3 + 1.5f / 256, 7}, 1280),
              ElementsAre(254 * 256, 0, 2 * 256, 0))
      << "a tie goes to even";
  EXPECT_EQ(bilinear360::DataBytes({360, 320, {120, 84, 80, 192}}), 2381760u);
}

TEST_F(BirdView, TheBilinearTypeInterpolatesAndBlends) {
  // Smooth images keep small differences in position from becoming large ones in value. The blur
  // writes into the existing buffers, so frames_ still points at them.
  for (cv::Mat& image : images_) cv::blur(image.clone(), image, {3, 3});
  ASSERT_EQ(SetUpType(4), 1);
  cv::Mat1b out(540, 320, uint8_t{7});
  qmNv12toBirdViewOut320x360Bilinear(out.data, frames_, 1280, 720);

  const auto cameras = MountCameras(kVehicle);
  const Result_Size_Param_Struct grid = {360, 320, {120, 84, 80, 192}};
  for (int pixel = 0; pixel < 320 * 360; pixel += 97) {
    const int row = pixel / 320, column = pixel % 320;
    const Band end = row < 84 ? kFrontBand : kRearBand,
               side = column < 120 ? kLeftBand : kRightBand;
    const bool at_end = row < 84 || row >= 276, at_side = column < 120 || column >= 200;
    const auto sample = [&](Band band) {
      // The grid's centre is column 160, row 180; the extra one is the same shift by a pixel as in
      // the packed table. A pixel spans 31.25 here, twice that of the larger grid.
      const cv::Point2d at =
          cameras[kCameraOfBand[band]].Project(cv::Point2d(column - 159, 181 - row) * 31.25);
      cv::Mat1f value;
      cv::getRectSubPix(images_[band], {1, 1}, at, value, CV_32F);
      return value(0);
    };
    const float share =
        at_end ? calculate_4_view_weight_curve(end, row, column, grid, ConfigOf(BlockOf())) : 0;
    // Beside the vehicle the share is 0 and the side band counts alone; the vehicle itself keeps
    // the 7 that the buffer was filled with.
    const float expected = at_end || at_side ? share * sample(end) + (1 - share) * sample(side) : 7;
    ASSERT_NEAR(out(row, column), expected, 3.5) << row << " " << column;
  }
}

}  // namespace
}  // namespace qm::surround
