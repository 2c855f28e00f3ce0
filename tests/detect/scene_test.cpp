// Every channel but the driver's, from a scene through the scripted networks to the area.

#include <gtest/gtest.h>

#include "sim/scene/face.h"
#include "sim/scene/forward_view.h"
#include "tests/detect/scene_rig.h"

namespace qm::detect {
namespace {

using sim::Camera;
using sim::Kind;

// Joins the rig to the test framework. A test fills in `scene`, calls Start for a channel and then
// Show for each frame, and reads the results through the rig.
class Scenes : public testing::Test, protected SceneRig {
 protected:
  // Init loads the models, so the path of any further model has to be set before this call.
  // Calling it again moves the same detector to another channel.
  void Start(_DATA_CHANNEL_TYPE_ type, const char* model) {
    detector.QmSetModelPathName(Model(model).c_str());
    ASSERT_EQ(Init(type), 0);
  }

  // Gives the first object of the class, so a second one of the same class has to be caught by a
  // check of objects(). When there is none the test is marked as failed, and the last slot is
  // returned so that the caller still has a valid reference.
  const _QM_ALGINPUTOBJECT& OfClass(int object_class) const {
    for (int i = 0; i < objects(); ++i) {
      if (object(i).nClass == object_class) return object(i);
    }
    ADD_FAILURE() << "no object of class " << object_class;
    return object(kMaxDetections - 1);
  }
};

// Runs the channels one after another on one detector. The table gives each channel's model,
// camera, input size, the part of the picture it sees, the class expected for each kind of figure,
// and the camera position it must report.
TEST_F(Scenes, EachChannelReportsItsFiguresWhereTheCameraSeesThem) {
  using Found = std::vector<std::pair<Kind, int>>;
  const Found traffic = {{Kind::kPerson, 0}, {Kind::kCyclist, 6}, {Kind::kCar, 1}};
  const Found heads = {{Kind::kHead, 1}};
  // Both regions are 1024 by 640 and are shown at 512 by 320, half their size. The expected boxes
  // are in coordinates of the whole picture, so the detector has to add the region's offset again:
  // for kAtRight, 256 camera pixels, or 128 in the halved picture.
  constexpr _QM_RECT kAtLeft{0, 80, 1024, 640};
  constexpr _QM_RECT kAtRight{256, 80, 1024, 640};
  const struct {
    _DATA_CHANNEL_TYPE_ type;
    const char* model;
    Camera camera;
    ImageSize size;
    _QM_RECT region;
    Found found;
    int position;
  } channels[] = {
      // clang-format off
      {DATA_CHANNEL_TYPE_BSD_RIGHT_REAR,  "bsd_detect",         Camera::kRightRear,    {512, 320}, kAtRight,     traffic, 0},
      {DATA_CHANNEL_TYPE_BSD_RIGHT_FRONT, "bsd_detect",         Camera::kRightFront,   {512, 320}, kAtLeft,      traffic, 3},
      {DATA_CHANNEL_TYPE_BSD_LEFT_FRONT,  "bsd_detect",         Camera::kLeftFront,    {512, 320}, kAtRight,     traffic, 7},
      {DATA_CHANNEL_TYPE_BSD_LEFT_REAR,   "bsd_detect",         Camera::kLeftRear,     {512, 320}, kAtLeft,      traffic, 5},
      {DATA_CHANNEL_TYPE_FISHEYE_FRONT,   "fisheye_bsd_detect", Camera::kFisheyeFront, {640, 320}, kWholeCamera, traffic, 1},
      {DATA_CHANNEL_TYPE_FISHEYE_RIGHT,   "fisheye_bsd_detect", Camera::kFisheyeRight, {640, 320}, kWholeCamera, traffic, 2},
      {DATA_CHANNEL_TYPE_FISHEYE_LEFT,    "fisheye_bsd_detect", Camera::kFisheyeLeft,  {640, 320}, kWholeCamera, traffic, 6},
      {DATA_CHANNEL_TYPE_FISHEYE_REAR,    "fisheye_bsd_detect", Camera::kFisheyeRear,  {640, 320}, kWholeCamera, traffic, 4},
      {DATA_CHANNEL_TYPE_PASSENGER_FRONT, "passenger_flow",     Camera::kFrontDoor,    {400, 224}, kWholeCamera, heads,   4},
      {DATA_CHANNEL_TYPE_PASSENGER_REAR,  "passenger_flow",     Camera::kRearDoor,     {400, 224}, kWholeCamera, heads,   5},
      {DATA_CHANNEL_TYPE_OVERBOARD,       "overboard_detect",   Camera::kLoad,         {256, 384}, {400, 0, 480, 720}, {{Kind::kLoad, 1}}, 0},
      // clang-format on
  };
  for (const auto& channel : channels) {
    SCOPED_TRACE(channel.type);
    scene.figures.clear();
    for (const auto& [kind, object_class] : channel.found) {
      scene.figures.push_back({channel.camera, kind, 511 + 170.0 * scene.figures.size(), 523});
      // Widths differ by class, 0, 120 and 20 pixels being added for classes 0, 6 and 1. A box
      // reported under another figure's class therefore fails IsAt by its width as well as by its
      // place.
      scene.figures.back().width_px += 20.0 * object_class;
    }
    // A copy is needed, because a vector cannot insert a range of its own elements into itself. It
    // also keeps the list without doubles for the checks below.
    const std::vector<sim::Figure> figures = scene.figures;
    scene.figures.insert(scene.figures.end(), figures.begin(), figures.end());  // Each seen twice.
    Start(channel.type, channel.model);
    Show(channel.camera, channel.size, channel.region);

    // The scene holds every figure twice at the same place, so this count is right only if the
    // doubles are merged.
    ASSERT_EQ(objects(), static_cast<int>(figures.size()));
    for (size_t i = 0; i < figures.size(); ++i) {
      const _QM_ALGINPUTOBJECT& found = OfClass(channel.found[i].second);
      EXPECT_TRUE(IsAt(found, sim::BoxOf(figures[i], 0)));
      EXPECT_NEAR(found.fWeight, 0.9, 1e-3);
      EXPECT_EQ(found.nCameraPos, channel.position);
    }
  }
}

// A tail class of 0 means that the kind has no tail, and then just the body may be reported. The
// expected boxes are computed from the same scene by ForwardView, at a near and a far distance.
TEST_F(Scenes, ForwardReportsBodiesAndTails) {
  const struct {
    Kind kind;
    int body, tail;
  } kinds[] = {{Kind::kCar, 1, 20}, {Kind::kBus, 2, 22},   {Kind::kTruck, 3, 19},
               {Kind::kVan, 4, 21}, {Kind::kPerson, 0, 0}, {Kind::kCyclist, 6, 0},
               {Kind::kSign, 10, 0}};
  Start(DATA_CHANNEL_TYPE_ADAS, "adas_detect");
  for (const auto& [kind, body, tail] : kinds) {
    for (const double gap_m : {12.0, 45.0}) {
      SCOPED_TRACE(testing::Message() << "class " << body << " at " << gap_m);
      scene.road_users = {{kind, gap_m, 0, 2.5}};
      Show(Camera::kForward, {1024, 512});
      const sim::Sighting seen = sim::ForwardView(scene, 0).Sightings().at(0);
      ASSERT_EQ(objects(), tail != 0 ? 2 : 1);
      EXPECT_TRUE(IsAt(OfClass(body), seen.body));
      EXPECT_TRUE(tail == 0 || IsAt(OfClass(tail), seen.tail));
    }
  }
}

// Wraps the scripted network so that the cells it draws are recorded on their way to the detector,
// then compares them with what reaches the shared area.
TEST_F(Scenes, ForwardPlanesAreExactlyWhatTheNetworkDrew) {
  scene.road.lines = {{-1.75, sim::LaneLine::Style::kSolid, true},
                      {2, sim::LaneLine::Style::kCurb}};
  scene.road.crosswalks = {{15}};
  std::vector<uint8_t> drawn;
  zq::platform::Network network = sim::ScriptedNetwork("adas_detect");
  // The original function is copied into the capture before the member is overwritten. Calling
  // network.run from inside would call this wrapper again without end. `drawn` is held by
  // reference and grows with each run, so the comparison below holds for a single Show.
  network.run = [&drawn, run = network.run](const auto& input, auto& layers) {
    run(input, layers);
    for (const int16_t value : layers[0].data) drawn.push_back(value > 0);
    return true;
  };
  zq::platform::RegisterNetwork("adas_detect", network);

  Start(DATA_CHANNEL_TYPE_ADAS, "adas_detect");
  Show(Camera::kForward, {1024, 512});
  // Makes sure that there is something to compare; two blank planes would match as well.
  EXPECT_GT(std::count(drawn.begin(), drawn.end(), 1), 500);
  EXPECT_TRUE(std::vector(data->SegData, std::end(data->SegData)) == drawn);
}

TEST_F(Scenes, AnEmptyRoadIsNotACoveredCamera) {
  // The cover lasts from second 1 up to but not including second 2. The flag has to be down on the
  // bare road at 0, up at 1, and down again with the first open frame at 2.
  scene.covers = {{Camera::kForward, 1, 2}};
  Start(DATA_CHANNEL_TYPE_ADAS, "adas_detect");
  for (const int t_s : {0, 1, 2}) {
    Show(Camera::kForward, {1024, 512}, kWholeCamera, t_s);
    EXPECT_EQ(data->nCameraShield, t_s == 1) << t_s;
  }
}

TEST_F(Scenes, FaceCountReportsEightyOfAHundredAndTwentyHeads) {
  // Six rows of twenty heads, at x from 60 to 1200 and y from 120 to 620, which is forty more than
  // the output takes.
  for (int i = 0; i < 120; ++i) {
    scene.figures.push_back(
        {Camera::kCabin, Kind::kHead, 60.0 + i % 20 * 60, 120.0 + i / 20 * 100, 30, 44});
  }
  for (const auto type : {DATA_CHANNEL_TYPE_FACE_COUNT, DATA_CHANNEL_TYPE_FACE_COUNT_EXT}) {
    Start(type, "face_count");
    Show(Camera::kCabin, {1024, 512});
    ASSERT_EQ(objects(), 80);
    for (int i = 0; i < objects(); ++i) {  // Square in the network's pixels.
      // Output coordinates span 640 by 360 and the network's input 1024 by 512, so each side is
      // scaled back before comparing. The figures themselves are drawn 30 by 44.
      EXPECT_NEAR((object(i).fRight - object(i).fLeft) * 1024 / 640,
                  (object(i).fBottom - object(i).fTop) * 512 / 360, 1e-3);
    }
  }
}

TEST_F(Scenes, HeadBlurMasksExactlyTheHead) {
  scene.figures = {{Camera::kCabin, Kind::kHead, 640, 360, 80, 90}};  // 600 ... 680 by 270 ... 360
  Start(DATA_CHANNEL_TYPE_HEAD_BLUR, "headblur_detect");
  Show(Camera::kCabin, {640, 320});
  // The mask has 320 by 160 cells for a picture of 1280 by 720, so a cell is 4 pixels wide and 4.5
  // high. The head's edges fall at 600 / 4 = 150, 680 / 4 = 170, 270 / 4.5 = 60 and 360 / 4.5 =
  // 80, with the right and lower edges excluded.
  for (int i = 0; i < 320 * 160; ++i) {
    const int x = i % 320;
    const int y = i / 320;
    ASSERT_EQ(data->SegData[i], x >= 150 && x < 170 && y >= 60 && y < 80) << x << ", " << y;
  }
}

TEST_F(Scenes, TheSeatBeltChannelTellsWornFromMissing) {
  Start(DATA_CHANNEL_TYPE_DSM_BELT, "belt_detect_ex");
  for (const int worn : {0, 1}) {
    scene.driver.belt = worn;
    Show(Camera::kDriver, {384, 256});
    ASSERT_EQ(objects(), 1);
    EXPECT_TRUE(IsAt(OfClass(1 + worn), sim::BeltBox(sim::FaceOf(scene.driver, 0))));
  }
}

// Each finding has a fixed slot here, so objects are read by slot and not searched for by class.
// The four models have to be named before Init.
TEST_F(Scenes, TheCabinShowsConductAndMisconduct) {
  detector.QmSetHeadDetectModelPathName(Model("head_detect").c_str());
  detector.QmSetPhoneDetectModelPathName(Model("phone_detect").c_str());
  detector.QmSetWheelDetectModelPathName(Model("wheel_detect").c_str());
  detector.QmSetBeltDetectModelPathName(Model("belt_detect").c_str());
  ASSERT_EQ(Init(DATA_CHANNEL_TYPE_BELT), 0);

  Show(Camera::kCabin, {384, 256});
  EXPECT_TRUE(IsAt(object(kFirstHeadSlot), sim::kCabinHead));
  EXPECT_TRUE(IsAt(object(kWheelSlot), sim::kCabinWheel));
  EXPECT_TRUE(IsAt(object(kBeltWornSlot), sim::kCabinBody));
  EXPECT_EQ(score(kHandsOffSlot) + score(kPhoneSlot) + score(kBeltMissingSlot), 0);

  // These values bring on all the misconduct at once: the phone, the hands off the wheel and the
  // missing belt.
  scene.cabin = {1, 0, 0, 1};
  Show(Camera::kCabin, {384, 256});
  EXPECT_TRUE(IsAt(object(kPhoneSlot), sim::kCabinPhone));
  for (const int slot : {kHandsOffSlot, kPhoneSlot, kBeltMissingSlot}) EXPECT_GT(score(slot), 0.8);
}

TEST_F(Scenes, CargoAndWaterFollowTheLoad) {
  Start(DATA_CHANNEL_TYPE_CARGO, "cargo_detect");
  // Class 0 is not used for a state; states 0 to 4 come out as classes 1 to 5.
  for (int state = 0; state < 5; ++state) {
    scene.load.cargo_state = state;
    Show(Camera::kLoad, {160, 96});
    EXPECT_GT(OfClass(state + 1).fWeight, 0.99) << state;
  }

  // This path is set before Start, which turns the detector from cargo to water and loads both of
  // that channel's models.
  detector.QmSetWaterModelPathName(Model("water_detect").c_str());
  Start(DATA_CHANNEL_TYPE_WATER, "injector_detect");
  for (const int empty : {0, 1}) {
    scene.load.tank_empty = empty;
    Show(Camera::kLoad, {1280, 720});
    // Object 0 holds two points rather than a box, so its left and right edges are equal. Object 1
    // matters by its score alone, near 1 for a filled tank and near 0 for an empty one.
    ASSERT_EQ(objects(), 2);
    // A cell is 8 working pixels, and is taken to lie half a cell left of its centre and one below.
    EXPECT_TRUE(HasEdges(object(0), {320 - 4, 60 + 7.5, 320 - 4, 105 + 7.5}, 4));
    EXPECT_NEAR(score(1), 1 - empty, 0.01);
  }
}

}  // namespace
}  // namespace qm::detect
