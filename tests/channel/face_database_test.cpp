/*
 * Checks the store of drivers and their face pictures through its requests, the messages that face
 * identification gets, and the SQLite file behind both. Driver and Picture build payloads, Expect
 * sends one and checks its result and message, Slots and Faces read back pictures and features,
 * and Sql inspects or damages the file without the service. The fake algorithm layer takes a
 * picture's fourth byte as the face and fills the whole feature with it, so one float tells which
 * picture a feature came from.
 */
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "adas_svc/channel/face_picture.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "tests/channel/channel_fixture.h"
#include "tests/support/own_process.h"

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace platform = zq::platform;

enum : uint32_t {
  kAdd = 200,
  kDelete,
  kUpdate,
  kList,
  kFeatures,
  kInfo,
  kPictures,
  kFetch,
  kChange,
  kReset = 212
};

constexpr char kDatabase[] = "/appset/qmconfig/data/zq_faceid.db";
constexpr char kName[] = "O'Neil'); drop table DriverInfoTb";  // One byte more than its field.
const Bytes kNameField = Slice(Text(kName), 0, 32);
const Bytes kNotAPicture = Text("GIF89a");
// Starts like a JPEG, but its fourth byte 0 makes the fake layer report error code 2, which the
// service answers with 100.
const Bytes kNoFace = {0xFF, 0xD8, 0xFF, 0};

// The fixed part is 576 bytes: id at 0, name at 4, length of the information at 36, its text at
// 40, picture count at 552 and five sizes from 556. Pictures follow in order. A sixth would write
// its size over the first picture's bytes.
Bytes Driver(uint32_t id, const std::vector<Bytes>& pictures, const std::string& info = "route 5") {
  Bytes record = Words({id}) + kNameField + Words({static_cast<uint32_t>(info.size())}) +
                 Text(info, 512) + Words({static_cast<uint32_t>(pictures.size())}) + Bytes(20);
  size_t size_offset = 556;
  for (const Bytes& picture : pictures) {
    record = With(record, size_offset, Words({static_cast<uint32_t>(picture.size())})) + picture;
    size_offset += 4;
  }
  return record;
}

Bytes Picture(uint32_t id, uint32_t slot, const Bytes& picture) {
  return Words({id}) + Bytes(32) + Words({slot, static_cast<uint32_t>(picture.size())}) + picture;
}

/// Runs SQL on the file as another program would, and returns the last value that it selected.
std::string Sql(const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(platform::DevicePath(kDatabase).c_str(), &db);
  std::string value;
  const auto keep = [](void* out, int, char** values, char**) {
    *static_cast<std::string*>(out) = values[0] != nullptr ? values[0] : "NULL";
    return 0;
  };
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), keep, &value, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
  return value;
}

class FaceDatabase : public ChannelTest {
 protected:
  /// Makes a request and checks its result and whether face identification was told of a change.
  void Expect(uint32_t id, const Bytes& payload, int result, bool announced) {
    SCOPED_TRACE("step " + std::to_string(++step_));
    EXPECT_EQ(Result(id, payload), result);
    // 11 is the one message expected for a change. A request sent without Expect can leave its
    // message behind, and the next Expect would then find it.
    EXPECT_EQ(core_->Take().messages, announced ? std::vector{11} : std::vector<int>());
  }

  std::vector<uint32_t> Slots(uint32_t id) {
    const Bytes list = Get(kPictures, Words({id}));
    std::vector<uint32_t> slots(sim::ReadU32(list, 36));
    for (size_t i = 0; i < slots.size(); ++i) slots[i] = sim::ReadU32(list, 40 + 4 * i);
    return slots;
  }

  /// The faces of a driver as face identification gets them.
  std::vector<float> Faces(uint32_t id) {
    const std::optional<zq::rpc::fid_All_FEATURELIST> all = core_->FetchFeatures();
    std::vector<float> faces;
    if (!all) {
      ADD_FAILURE() << "no feature list";  // Also on a thread of the test's, where a throw aborts.
      return faces;
    }
    for (const zq::rpc::fid_FEATURELIST& driver : all->drivers) {
      for (size_t i = 0; driver.uDriverId == id && i < driver.featureNum; ++i) {
        faces.push_back(driver.pFeatureData[i * 512 + 511]);
      }
    }
    return faces;
  }

  int step_ = 0;
};

constexpr bool kAnnounced = true;
constexpr bool kNotAnnounced = false;

