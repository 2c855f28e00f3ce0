// The channels whose results are more than a list of boxes, on layers written by hand.

#include <gtest/gtest.h>

#include "src/detect/object_conversion.h"
#include "tests/detect/detector_rig.h"
#include "tests/detect/hand_layers.h"

namespace qm::detect {
namespace {

TEST(FaceCount, BoxesAreSquaredAndLowered) {
  PostDetectionSegmentResults results;
  // Top comes before left here: the box spans 100 ... 109 across and 200 ... 219 down.
  results.detections[results.nDetectNum++] = {1, 200, 100, 109, 219, 0.9f};  // 10 x 20
  DetectObject object{};
  // The 10 pixels of width grow by 5 on each side to match the height, and the square moves down
  // by 1. After scaling, each edge gains half a pixel: 95 * 0.625 + 0.5 = 59.875.
  ConvertDetectObjToTrackObj(results, &object, DATA_CHANNEL_TYPE_FACE_COUNT);
  // 95 ... 114 by 201 ... 220, at 640 / 1024 across and 360 / 512 down.
  EXPECT_TRUE(HasEdges(object, {59.875, 141.828, 71.75, 155.188}));
}

TEST(Cargo, GivesTheProbabilityOfEachStateOrMinusOne) {
  // Softmax turns these logarithms into 1, 2 and 5 parts of 8, hence 0.125, 0.25 and 0.625. The
  // network has three states, so the last two of the five slots hold -1.
  HandNetwork model("cargo", {ClassValues({0, std::log(2), std::log(5)})});
  DetectorRig rig;
  rig.detector.QmSetModelPathName(model.path());
  ASSERT_EQ(rig.Init(DATA_CHANNEL_TYPE_CARGO), 0);
  HostFrame frame(160, 96);

  rig.Process(frame.get());
  ASSERT_EQ(rig.objects(), 5);
  const float expected[] = {0.125f, 0.25f, 0.625f, -1, -1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rig.object(i).nClass, i + 1);
    EXPECT_NEAR(rig.score(i), expected[i], 1e-3);
  }
  // Slot 2 held 0.625 a frame ago; a failed run must replace it with -1 rather than leave the old
  // answer standing.
  model.fails = true;
  rig.Process(frame.get());
  EXPECT_EQ(rig.score(2), -1);
}

// Drives the two networks of the water channel in turn: the first locates the two ends of a
// nozzle, the second classifies the strip of picture beyond its tip. The painted frame changes
// from dark to light at x = 400, so the strip's luma shows where it was cut.
class WaterChannel : public testing::Test {
 protected:
  WaterChannel() {
    rig_.detector.QmSetModelPathName(nozzle_.path());
    rig_.detector.QmSetWaterModelPathName(water_.path());
    EXPECT_EQ(rig_.Init(DATA_CHANNEL_TYPE_WATER), 0);
    Paint(frame_, [](int x, int) { return x < 400 ? 80 : 160; });
  }

  // Marks one cell each for tip and base above a background of -4. A cell of the 80 x 48 map
  // covers 16 x 15 camera pixels.
  void ShowNozzle(_QM_POINT tip, _QM_POINT base) {
    nozzle_.layers[0] = MakeLayer("nozzle", 3, 48, 80, -4);
    Set(nozzle_.layers[0], 0, tip.x, tip.y, 4);
    Set(nozzle_.layers[0], 1, base.x, base.y, 4);
    rig_.Process(frame_.get());
  }

