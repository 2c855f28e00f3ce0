// The driver's record on disk, and the captions of the driver's picture.

#include <cstdlib>
#include <opencv2/core.hpp>

#include "adas_svc/algo/face/bitmap_text.h"
#include "adas_svc/algo/face/driver_record.h"
#include "adas_svc/algo/face/face_picture.h"
#include "adas_svc/base/common_data.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "tests/algo/algo_fixture.h"

namespace test {
namespace {

namespace platform = zq::platform;

class RecordFiles : public AlgoTest {
 protected:
  RecordFiles() {
    record_.picture = {0xFF, 0xD8, 0x00, 0x0A, 0xFF, 0xD9};
    record_.features[0] = {0.123456789f, -1.5e-7f, 0.0f, 1234567.0f};
    record_.features[9][511] = -0.25f;
  }

  const std::string directory_ = zq_svc_param_mgr::GetConfigPathRw();
  DriverRecord record_;
};

TEST_F(RecordFiles, HoldPlainDecimalsAndReadBack) {
  ASSERT_TRUE(WriteDriverRecord(directory_, record_, {}));
  EXPECT_EQ(platform::ReadTextFile(directory_ + "/driver_len.bin"), "6\n");
  EXPECT_THAT(platform::ReadTextFile(directory_ + "/driver_fea.bin").value(),
              testing::StartsWith("0.123457\n-0.000000150000\n0\n1234567\n0\n"));

  const DriverRecord loaded = ReadFacePic(directory_).value();
  EXPECT_EQ(loaded.picture, record_.picture);
  EXPECT_EQ(loaded.features[0][1], -1.5e-7f);
  EXPECT_EQ(loaded.features[9][511], -0.25f);
}

TEST_F(RecordFiles, ThatDoNotAgreeAreNoRecord) {
  std::string all_but_one;
  for (int i = 1; i < 5120; ++i) all_but_one += "0.5\n";
  const std::pair<const char*, std::string> damage[] = {
      {"/driver_len.bin", "7\n"},
      {"/driver_len.bin", ""},
      {"/driver_pre.jpg", "12345"},
      {"/driver_fea.bin", all_but_one},
      {"/driver_fea.bin", "1e-07\n" + all_but_one},
      {"/driver_fea.bin", "0.1.2\n" + all_but_one},
      {"/driver_fea.bin", "-inf\n" + all_but_one},
  };
  for (const auto& [file, content] : damage) {
    ASSERT_TRUE(WriteDriverRecord(directory_, record_, {}));
    ASSERT_TRUE(platform::ReplaceFile(directory_ + file, content));
    EXPECT_FALSE(ReadFacePic(directory_)) << file << ": " << content.substr(0, 8);
  }
}

TEST_F(RecordFiles, AShortWriteOfAnyOfThemFailsAndLeavesNoRecord) {
  for (int writes_before = 0; writes_before < 3; ++writes_before) {
    ASSERT_TRUE(WriteDriverRecord(directory_, record_, {}));
    platform::testing::Fail(platform::testing::Call::kFileWrite, writes_before);
    EXPECT_FALSE(WriteDriverRecord(directory_, record_, {})) << writes_before;
    EXPECT_FALSE(ReadFacePic(directory_)) << writes_before;
  }
}

class Caption : public AlgoTest {};

TEST_F(Caption, BitmapTextMixesBothFontsAndSkipsWhatItCannotDraw) {
  Bytes ascii('B' * 16 + 8, 0);  // Ends in the middle of 'B'.
  ascii['A' * 16 + 3] = 0x40;    // Column 1 of row 3.
  ascii['B' * 16] = 0xFF;
  Bytes chinese((94 * 15 + 2) * 72, 0);
  chinese[(94 * 15 + 1) * 72 + 5 * 3 + 2] = 0x80;  // Column 16 of row 5 of 0xB0A2.
  platform::MakeDirectories("/var/run/qmmodel");
  ASSERT_TRUE(platform::ReplaceFile("/var/run/qmmodel/ASC16", ascii.data(), ascii.size()));
  ASSERT_TRUE(platform::ReplaceFile("/var/run/qmmodel/HZK24S", chinese.data(), chinese.size()));

  cv::Mat image = cv::Mat::zeros(60, 200, CV_8UC1);
  putTextToImage(image, 10, 20,
                 "B\xB0\xA2"
                 "A\xB0");
  std::vector<cv::Point> drawn;
  cv::findNonZero(image, drawn);
  using P = cv::Point;
  EXPECT_THAT(drawn, testing::UnorderedElementsAre(
                         P(42, 24), P(41, 25), P(42, 25), P(43, 25), P(42, 26),  // From x = 26.
                         P(52, 26), P(53, 26), P(52, 27), P(53, 27)));           // From x = 50.
}

TEST_F(Caption, PicturesCanBeMadeUntilTheExitHandlerHasStoppedTheService) {
  static constexpr auto kEncode = [] {
    const uint8_t luma[16 * 8] = {};
    CMemBlock jpeg;
    return EncodePicture(luma, 16, 8, {}, jpeg);
  };
  const auto encode_and_exit = [] {
    LoadPictureCodecs();
    std::atexit([] { std::_Exit(kEncode() ? 0 : 1); });
    kEncode();
    std::exit(2);  // NOLINT(concurrency-mt-unsafe): the forked process has one thread.
  };
  EXPECT_EXIT(encode_and_exit(), testing::ExitedWithCode(0), "");
}

TEST_F(Caption, TellsTimePlaceAndSpeed) {
  EditInit([](auto& init) { init.Dms.uChannel = 3; });
  const tagAsiRealTimeInfo vehicle{
      {0x24, 0x12, 0x31, 0x23, 0x05, 0x09}, 72, 0, 0, 22'543'096, 114'057'865, 0, 0};
  const PictureCaption caption = MakeCaption(vehicle);
  EXPECT_EQ(caption.time, "2024-12-31 23:05:09");
  EXPECT_EQ(caption.position, "E114.057865 N22.543096");
  EXPECT_EQ(caption.plate_and_channel, " CH-3");
  EXPECT_EQ(caption.speed, "P: 0km/h");

  const uint8_t no_pulse_speed[] = {7, 0, 2, 0, 0xFF, 0xFF};
  Zq_Svc_OnCommParamSet::GetInstance()->OnCommParamSet(1, no_pulse_speed, sizeof no_pulse_speed);
  EXPECT_EQ(MakeCaption(vehicle).speed, "G: 72km/h");
}

}  // namespace
}  // namespace test