// Fetched pictures are numbered from the process's first fetch on, so this has a process of its
// own.
TEST_F(FaceDatabase, KeepsADriverFromAddToDeleteAcrossARestart) {
  RunInOwnProcess([&] {
    // Above INT32_MAX, so the database and the file name show it as a negative number: 0x80000007
    // - 0x100000000 = -2147483641.
    const uint32_t id = 0x80000007;
    const Bytes key = Words({id});
    Expect(kAdd, Driver(id, {Jpeg(1, 50'000), Jpeg(2, 102'400), Jpeg(3, 9'000)}), 0, kAnnounced);
    EXPECT_EQ(platform::ReadFile("/var/run/add.jpg"), Jpeg(1, 50'000));
    EXPECT_EQ(Sql("select driver_id from DriverInfoTb"), "-2147483641");
    Stop();
    Start();

    // Bytes{32} is one byte of value 32, while Bytes(32) would be 32 zeros. An entry is thus 4 + 1
    // + 32 = 37 bytes.
    EXPECT_EQ(Get(kList), Words({1, id}) + Bytes{32} + kNameField);
    EXPECT_EQ(Get(kInfo, key), key + kNameField + Words({7}) + Text("route 5", 512));
    EXPECT_EQ(Get(kPictures, key), key + kNameField + Words({3, 1, 2, 3, 0, 0}));
    const Bytes features = Get(kFeatures, key);
    // The features start at 44, which leaves room for 641 floats: all 512 of the first picture and
    // 129 of the second. The last float is therefore 2.0, or 0x40000000, and nothing of the third
    // picture arrives.
    ASSERT_EQ(features.size(), 2608u);
    EXPECT_EQ(Slice(features, 0, 48), key + kNameField + Words({3, 512, 0x3F800000}));
    EXPECT_EQ(Slice(features, 2604, 4), Words({0x40000000}));

    const char path[] = "/tmp/_fid_img_-2147483641_2_1.jpg";
    EXPECT_EQ(Get(kFetch, Words({id, 2})), key + kNameField + Words({2, 64}) + Text(path, 64));
    EXPECT_EQ(platform::ReadFile(path), Jpeg(2, 102'400));

    Expect(kChange, Picture(id, 2, {}), 0, kAnnounced);
    Expect(kChange, Picture(id, 5, Jpeg(5)), 0, kAnnounced);
    EXPECT_THAT(Slots(id), ElementsAre(1, 3, 5));
    EXPECT_THAT(Faces(id), ElementsAre(1, 3, 5));
    EXPECT_EQ(Result(kFetch, Words({id, 2})), -3);

    // Deleted content leaves free pages in an SQLite file, which keeps its size unless it is
    // vacuumed; a smaller file means the space was given back.
    const auto full_size = platform::FileSize(kDatabase);
    Expect(kUpdate, Driver(id, {Jpeg(8)}, ""), 0, kAnnounced);
    EXPECT_THAT(Faces(id), ElementsAre(8));
    EXPECT_EQ(Result(kInfo, key), 2001) << "no information";
    EXPECT_LT(platform::FileSize(kDatabase), full_size);

    Expect(kDelete, key, 0, kAnnounced);
    EXPECT_EQ(Get(kList), Words({0}));
    EXPECT_THAT(core_->FetchFeatures().value().drivers, IsEmpty());
  });
}

TEST_F(FaceDatabase, WithoutAFileOrADriverNothingChanges) {
  // An empty file is a valid SQLite database without tables. The 576 zero bytes below cover even
  // the fixed part of an update, so 2001 does not come from a length check.
  ASSERT_TRUE(platform::ReplaceFile(kDatabase, ""));
  for (const uint32_t id :
       {kDelete, kUpdate, kFeatures, kInfo, kPictures, kFetch, kChange, kReset}) {
    Expect(id, Bytes(576), 2001, kNotAnnounced);
  }
  EXPECT_EQ(Get(kList), Words({0}));
  EXPECT_FALSE(core_->FetchFeatures());

  Expect(kAdd, Driver(1, {Jpeg(1)}), 0, kAnnounced);
  Expect(kDelete, Words({2}), 1015, kNotAnnounced);
  Expect(kUpdate, Driver(2, {Jpeg(1)}), 1016, kNotAnnounced);
  Expect(kChange, Picture(2, 1, Jpeg(1)), 1019, kNotAnnounced);
  Expect(kChange, Picture(1, 6, Jpeg(1)), SQLITE_ERROR, kNotAnnounced);
  EXPECT_EQ(Get(kFeatures, Words({2})), With(With(Bytes(2608), 0, {2}), 40, Words({512})));
  Expect(kReset, {}, 0, kAnnounced);
  EXPECT_EQ(Get(kList), Words({0}));
}

TEST_F(FaceDatabase, AnAddAnswersForItsLastPictureAndFillsFreeSlots) {
  Expect(kAdd, Driver(1, {kNotAPicture, Jpeg(1, 102'401)}), -3, kNotAnnounced);
  EXPECT_EQ(Get(kList), Words({0}));

  // Each picture is tied to a free slot by its place in the request, so the refused second and
  // fourth leave slots 2 and 4 empty. The result is the fourth's 100, although two pictures were
  // stored.
  Expect(kAdd, Driver(1, {Jpeg(1), kNotAPicture, Text("\x89PNG"), kNoFace}), 100, kAnnounced);
  EXPECT_THAT(Slots(1), ElementsAre(1, 3));
  // The free slots are now 2, 4 and 5. The fourth picture finds none left, and yet the result is
  // 0.
  Expect(kAdd, Driver(1, {Jpeg(2), Text("BM\x01\x04"), Jpeg(5), Jpeg(6)}), 0, kAnnounced);
  EXPECT_THAT(Faces(1), ElementsAre(1, 2, 'G', 4, 5));
  Expect(kAdd, Driver(1, {kNotAPicture}), 0, kAnnounced);  // All slots are full.
  EXPECT_THAT(Faces(1), ElementsAre(1, 2, 'G', 4, 5));
}

TEST_F(FaceDatabase, AFailedUpdateLeavesTheDriver) {
  Expect(kAdd, Driver(1, {Jpeg(1), Jpeg(2)}), 0, kAnnounced);
  Expect(kUpdate, Driver(1, {kNotAPicture}, "new"), -3, kNotAnnounced);
  Expect(kUpdate, Driver(1, {kNoFace}, "new"), 100, kNotAnnounced);
  // The trigger makes the database itself refuse the write although the picture is good. The old
  // faces and the old text must both survive it.
  Sql("create trigger refuse before update on DriverInfoTb begin select raise(abort, 'no'); end");
  Expect(kUpdate, Driver(1, {Jpeg(3)}, "new"), SQLITE_CONSTRAINT, kNotAnnounced);
  Sql("drop trigger refuse");
  EXPECT_THAT(Faces(1), ElementsAre(1, 2));
  EXPECT_EQ(Sql("select driverinfo from DriverInfoTb"), "route 5");

  // One good picture is enough to replace the driver's faces; the -3 only tells of the last
  // picture.
  Expect(kUpdate, Driver(1, {Jpeg(3), kNotAPicture}), -3, kAnnounced);
  EXPECT_THAT(Faces(1), ElementsAre(3));
  Expect(kUpdate, Driver(1, {}), 0, kAnnounced);
  EXPECT_EQ(Get(kList), Words({0}));
}

TEST_F(FaceDatabase, The201stDriverIsRefused) {
  Expect(kAdd, Driver(1, {Jpeg(1)}), 0, kAnnounced);
  // Adds the ids 2 to 199, which with driver 1 makes 199 rows. So 200 is the last that fits, and a
  // further picture for it still passes later because it needs no new row.
  Sql("with recursive n(i) as (select 2 union all select i + 1 from n where i < 199) "
      "insert into DriverInfoTb(driver_id) select i from n");
  Expect(kAdd, Driver(200, {Jpeg(1)}), 0, kAnnounced);
  Expect(kAdd, Driver(201, {Jpeg(1)}), 100, kNotAnnounced);
  Expect(kAdd, Driver(200, {Jpeg(2)}), 0, kAnnounced);
  EXPECT_EQ(Get(kList).size(), 4u + 37 * 200);
}

TEST_F(FaceDatabase, PicturesMustLieWithinThePayload) {
  const Bytes driver = Driver(1, {Jpeg(1), Jpeg(2)});
  Expect(kAdd, Slice(driver, 0, driver.size() - 1), -6, kNotAnnounced);
  // In 32 bits the two sizes add up to 16 + 0xFFFFFFF8 = 8, so a wrapped sum would seem to fit the
  // payload.
  Expect(kAdd, With(driver, 556, Words({16, 0xFFFFFFF8})), -6, kNotAnnounced);
  Expect(kAdd, With(Driver(1, {Text("/tmp/a")}), 556, {7}), -6, kNotAnnounced);
  Expect(kChange, With(Picture(1, 1, Jpeg(1)), 40, {17}), -6, kNotAnnounced);

  Expect(kAdd, With(driver, 36, Words({9999}) + Pattern(512)), 0, kAnnounced);
  EXPECT_EQ(Slice(Get(kInfo, Words({1})), 36, 516), Words({512}) + Pattern(512));
}

TEST_F(FaceDatabase, APictureByPathMustBeASmallRegularFile) {
  // Opening a FIFO for reading normally blocks until a writer comes, so a plain open of this path
  // could hang the service.
  ASSERT_EQ(mkfifo(platform::DevicePath("/tmp/fifo").c_str(), 0600), 0);
  ASSERT_TRUE(platform::ReplaceFile("/tmp/large", Jpeg(1, 102'401).data(), 102'401));
  ASSERT_TRUE(platform::ReplaceFile("/tmp/face", Jpeg(4).data(), 16));
  for (const char* path : {"/tmp/fifo", "/tmp/large", "/tmp/missing", "/tmp"}) {
    Expect(kAdd, Driver(1, {Text(path)}), -3, kNotAnnounced);
  }
  Expect(kAdd, Driver(1, {Text("/tmp/face")}) + Text("trailing"), 0, kAnnounced);
  EXPECT_THAT(Faces(1), ElementsAre(4));
}

TEST_F(FaceDatabase, ThePicturelessModeKeepsOnlyFeatures) {
  Result(5, With(Bytes(56), 22, {2}));
  core_->Take();
  Expect(kAdd, Driver(1, {Jpeg(1, 102'401), Jpeg(2), Jpeg(3)}), 0, kAnnounced);
  EXPECT_THAT(Slots(1), IsEmpty());
  EXPECT_EQ(Sql("select img_len_1 || typeof(img_data_1) from DriverInfoTb"), "0null");
  // No slot holds a picture in this mode, so the second add starts at slot 1 again: 7 and 8
  // replace 1 and 2, and 3 stays.
  Expect(kAdd, Driver(1, {Jpeg(7), Jpeg(8)}), 0, kAnnounced);
  EXPECT_THAT(Faces(1), ElementsAre(7, 8, 3));
}

TEST_F(FaceDatabase, FailuresAreNotReportedAsSuccess) {
  Expect(kAdd, Driver(1, {Jpeg(1)}), 0, kAnnounced);
  platform::testing::Fail(platform::testing::Call::kFileWrite);
  const sim::Message fetch = host_->Common(kFetch, Words({1, 1}));
  EXPECT_EQ(fetch.header.result, -1);
  EXPECT_THAT(fetch.payload, IsEmpty());

  // A list without the fourth features could pass for a complete one, so a missing column must
  // yield no list at all.
  Sql("alter table DriverInfoTb drop column feature_data_4");
  EXPECT_FALSE(core_->FetchFeatures());

  Sql("drop table DriverInfoTb");
  // The file now has content but no table, so even an add fails, unlike the add to the empty file
  // in the earlier test.
  for (const uint32_t id : {kAdd, kUpdate, kList, kFeatures, kPictures, kChange}) {
    Expect(id, Bytes(576), SQLITE_ERROR, kNotAnnounced);
  }
  Expect(kDelete, Words({1}), 1015, kNotAnnounced);
}

TEST(FacePicture, NeedsFreeSpace) {
  const Bytes picture = Jpeg(1);
  zq::rpc::SlotContent content;
  EXPECT_EQ(
      PreparePicture({picture.data(), picture.size()}, {true, 100, 0, 0}, "/missing", 1, content),
      -4);
  EXPECT_FALSE(zq::rpc::Check_Space("/tmp", UINT64_MAX));
}

TEST_F(FaceDatabase, TheFeatureListIsWholeWhileTheHostWrites) {
  Expect(kAdd, Driver(1, {Jpeg(1), Jpeg(1)}), 0, kAnnounced);
  std::atomic<bool> writing{true};
  std::thread loop([&] {
    while (writing) {
      // Each update stores the same face twice, so a read that mixed two updates could show
      // unequal faces, and one in the middle of a replacement the wrong number of them.
      const std::vector<float> faces = Faces(1);
      ASSERT_EQ(faces.size(), 2u);
      EXPECT_EQ(faces[0], faces[1]);
      zq::osal::sleep_ms(50);
    }
  });
  for (uint8_t face = 2; face < 12; ++face) {
    EXPECT_EQ(Result(kUpdate, Driver(1, {Jpeg(face), Jpeg(face)})), 0);
  }
  writing = false;
  loop.join();
}

}  // namespace
}  // namespace test