  HandNetwork nozzle_{"nozzle", {MakeLayer("nozzle", 3, 48, 80)}};
  HandNetwork water_{"water", {ClassValues({0, std::log(3)})}};
  DetectorRig rig_;
  HostFrame frame_{1280, 720};
};

TEST_F(WaterChannel, ClassifiesTheStripThatTheNozzlePointsAt) {
  ShowNozzle({25, 18}, {25, 32});  // From (400, 502.5) up to (400, 292.5) in the camera.
  ASSERT_EQ(rig_.objects(), 2);
  EXPECT_TRUE(HasEdges(rig_.object(0), {200, 146.25, 200, 251.25}));
  // The strip is 75 wide, centred on the nozzle's line, and runs 200 up from the tip: 146.25 - 200
  // = -53.75. Its far end therefore lies outside the picture.
  EXPECT_TRUE(HasEdges(rig_.object(1), {162.5, 146.25, 237.5, -53.75}));
  EXPECT_EQ(rig_.object(1).nClass, 1);
  // Softmax of 0 and log 3 gives 3 / 4.
  EXPECT_NEAR(rig_.score(1), 0.75, 1e-3);
  // Columns 30 and 33 straddle the strip's axis, which lies on the painted edge. Rows run away
  // from the tip, so row 90 still falls inside the picture and row 95 beyond its top.
  EXPECT_EQ(water_.last_luma[90 * 64 + 30], 80);
  EXPECT_EQ(water_.last_luma[90 * 64 + 33], 160);
  EXPECT_EQ(water_.last_luma[95 * 64 + 33], 0) << "above the picture";
}

TEST_F(WaterChannel, KeepsTheLastStripWhileThereIsNoNozzle) {
  ShowNozzle({25, 18}, {25, 32});
  const std::vector<uint8_t> strip = water_.last_luma;
  // An all-white picture makes a newly cut strip differ from the saved one.
  Paint(frame_, [](int, int) { return 255; });
  const auto expect_not_found = [&](const char* why) {
    EXPECT_EQ(rig_.objects(), 0) << why;
    EXPECT_EQ(water_.last_luma, strip) << why;
    EXPECT_NEAR(rig_.score(1), 0.75, 1e-3) << why;
  };

  nozzle_.fails = true;
  rig_.Process(frame_.get());
  expect_not_found("a failed run");
  nozzle_.fails = false;
  ShowNozzle({0, 18}, {25, 32});
  expect_not_found("column 0");
  // Coinciding ends give no direction to cut a strip along.
  ShowNozzle({25, 18}, {25, 18});
  expect_not_found("both ends at one place");
}

TEST(TrafficSigns, OnlySureSpeedLimitsAreListedAndRenamed) {
  HandNetwork model("signs", {MakeLayer("classes", 241, 1, 1)});
  DetectorRig rig;
  rig.detector.QmSetTsrModelPathName(model.path());
  ASSERT_EQ(rig.Init(DATA_CHANNEL_TYPE_ADAS), 0);
  HostFrame frame(1024, 512);

  const struct {
    int sign_class;
    double percent;
    int code;
  } cases[] = {
      {111, 75.5, 1014}, {126, 90.5, 1029}, {115, 74.5, 10}, {110, 90.5, 10}, {127, 90.5, 10}};
  for (const auto& [sign_class, percent, code] : cases) {
    model.layers[0] = MakeLayer("classes", 241, 1, 1, -2);
    // Inverts the softmax: against 240 other classes at -2, this value gives the chosen class
    // exactly the wanted percentage.
    Set(model.layers[0], sign_class, 0, 0, std::log(240 * percent / (100 - percent)) - 2);
    PostDetectionSegmentResults results;
    results.detections[results.nDetectNum++] = {1, 50, 50, 90, 90, 0.9f};   // A car,
    results.detections[results.nDetectNum++] = {10, 50, 50, 52, 52, 0.9f};  // a speck,
    results.detections[results.nDetectNum++] = {10, 50, 50, 90, 90, 0.9f};  // a sign.
    ASSERT_EQ(rig.detector.TsrRecognize(frame.get(), &results, rig.data.get()), 0);

    EXPECT_EQ(results.detections[2].class_number, code) << sign_class;
    // The count drops to 0 for a rejected sign, yet the entry still records its class and its
    // percentage, cut to a whole number.
    EXPECT_EQ(rig.data->tTsr.nCount, code != 10) << sign_class;
    EXPECT_EQ(rig.data->tTsr.tEntry[0].nClass, sign_class);
    EXPECT_EQ(rig.data->tTsr.tEntry[0].nScore, static_cast<int>(percent));
  }
}

// Sets up the four networks of the belt channel with two input sizes, 384 x 256 and 192 x 128.
// Cell (4, 4) is centred on pixel 36 in both, so one position gives different edges in the output
// for each size.
class CabinChannel : public testing::Test {
 protected:
  CabinChannel() {
    rig_.detector.QmSetHeadDetectModelPathName(heads_.path());
    rig_.detector.QmSetPhoneDetectModelPathName(phone_.path());
    rig_.detector.QmSetWheelDetectModelPathName(wheel_.path());
    rig_.detector.QmSetBeltDetectModelPathName(belt_.path());
    EXPECT_EQ(rig_.Init(DATA_CHANNEL_TYPE_BELT), 0);
  }

