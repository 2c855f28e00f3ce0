/*
 * Sends parameter requests to a manager and checks the answer, the notification, the image written
 * back, the store and the messages that follow. A table holds one accepted payload per kind of
 * request together with the places where it must show up; one test walks it in full and across a
 * restart, another feeds its shortened forms. Further tests take single records and pin down which
 * values are refused with -3, which are accepted but corrected, and what a calibration adds to the
 * image. The fixture boots from the factory image, and the tests call Run to let time pass, so the
 * order of request, Run and Take decides what a check sees.
 */
#include <limits>

#include "tests/params/terminal.h"

namespace test {
namespace {

using namespace zq::rpc;
using testing::ElementsAre;
using testing::IsEmpty;

using Manager = CParamCfgMng;

// Gives the call the common shape of Request::set. The fixed true is the check of the vanishing
// point; the test that needs both settings calls the manager directly.
int SetWarn(Manager& m, ByteView r, uint16_t source) {
  return m.ASI_Set_AlgoWarnParam(r, source, true);
}
int SetDemarcation(Manager& m, ByteView r, uint16_t source) {
  return m.ASI_Set_BSDDemarcateRegin(r, source, false);
}

// One row of the table. The payload is expected unchanged at every one of image_offsets, and
// messages lists exactly what Settle must return after this request alone.
struct Request {
  const char* name;
  std::function<int(Manager&, ByteView, uint16_t)> set;
  Bytes payload;
  std::vector<size_t> image_offsets;
  std::vector<int> messages;
  std::function<Bytes()> stored;  ///< Null when the store cannot give the record back
};

// Builds a reader for a record of the store. The getter and the size are captured by value and
// Store() is called only when the reader runs, so one reader works before and after a restart. The
// getter's result is dereferenced, so this is only for records that the store does hold. The slice
// leaves out whatever the record has beyond the payload.
template <typename Getter>
std::function<Bytes()> Stored(Getter getter, size_t size) {
  return [=] { return Slice(Raw(*(Store().*getter)()), 0, size); };
}

// The ten 16-bit values start at byte 4 and fill the record exactly: 4 + 10 * 2 = 24.
Bytes Doors() {
  Bytes doors = With(Bytes(24), 0, "01 55 11");
  Put<uint16_t>(doors, 4, {1280, 720, 10, 20, 300, 400, 500, 60, 1280, 720});
  return doors;
}

// The refusal tests change single fields of this record, so its layout matters there: the mark 55
// in byte 0, the height in mm at 4, the lens at 8, the pixel size at 12 and the bands at 24, where
// 11, 22, 33 and 44 must grow outwards.
Bytes BsdCamera() {
  Bytes camera = With(Bytes(48), 0, "55 02 01 03");
  Put<uint32_t>(camera, 4, {2100, 2500, 31'250});
  Put<uint16_t>(camera, 16, {1234, 500, 600, 100, 11, 22, 33, 44});
  return With(camera, 36, "0A 14 1E 50 05");
}

/// One of each request, already within the clamps.
std::vector<Request> EveryRequest() {
  using S = zq_svc_param_mgr;
  // The store keeps this camera in another form, so the reader converts it back before comparing.
  // Byte 0 starts as 00 while the payload has 55, so the comparison only holds if the conversion
  // sets the mark itself. Bytes 1 and 2 are filled in beforehand with the payload's own values.
  const auto stored_camera = [] {
    auto camera = As<CVemla_BSDCameraCalibParam>(Hex("00 02 01"));
    S::CvtQmCalibToAsiBsdCam(*Store().GetQmBsdCalibParams(3), camera);
    return Raw(camera);
  };
  return {
      {"warn",
       SetWarn,
       With(Ramp(56, 1), 48, "09 1E 00 00 80 02 68 01"),
       {32},
       {},
       Stored(&S::GetAdapterAsiWarnParam, 56)},
      {"camera",
       &Manager::ASI_Set_AdasCamParam,
       Hex("96 14 64 F1 91 01 F5 01"),
       {88},
       {3},
       Stored(&S::GetAdapterAsiADASCam, 8)},
      {"bsd conf",
       &Manager::ASI_Set_BSDConfig,
       Ramp(12, 1),
       {104, 196, 288, 380, 472, 564},
       {},
       Stored(&S::GetAdapterAsiBsdConf, 12)},
      {"demarcation",
       SetDemarcation,
       Demarcation(3, 1),
       {300},
       {7},
       [] { return Raw(Store().GetAdapterAsiBsdParam(3, 1)->Demarcate); }},
      {"ext",
       &Manager::ASI_Set_AlgoExtParam,
       With(With(Ramp(40, 1), 0, "55 28 12 00"), 33, "01 24 23"),
       {656},
       {19},
       Stored(&S::GetAdapterAsiAlgoParamExt, 40)},
      {"overload",
       &Manager::ASI_Set_OverLoadParamp,
       LoadRegion(7),
       {776},
       {8},
       Stored(&S::GetAdapterAsiOverloadParm, 36)},
      {"bsd camera", &Manager::ASI_Set_BSDCamCalibParam, BsdCamera(), {1276}, {}, stored_camera},
      {"ext2",
       &Manager::ASI_Set_AlgoExtParam2,
       [] {
         // The events are laid over the ramp last, from byte 2 on, so that their switches and
         // times are valid values and not ramp bytes.
         Bytes ext2 = With(Ramp(66, 1), 0, "05 55");
         Put(ext2, 2, RampOfEvents(3));
         return ext2;
       }(),
       {1660},
       {22},
       Stored(&S::GetAdapterAsiAlgoParamExt2, 66)},
      {"8103",
       &Manager::ASI_Set_Algo8103ParamExt,
       With(Ramp(136, 1), 6, "01 FF"),
       {1728},
       {},
       Stored(&S::GetAdapterAsi8103ParamExt, 136)},
      {"speeds",
       &Manager::ASI_Set_AlgoWarnSpeed2,
       With(Ramp(48, 1), 1, "55"),
       {1864},
       {},
       Stored(&S::GetAdapterAsiAlgoWarnSpeed2, 48)},
      {"doors",
       &Manager::ASI_Set_WaterParam,
       Doors(),
       {1912},
       {24},
       Stored(&S::GetAdapterAsiPassenger, 24)},
      {"water conf", &Manager::ASI_Set_WaterConf, Ramp(8, 1), {1936}, {}, nullptr},
  };
}

// The constructor boots from the factory image, so a test can use FactoryImage() as the state
// before its first request.
class SetRequest : public Terminal {
 protected:
  SetRequest() { Boot(FactoryImage()); }

  // Also moves the time on by 250 ms, which callers have to count in: the table test adds 750 ms
  // to reach one full second.
  Bytes ImageNow() {
    Run(250);
    return LastSent(143);
  }

  /// The messages to the algorithm manager once everything has been applied.
  std::vector<int> Settle() {
    Run(10'000);
    return link_->Take().messages;
  }
};

// The expected image grows from request to request, so each write-back also proves that the
// earlier records were left alone. Byte 25 is the source byte, which becomes FF for requests from
// kSourceHost.
TEST_F(SetRequest, IsNotifiedWrittenBackAppliedAndSurvivesARestart) {
  Bytes image = With(FactoryImage(), 25, "FF");
  for (const Request& request : EveryRequest()) {
    SCOPED_TRACE(request.name);
    // The blind-spot configuration is the one with several places: six copies, 92 bytes apart,
    // from 104 to 564.
    for (const size_t offset : request.image_offsets) Put(image, offset, request.payload);
    EXPECT_EQ(request.set(*manager_, View(request.payload), kSourceHost), 0);
    const Bytes notification = LastSent(192);
    EXPECT_EQ(notification.at(1), 3);
    // The notification carries the image's bytes 32 to 811, four bytes further on. That ends
    // exactly with the overload record (776 + 36 = 812), so the records from 1276 on are checked
    // through the write-back alone.
    EXPECT_TRUE(Same(Slice(notification, 36, 780), Slice(image, 32, 780)));
    EXPECT_TRUE(Same(ImageNow(), WriteBackOf(image)));

    // With the 250 ms spent in ImageNow this makes one second, during which nothing may reach the
    // algorithm manager. Only then does Settle let the request be applied. Take also empties the
    // list, so messages from one request do not count for the next.
    Run(750);
    EXPECT_THAT(link_->Take().messages, IsEmpty());
    EXPECT_EQ(Settle(), request.messages);
    EXPECT_TRUE(!request.stored || Same(request.stored(), request.payload));
  }

  // Nothing is set after this restart, so the records compared below can only have come out of the
  // written image.
  EXPECT_TRUE(Same(Boot(WriteBackOf(image)), WriteBackOf(image)));
  for (const Request& request : EveryRequest()) {
    EXPECT_TRUE(!request.stored || Same(request.stored(), request.payload)) << request.name;
  }
}

TEST_F(SetRequest, CutShortOrInvalidChangesNothing) {
  for (const Request& request : EveryRequest()) {
    // Starts at the empty request and stops one byte short of the full one. The first prefix that
    // is not refused ends the test, because later checks rely on nothing having been taken.
    for (size_t size = 0; size < request.payload.size(); ++size) {
      ASSERT_EQ(request.set(*manager_, View(Slice(request.payload, 0, size)), kSourceHost), -3)
          << request.name << " " << size;
    }
  }
  manager_->MA_RestoreAlgoParam(View(Hex("00")));
  // These three ramps carry the 55 one byte away from where an accepted payload has it. The first
  // extended record wants it in byte 0 but gets it in byte 1; the other two want it in byte 1 but
  // get it in byte 0.
  EXPECT_EQ(manager_->ASI_Set_AlgoExtParam(View(Ramp(40, 0x54)), kSourceHost), -3);
  EXPECT_EQ(manager_->ASI_Set_AlgoExtParam2(View(Ramp(68, 0x55)), kSourceHost), -3);
  EXPECT_EQ(manager_->ASI_Set_AlgoWarnSpeed2(View(Ramp(48, 0x55)), kSourceHost), -3);
  EXPECT_EQ(manager_->ASI_Set_BSDCamCalibParam(View(With(BsdCamera(), 1, "05")), kSourceHost), -3);
  EXPECT_EQ(manager_->ASI_Set_BSDCamCalibParam(View(With(BsdCamera(), 0, "54")), kSourceHost), -3)
      << "not marked valid";
  EXPECT_EQ(SetDemarcation(*manager_, View(Demarcation(5, 1)), kSourceHost), -3);
  EXPECT_EQ(SetDemarcation(*manager_, View(With(Demarcation(3, 1), 12, "33")), kSourceHost), -3);
  EXPECT_EQ(SetDemarcation(*manager_, View(With(Demarcation(3, 1), 2, "10")), kSourceHost), -3);
  // Waits well past the second after which an accepted request would be applied, so a late effect
  // would be seen too.
  Run(2000);
  EXPECT_THAT(link_->Take().indications, IsEmpty());

  // A request that changes only the source byte shows what the working copies hold.
  EXPECT_EQ(manager_->ASI_Set_WIDToWDTMap(View(Ramp(8, 1)), kSourceHost), -9);
  manager_->ASI_On_DsmCalib(0);
  EXPECT_TRUE(Same(ImageNow(), WriteBackOf(FactoryImage())));
}

Bytes Float(float value) { return Raw(value); }

// Overwrites the picture size at bytes 4 and 8, to which the record's coordinates refer. The zones
// themselves stay as they are, so only the scaling changes.
Bytes Sized(Bytes demarcation, uint32_t width, uint32_t height) {
  Put<uint32_t>(demarcation, 4, {width, height});
  return demarcation;
}

/// The second extended record as the factory has it, with one event's group changed.
Bytes Ext2With(size_t group, const char* six_bytes) {
  // Groups are six bytes long and start at byte 2, so group 9 begins at 56. Within a group come
  // the switch, the time, a 16-bit interval, the upper speed and the lower speed.
  return With(Slice(FactoryImage(), 1660, 68), 2 + 6 * group, six_bytes);
}

/// The right rear camera's zones with every edge from row `top` down to row `bottom`, side by side.
Bytes ZonesOnRows(uint32_t top, uint32_t bottom) {
  // The edges lie 100 columns apart and each leans by 10, so they stay in order and have room
  // between them whatever the rows are. Only the height can then decide whether the record is
  // taken.
  Bytes record = Demarcation(3, 1);
  Put<uint32_t>(record, 12, {top});
  Put<uint32_t>(record, 16, {100, top, 110, bottom});  // the vehicle's edge
  Put<uint32_t>(record, 32, {400, top, 410, bottom, 300, top, 310, bottom, 200, top, 210, bottom});
  return record;
}

/// A load region of the rectangle from (left, top) to (right, bottom), clockwise.
Bytes LoadBox(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
  Bytes region = LoadRegion(0);
  Put<uint16_t>(region, 4, {left, top, right, top, right, bottom, left, bottom});
  return region;
}

// Values that fit their fields but with which no function could work as they say: a camera that no
// vehicle carries, zones that no point falls in once the record's own size scales them, a threshold
// that is no number, a switched-on event that no speed can warn at, a block of no known type. Each
// is refused, and what is stored, installed and written back stays as it was.
TEST_F(SetRequest, RefusesWhatNoFunctionCouldWorkWith) {
  // Group numbers for Ext2With, counted from 0, which is why the one called group 3 below has the
  // number 2.
  constexpr size_t kPcw = 0, kCross = 1, kUnused3 = 2, kOccupy = 9;
  // This is also the factory's camera, which the check after the loop relies on: 200 cm high, no
  // front distance, 125 cm from one side of a vehicle 250 cm wide. The lengths named below fit
  // 12.5 mm for each unit of the last 16-bit word, as 4801 gives 60,012.5 mm and 4799 gives
  // 59,987.5 mm.
  const Bytes camera = Hex("C8 00 7D FA 16 03 70 03");
  const Bytes zones = Demarcation(3, 1);
  // The threshold is the float at byte 4. 00 00 C0 7F is 0x7FC00000 in little-endian order, a
  // quiet NaN.
  const Bytes conf = Ramp(12, 1);
  // Each payload differs from a working one in as little as possible, so that the refusal points
  // at one rule. The load region made from a ramp lies on a line because each point is 0x0404
  // further than the last in both x and y.
  const struct {
    const char* name;
    decltype(Request::set) set;
    Bytes payload;
  } cases[] = {
      {"camera all zero", &Manager::ASI_Set_AdasCamParam, Bytes(8)},
      {"camera 5 cm high", &Manager::ASI_Set_AdasCamParam, With(camera, 0, "05")},
      {"camera 49 cm high", &Manager::ASI_Set_AdasCamParam, With(camera, 0, "31")},
      {"vehicle 5 cm wide", &Manager::ASI_Set_AdasCamParam, With(camera, 2, "02 05")},
      {"vehicle 99 cm wide", &Manager::ASI_Set_AdasCamParam, With(camera, 2, "31 63")},
      {"vehicle 126 mm long", &Manager::ASI_Set_AdasCamParam, With(camera, 4, "00 00 00 00")},
      {"vehicle 988 mm long", &Manager::ASI_Set_AdasCamParam, With(camera, 4, "05 00 4F 00")},
      {"front distance of 1.5 m on a vehicle 1001 mm long", &Manager::ASI_Set_AdasCamParam,
       Hex("C8 96 7D FA 05 00 50 00")},
      {"vehicle 60,013 mm long", &Manager::ASI_Set_AdasCamParam, With(camera, 4, "67 12 C1 12")},
      {"vehicle 819 m long", &Manager::ASI_Set_AdasCamParam, With(camera, 4, "FF FF 00 00")},
      {"zones of a 1 x 1 picture", SetDemarcation, Sized(zones, 1, 1)},
      {"zones of a huge picture", SetDemarcation, Sized(zones, UINT32_MAX, UINT32_MAX)},
      {"zones twice too wide", SetDemarcation, Sized(zones, 2560, 720)},
      // The right rear camera's edges in their order, but all on one row, or on two neighbouring
      // ones, which the layer halves to one.
      {"zones on one row", SetDemarcation, ZonesOnRows(700, 700)},
      {"zones one pixel high", SetDemarcation, ZonesOnRows(700, 701)},
      {"threshold NaN", &Manager::ASI_Set_BSDConfig, With(conf, 4, "00 00 C0 7F")},
      {"threshold infinite", &Manager::ASI_Set_BSDConfig,
       [&] {
         Bytes c = conf;
         Put(c, 4, Float(-std::numeric_limits<float>::infinity()));
         return c;
       }()},
      {"pedestrian below 0 km/h", &Manager::ASI_Set_AlgoExtParam2,
       Ext2With(kPcw, "01 01 3C 00 00 00")},
      {"cross-walk 30 to 20 km/h", &Manager::ASI_Set_AlgoExtParam2,
       Ext2With(kCross, "01 01 3C 00 14 1E")},
      {"lane occupation below 0 km/h", &Manager::ASI_Set_AlgoExtParam2,
       Ext2With(kOccupy, "01 12 2C 01 00 00")},
      {"blind spot below 0 km/h", &Manager::ASI_Set_AlgoExtParam,
       With(Slice(FactoryImage(), 656, 40), 33, "01 00 00")},
      {"blind spot 30 to 20 km/h", &Manager::ASI_Set_AlgoExtParam,
       With(Slice(FactoryImage(), 656, 40), 33, "01 14 1E")},
      {"blind-spot camera at 0 mm", &Manager::ASI_Set_BSDCamCalibParam,
       With(BsdCamera(), 4, "00 00")},
      {"blind-spot camera at 65.5 m", &Manager::ASI_Set_BSDCamCalibParam,
       With(BsdCamera(), 4, "FF FF")},
      {"blind-spot lens of 0", &Manager::ASI_Set_BSDCamCalibParam,
       With(BsdCamera(), 8, "00 00 00 00")},
      {"blind-spot lens of 1 um", &Manager::ASI_Set_BSDCamCalibParam,
       With(BsdCamera(), 8, "01 00 00 00")},
      {"blind-spot pixels of 0", &Manager::ASI_Set_BSDCamCalibParam,
       With(BsdCamera(), 12, "00 00 00 00")},
      {"blind-spot bands of 0", &Manager::ASI_Set_BSDCamCalibParam,
       With(BsdCamera(), 24, "00 00 00 00 00 00 00 00")},
      {"blind-spot bands inwards", &Manager::ASI_Set_BSDCamCalibParam,
       With(BsdCamera(), 24, "21 00 16 00 0B 00")},
      {"load region of one point", &Manager::ASI_Set_OverLoadParamp, Bytes(36)},
      {"load region on a line", &Manager::ASI_Set_OverLoadParamp, Ramp(36, 7)},
      {"load region right of the picture", &Manager::ASI_Set_OverLoadParamp,
       [] {
         Bytes region = LoadRegion(0);
         // Bytes 4, 8, 12 and 16 hold the x of the four points. All go to 1280, one column past
         // the last one of the picture, and the second then to 1300, so that the region has some
         // width and fails for its place.
         for (size_t x = 4; x < 20; x += 4) Put<uint16_t>(region, x, {1280});
         Put<uint16_t>(region, 8, {1300});
         return region;
       }()},
      {"load region of one pixel", &Manager::ASI_Set_OverLoadParamp, LoadBox(600, 300, 601, 301)},
      {"load region a pixel high", &Manager::ASI_Set_OverLoadParamp, LoadBox(100, 300, 1100, 301)},
      {"load region a pixel wide at x 1279", &Manager::ASI_Set_OverLoadParamp,
       LoadBox(1279, 0, 1400, 719)},
      {"8103 of type 0", &Manager::ASI_Set_Algo8103ParamExt, With(Ramp(136, 1), 6, "00 00")},
      {"8103 of type 3", &Manager::ASI_Set_Algo8103ParamExt, With(Ramp(136, 1), 6, "03 00")},
      {"8103 items cut", &Manager::ASI_Set_Algo8103ParamExt, With(Ramp(136, 1), 6, "02 22")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.set(*manager_, View(c.payload), kSourceHost), -3) << c.name;
  }
  // All refusals come before this single wait, so one late message from any of them would show.
  Run(2000);
  EXPECT_THAT(link_->Take().messages, IsEmpty());
  EXPECT_TRUE(Same(Slice(Raw(*Store().GetAdapterAsiADASCam()), 0, 8), camera));
  // The factory's height for this position. The refused payloads were built on a record with 2100
  // mm or carried a changed height, so a partly stored one would be noticed.
  EXPECT_EQ(Store().GetQmBsdCalibParams(3)->nCameraHeight, 1800);
  EXPECT_TRUE(Same(Slice(Raw(*Store().GetAdapterAsiAlgoParamExt()), 0, 40),
                   Slice(FactoryImage(), 656, 40)));
  EXPECT_TRUE(Same(Slice(Raw(*Store().GetAdapterAsiAlgoParamExt2()), 0, 68),
                   Slice(FactoryImage(), 1660, 68)));
  // The source 0 leaves byte 25 as the factory has it, so the image that this request causes to be
  // written must equal the factory's in full.
  manager_->ASI_On_DsmCalib(0);
  EXPECT_TRUE(Same(ImageNow(), WriteBackOf(FactoryImage())));

  // The same checks let through what works: the lowest camera on the narrowest vehicle, zones that
  // their own size scales into the picture, and a window of no speed on an event that is off, or
  // on one that the service does not read.
  const struct {
    // Several rows are the near neighbours of refused ones and mark the limit from the other side.
    // Zones on rows 700 and 701 both halve to 350 and are refused, while 700 and 702 give 350 and
    // 351 and are taken. A front distance of 1 m still fits a vehicle of 1001 mm, 1.5 m does not.
    const char* name;
    decltype(Request::set) set;
    Bytes payload;
  } taken[] = {
      {"camera 50 cm high, 100 cm wide", &Manager::ASI_Set_AdasCamParam,
       Hex("32 00 32 64 16 03 70 03")},
      {"front distance of 1 m on a vehicle 1001 mm long", &Manager::ASI_Set_AdasCamParam,
       Hex("C8 64 7D FA 05 00 50 00")},
      {"vehicle 59,988 mm long", &Manager::ASI_Set_AdasCamParam, With(camera, 4, "65 12 BF 12")},
      {"zones of a 640 x 360 picture", SetDemarcation, Sized(zones, 640, 360)},
      {"zones two pixels high", SetDemarcation, ZonesOnRows(700, 702)},
      {"load region of the last four pixels either way", &Manager::ASI_Set_OverLoadParamp,
       LoadBox(1276, 716, 1279, 719)},
      {"vehicle 255 cm wide, camera at its right side", &Manager::ASI_Set_AdasCamParam,
       Hex("C8 00 FF FF 16 03 70 03")},
      {"vehicle 201 cm wide, camera at its right side", &Manager::ASI_Set_AdasCamParam,
       Hex("C8 00 C9 C9 16 03 70 03")},
      {"zones without a size", SetDemarcation, Sized(zones, 0, 0)},
      {"blind spot up to 1 km/h", &Manager::ASI_Set_AlgoExtParam,
       With(Slice(FactoryImage(), 656, 40), 33, "01 01 00")},
      {"pedestrian off", &Manager::ASI_Set_AlgoExtParam2, Ext2With(kPcw, "00 01 3C 00 00 00")},
      {"group 3 on", &Manager::ASI_Set_AlgoExtParam2, Ext2With(kUnused3, "01 01 3C 00 00 00")},
      {"pedestrian up to 1 km/h", &Manager::ASI_Set_AlgoExtParam2,
       Ext2With(kPcw, "01 01 3C 00 01 00")},
  };
  // Comes after the comparison with the factory image, since from here on the requests do change
  // the working copies.
  for (const auto& c : taken) {
    EXPECT_EQ(c.set(*manager_, View(c.payload), kSourceHost), 0) << c.name;
  }
}

// The pedestrian and urban collision times stop short of the 10 s of a target that is no danger,
// and an interval of 0 counts as 1 s, as it does everywhere else.
TEST_F(SetRequest, TheFurtherWarningTimesAreHeldBelowTheTimeOfNoDanger) {
  // Offsets in the second extended record: byte 1 of group 0, byte 1 of group 3 (2 + 18 + 1) and
  // the interval of group 9. The pedestrian time counts whole seconds, so it stops at 9; the urban
  // time counts tenths, so it stops at 99, which is 9.9 s.
  constexpr size_t kPcwTime = 3, kUrbanTime = 21, kOccupyDua = 2 + 6 * 9 + 2;
  const struct {
    size_t offset;
    const char* sent;
    const char* kept;
  } cases[] = {{kPcwTime, "09", "09"},         {kPcwTime, "0A", "09"},
               {kPcwTime, "FF", "09"},         {kUrbanTime, "63", "63"},
               {kUrbanTime, "64", "63"},       {kUrbanTime, "FF", "63"},
               {kOccupyDua, "00 00", "01 00"}, {kOccupyDua, "02 00", "02 00"}};
  for (const auto& c : cases) {
    const Bytes sent = With(Slice(FactoryImage(), 1660, 68), c.offset, c.sent);
    EXPECT_EQ(manager_->ASI_Set_AlgoExtParam2(View(sent), kSourceHost), 0);
    // The whole record is compared, so the correction must touch the one field and leave its
    // neighbours as sent.
    EXPECT_TRUE(Same(Slice(ImageNow(), 1660, 68), With(sent, c.offset, c.kept)))
        << c.offset << " " << c.sent;
  }
}

TEST_F(SetRequest, TakesTheShortFormsOfOlderHostsAndClampsValues) {
  // Bases for the expected records. A short form replaces only the bytes it brings; the rest, and
  // the leading bytes with mark and version, stay as the factory has them.
  const Bytes ext = Slice(FactoryImage(), 656, 40);
  const Bytes ext2 = Slice(FactoryImage(), 1660, 68);
  // The camera rows show three clamps: the side distance FA is held to the width 64, the first
  // 16-bit word is raised from 3 to 5, and the second is kept at least 5 above the first, so 96
  // and 98 become 96 and 101, and 4652 and 0 become 4652 and 4657. The last row sends 41 as the
  // lane distance, which is beyond the coded range and becomes 20.
  const struct {
    decltype(Request::set) set;
    Bytes payload;
    size_t offset;
    Bytes expected;
  } cases[] = {
      {&Manager::ASI_Set_AlgoExtParam, Hex("55 08 10 00 01 02 03 04"), 656,
       With(ext, 4, "01 02 03 04")},
      {&Manager::ASI_Set_AlgoExtParam, Slice(With(With(ext, 2, "11"), 33, "0C"), 0, 38), 656,
       With(ext, 33, "02")},
      {&Manager::ASI_Set_AlgoExtParam2, Slice(With(ext2, 0, "00 55 01"), 0, 62), 1660,
       With(ext2, 2, "01")},
      {&Manager::ASI_Set_AlgoExtParam2, Slice(With(With(ext2, 0, "01"), 64, "07"), 0, 65), 1660,
       With(ext2, 64, "07")},
      {&Manager::ASI_Set_AdasCamParam, Hex("32 00 FA 64 03 00 50 00"), 88,
       Hex("32 00 64 64 05 00 50 00")},
      {&Manager::ASI_Set_AdasCamParam, Hex("C8 00 7D FA 60 00 62 00"), 92, Hex("60 00 65 00")},
      {&Manager::ASI_Set_AdasCamParam, Hex("C8 00 7D FA 2C 12 00 00"), 92, Hex("2C 12 31 12")},
      {SetWarn, With(Slice(FactoryImage(), 32, 56), 48, "29"), 80, Hex("14")},
  };
  // The cases share one boot. A later request for the same record brings the bytes that an earlier
  // one changed, so nothing is left over in the comparison.
  for (const auto& c : cases) {
    EXPECT_EQ(c.set(*manager_, View(c.payload), kSourceHost), 0);
    EXPECT_TRUE(Same(Slice(ImageNow(), c.offset, c.expected.size()), c.expected));
  }
}

// A warning time, detection time or interval that fits its field but would switch its warning off,
// or make it a continuous tone, is held to the nearest working value, answered 0, and kept so in
// the store and the image. Collision and headway times stop short of the 10 s that the layer gives
// a target that is no danger.
TEST_F(SetRequest, TheWarningRecordKeepsEveryWarningAlive) {
  // Offsets in the 56-byte warning record. The collision and headway times count tenths of a
  // second and are held to 5 to 99, thus 0.5 s to 9.9 s. The last three are little-endian
  // intervals in tenths, where 0A 00 is the lowest, 1 s.
  constexpr size_t kFcwThre = 36, kHmwThre = 41, kDfwDet = 1, kDcwDet = 26, kDaaLow = 31,
                   kDaaHigh = 51, kFcwDua = 38, kHwlDua = 42, kLdwDua = 46;
  const struct {
    size_t offset;
    const char* sent;
    const char* kept;
  } cases[] = {
      {kFcwThre, "00", "05"},      {kFcwThre, "04", "05"},      {kFcwThre, "05", "05"},
      {kFcwThre, "23", "23"},      {kFcwThre, "63", "63"},      {kFcwThre, "64", "63"},
      {kHmwThre, "00", "05"},      {kHmwThre, "FF", "63"},      {kDfwDet, "00", "01"},
      {kDcwDet, "00", "01"},       {kDaaLow, "00", "01"},       {kFcwDua, "00 00", "0A 00"},
      {kHwlDua, "09 00", "0A 00"}, {kLdwDua, "00 00", "0A 00"}, {kLdwDua, "0A 00", "0A 00"},
      {kLdwDua, "FF FF", "FF FF"},
  };
  const Bytes factory = Slice(FactoryImage(), 32, 56);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.sent);
    // The absence time is split over bytes 31 and 51. Its high byte is cleared first, because
    // otherwise a low byte of 0 would be part of a valid time and would not be raised to 1.
    const Bytes sent = With(With(factory, kDaaHigh, "00"), c.offset, c.sent);
    const Bytes kept = With(sent, c.offset, c.kept);
    EXPECT_EQ(SetWarn(*manager_, View(sent), kSourceHost), 0);
    EXPECT_TRUE(Same(Slice(ImageNow(), 32, 56), kept));
    EXPECT_TRUE(Same(Slice(Raw(*Store().GetAdapterAsiWarnParam()), 0, 56), kept));
  }
  // A 16-bit absence time of 256 s has a low byte of 0.
  const Bytes long_absence = With(With(factory, kDaaLow, "00"), kDaaHigh, "01");
  EXPECT_EQ(SetWarn(*manager_, View(long_absence), kSourceHost), 0);
  // The limit works on the joined 16-bit value, so this low byte must stay 0.
  EXPECT_TRUE(Same(Slice(ImageNow(), 32, 56), long_absence));
}

TEST_F(SetRequest, AMovedVanishingPointStartsACalibrationAndOneAtTheBorderIsNotTaken) {
  // The steps build on each other, since a coordinate that is not taken keeps the value of the
  // step before. The two are judged apart: 9 and 300 leaves x at 640 but moves y to 300. A
  // calibration starts only when both are taken and the point has moved, and never with the check
  // off.
  const struct {
    uint16_t x, y;
    bool check;
    int x_after, y_after;
    bool calibrates;
  } steps[] = {{640, 360, true, 640, 360, false},
               {9, 300, true, 640, 300, false},
               {600, 711, true, 600, 300, false},
               // The calibration takes 322 to 959 across and 12 to 699 down.
               {321, 500, true, 600, 500, false},
               {960, 11, true, 600, 500, false},
               {959, 12, true, 959, 12, true},
               {322, 699, true, 322, 699, true},
               {500, 400, false, 500, 400, false}};
  for (const auto& step : steps) {
    Bytes warn = Slice(FactoryImage(), 32, 56);
    // Bytes 52 and 54 of the warning record are x and y.
    Put<uint16_t>(warn, 52, {step.x, step.y});
    manager_->ASI_Set_AlgoWarnParam(View(warn), kSourceHost, step.check);
    EXPECT_EQ(Settle(), step.calibrates ? std::vector{3} : std::vector<int>());
    EXPECT_EQ(Store().GetAdasCalibVanish()->x, step.x_after);
    EXPECT_EQ(Store().GetAdasCalibVanish()->y, step.y_after);
    // Reading with exchange clears the flags for the next step. The first two are set by every
    // request, even one whose point is not taken, while the camera's flag goes with the
    // calibration.
    EXPECT_TRUE(gAdasParamChanged.exchange(false) && gDmsParamChanged.exchange(false));
    EXPECT_EQ(gAdasCamChanged.exchange(false), step.calibrates);
  }
}

TEST_F(SetRequest, TheCameraRequestsLengthChoosesTheCalibration) {
  // The tail follows the factory's camera record. Two more bytes start no calibration; with four,
  // their value chooses between messages 3 and 4, and with none it is 3.
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"", {3}}, {"01 00", {}}, {"00 00 00 00", {3}}, {"01 00 00 00", {4}}};
  for (const auto& [tail, messages] : cases) {
    manager_->ASI_Set_AdasCamParam(View(Hex(std::string("C8 00 7D FA 16 03 70 03 ") + tail)),
                                   kSourceHost);
    EXPECT_EQ(Settle(), messages) << tail;
  }
  EXPECT_EQ(Store().GetAdasCalibStatus(), 3);
}

TEST_F(SetRequest, ThePlatformsBlindSpotItemsAreAppliedAsFarAsTheyArrived) {
  // One item is 35 bytes: three leading bytes and four edges of four numbers. The numbers are
  // big-endian, unlike in the other records here, so 00 64 is 100 and 02 BC is 700.
  const auto item = [](const char* bsd_type) {
    return std::string(" 00 ") + bsd_type +
           " 00  00 64 00 32 00 6E 02 BC  00 C8 00 32 01 F4 02 B2" +
           "  01 2C 00 46 03 20 02 A8  01 90 00 50 05 00 02 9E";
  };
  // Claims seven items; the second names no camera and the fifth is cut off.
  Bytes request = Hex("01 00 00 00 00 00 02 F5" + item("00") + item("05") + item("06") +
                      item("03") + item("04"));
  // Takes the last byte off the fifth item. The header still says F5, which is 245 or 7 * 35, so
  // the walk over the items has to stop at the data that really arrived.
  request.pop_back();
  std::vector<uint32_t> positions;
  // The number is read during the call, so the test does not depend on how long the pointer stays
  // valid.
  link_->on_message = [&](int, void* param) {
    positions.push_back(*static_cast<uint32_t*>(param));
  };

  // A length that is no whole number of items is refused whole.
  EXPECT_EQ(manager_->ASI_Set_Algo8103ParamExt(View(With(request, 7, "F4")), kSourceHost), -3);
  EXPECT_EQ(manager_->ASI_Set_Algo8103ParamExt(View(request), kSourceHost), 0);
  Run(2000);
  // Three of the five items count, in the order in which they were sent. The list was already
  // being filled during the refused request, so that one is shown to have applied nothing.
  EXPECT_THAT(positions, ElementsAre(2, 4, 1));
  EXPECT_THAT(Sent(51), ElementsAre(Demarcation(3, 1), Demarcation(4, 0), Demarcation(2, 2)));
}

TEST_F(SetRequest, EachCalibrationsResultReachesTheImageWhateverTheOtherDoes) {
  // Never equals a second of the loop below, so that calibration simply does not report.
  constexpr int kNever = -1;
  // When each reports, in seconds after both were started.
  const std::pair<int, int> cases[] = {{0, 0},      {0, 3},      {3, 0},
                                       {kNever, 4}, {4, kNever}, {kNever, kNever}};
  for (const auto& [forward_s, driver_s] : cases) {
    Boot(FactoryImage());
    manager_->ASI_On_DsmCalib(kSourceHost);
    manager_->ASI_Set_AdasCamParam(View(Slice(FactoryImage(), 88, 8)), kSourceHost);
    // Long enough for both requests to be applied; the messages come in the order of the requests.
    Run(1250);
    EXPECT_THAT(link_->Take().messages, ElementsAre(5, 3));

    Bytes expected = With(FactoryImage(), 25, "FF");
    for (int second = 0; second < 5; ++second) {
      // The track is saved before the status is set, so it is in place once the status can be
      // seen. The image takes it in at 876.
      if (second == forward_s) {
        Save(kRunTrack, Track(300));
        Store().SetAdasCalibStatus(1);
        Put(expected, 876, Track(300));
      }
      if (second == driver_s) {
        const Alg_Dms_CalibInfo result = {1, 12.5F, -3.0F};
        Store().SetDmsCalibInfo(&result);
        // The two angles lie next to each other as floats at 700 and 704, with the mark of a
        // result in byte 712.
        Put<float>(expected, 700, {12.5F, -3.0F});
        expected[712] = 1;
      }
      Run(1000);
    }
    Run(250);
    const auto written = Sent(143);
    // One image per case: two results are gathered into a single write, and a write also comes
    // when neither calibration ever reports.
    ASSERT_EQ(written.size(), 1U) << forward_s << " " << driver_s;
    EXPECT_TRUE(Same(written[0], WriteBackOf(expected))) << forward_s << " " << driver_s;

    Boot(written[0]);
    // Shows that the result outlives the restart. Without a report the angle is the factory's 0.
    EXPECT_EQ(Store().GetDmsCalibInfo()->fYaw, driver_s == kNever ? 0 : 12.5F);
  }
}

TEST_F(SetRequest, GoesOnWithoutAHostAndStopsWhenFinished) {
  // With no link there is nobody to notify, yet the request must still be answered 0 and reach the
  // store.
  InstallHostLink(nullptr);
  EXPECT_EQ(manager_->ASI_Set_OverLoadParamp(View(LoadRegion(1)), kSourceHost), 0);
  Run(2000);
  manager_->OnFinish(true, 0);
  manager_->ASI_Set_OverLoadParamp(View(LoadRegion(2)), kSourceHost);
  Run(2000);
  // Holds the first region: the request before OnFinish was applied, the one after it was not.
  EXPECT_EQ(Raw(*Store().GetAdapterAsiOverloadParm()), LoadRegion(1));
}

}  // namespace
}  // namespace test