  static BoxLayers Large(int classes) { return BoxLayers::Plain(384, 256, classes); }
  static BoxLayers Small() { return BoxLayers::Plain(192, 128, 2); }

  HandNetwork heads_{"heads", Large(2).Put({4, 4, 0, 0.75}).Put({4, 4, 1, 0.625}).layers};
  HandNetwork phone_{"phone", Large(1).Put({4, 4, 0, 0.5}).Put({20, 20, 0, 0.875}).layers};
  HandNetwork wheel_{"wheel", Small().Put({4, 4, 0, 0.75}).Put({9, 9, 1, 0.5}).layers};
  HandNetwork belt_{"belt", Small().Put({4, 4, 0, 0.875}).Put({9, 9, 1, 0.625}).layers};
  DetectorRig rig_;
  HostFrame frame_{384, 256};
};

TEST_F(CabinChannel, FillsItsSevenSlots) {
  const Edges large{55.5, 46.906, 65.5, 55.344};  // 33 ... 39 of the network's pixels, both ways.
  const Edges small{110.5, 93.313, 130.5, 110.188};
  const struct {
    int object_class;
    float score;
    // The networks fill the slots in the order wheel, phone, belt, heads. The second class of the
    // wheel and belt networks passes on a score without a box, and object class 2 is skipped.
    Edges edges;
  } slots[] = {{0, 0.75f, small},  {1, 0.5f, {}},   {3, 0.5f, large},  // The weaker phone.
               {4, 0.875f, small}, {5, 0.625f, {}}, {6, 0.75f, large}, {7, 0.625f, large}};
  rig_.Process(frame_.get());
  ASSERT_EQ(rig_.objects(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(rig_.object(i).nClass, slots[i].object_class) << i;
    EXPECT_EQ(rig_.score(i), slots[i].score) << i;
    EXPECT_TRUE(HasEdges(rig_.object(i), slots[i].edges)) << i;
  }
}

TEST_F(CabinChannel, CanWaitForExactlyTwoHeads) {
  rig_.detector.SetUseBeltVaild(true);
  rig_.Process(frame_.get());
  EXPECT_EQ(rig_.score(kBeltMissingSlot), 0.625f);

  // One head is not enough: the missing-belt score is withheld, but the picture is not blamed for
  // it.
  heads_.layers = Large(2).Put({4, 4}).layers;
  rig_.Process(frame_.get());
  EXPECT_EQ(rig_.score(kBeltMissingSlot), 0);
  EXPECT_EQ(rig_.data->nDsmFlags, 0u);

  heads_.layers = Large(2).layers;
  rig_.Process(frame_.get());
  // The picture is the same as before, so these flags come from having found no head.
  EXPECT_EQ(rig_.data->nDsmFlags, kImageBlurred | kImageTooDark);
  // Three runs in total mean one each, all in the first frame; without two heads the other
  // networks are not run.
  EXPECT_EQ(phone_.runs + wheel_.runs + belt_.runs, 3);
}

}  // namespace
}  // namespace qm::detect
