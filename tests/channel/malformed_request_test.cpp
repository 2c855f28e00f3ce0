/*
 * Sends requests whose packages, lengths, counts or versions do not fit, and checks that they are
 * refused with a result code, dropped without an answer or cut to what arrived. AnswersTo sends
 * hand-built packages and Results collects the result of each answer. Other tests compare the
 * stored parameters, the fake core's record or the common data afterwards, to see what got
 * through.
 */
#include "adas_svc/base/common_data.h"
#include "tests/channel/channel_fixture.h"

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MalformedRequest : public ChannelTest {
 protected:
  /// The results of all answers to the packages, which carry a request that always succeeds.
  std::vector<int> AnswersTo(const std::vector<Bytes>& packages) {
    for (const Bytes& package : packages) {
      host_->Send(sim::kApiCommonRequest, sim::EncodeEnvelope(2, package));
    }
    return Results();
  }

  std::vector<int> Results() {
    std::vector<int> results;
    for (const sim::Message& answer : DrainResponses()) results.push_back(answer.header.result);
    return results;
  }
};

// Four bytes follow the 20-byte head whatever chunk says, so a chunk of 8 claims bytes that are
// not there.
Bytes Package(uint32_t total, uint32_t number, uint32_t count, uint32_t chunk = 4) {
  return Words({2, total, chunk, count, number}) + Bytes(4);
}

TEST_F(MalformedRequest, PackagesMustAddUp) {
  // The cases share one connection, so a request left half done is still there when the next case
  // begins; a package with number 1 replaces it. Empty results mean that no answer came: the first
  // of 854 packages waits for the rest, while a total one byte larger is refused at once. A
  // refused request is answered only once.
  const struct {
    const char* what;
    std::vector<Bytes> packages;
    std::vector<int> results;
  } kCases[] = {
      {"in order", {Package(12, 1, 3), Package(12, 2, 3), Package(12, 3, 3)}, {0}},
      {"no data at all", {{}}, {0}},
      {"started over", {Package(12, 1, 3), Package(4, 1, 1)}, {0}},
      {"no first package", {Package(8, 2, 2)}, {}},
      {"one byte", {{1}}, {-6}},
      {"head cut short", {Bytes(19, 1)}, {-6}},
      {"one missing", {Package(12, 1, 3), Package(12, 3, 3)}, {-6}},
      {"swapped",
       {Package(16, 1, 4), Package(16, 3, 4), Package(16, 2, 4), Package(16, 4, 4)},
       {-6}},
      {"repeated",
       {Package(16, 1, 4), Package(16, 2, 4), Package(16, 2, 4), Package(16, 4, 4)},
       {-6}},
      {"total too small", {Package(3, 1, 1)}, {-6}},
      {"total too large", {Package(5, 1, 1)}, {-6}},
      {"total changes", {Package(12, 1, 2), Package(8, 2, 2)}, {-6}},
      {"largest total", {Package(52'429'376, 1, 854)}, {}},
      {"total above any record", {Package(52'429'377, 1, 854)}, {-6}},
      {"chunk passes the end", {Package(8, 1, 1, 8)}, {-6}},
      {"number above the count", {Package(4, 1, 0)}, {-6}},
  };
  for (const auto& [what, packages, results] : kCases) {
    EXPECT_EQ(AnswersTo(packages), results) << what;
  }
}

TEST_F(MalformedRequest, ShortRecordsAreRefusedAndChangeNothing) {
  MakeReady();
  const Bytes parameters = Get(117) + Get(10) + Get(11) + Get(99) + Get(138);
  // The sizes are the shortest that each request takes when the version in the record is zero, as
  // it is in the all-zero payloads below. An empty payload has its own result, which for 36 and 58
  // is even success.
  const struct {
    uint32_t id;
    size_t size;
    int without_payload;
  } kRecords[] = {
      {5, 56, -3},   {9, 312, -3},   {34, 48, -3},  {36, 80, 0},    {58, 188, 0},  {96, 136, -3},
      {98, 62, -3},  {100, 12, -3},  {101, 80, -3}, {104, 2, -3},   {108, 8, -3},  {110, 56, -3},
      {112, 8, -3},  {116, 640, -6}, {123, 48, -3}, {124, 2, -3},   {125, 36, -3}, {129, 4, -3},
      {133, 28, -6}, {134, 5, -6},   {137, 32, -3}, {139, 16, -3},  {190, 2, -6},  {196, 144, -6},
      {198, 16, -1}, {200, 576, -6}, {201, 4, -6},  {202, 576, -6}, {204, 4, -6},  {205, 4, -6},
      {206, 4, -6},  {207, 8, -6},   {208, 44, -6}, {211, 8, -3},   {217, 24, -3}, {219, 8, -3},
  };
  for (const auto& [id, size, without_payload] : kRecords) {
    EXPECT_EQ(Result(id), without_payload) << id;
    EXPECT_EQ(Result(id, Bytes(1)), -6) << id;
    EXPECT_EQ(Result(id, Bytes(size - 1)), -6) << id;
  }
  EXPECT_EQ(Get(117) + Get(10) + Get(11) + Get(99) + Get(138), parameters);
  EXPECT_THAT(core_->Take().messages, IsEmpty());
}

TEST_F(MalformedRequest, ARecordIsAsLongAsItsVersionSays) {
  MakeReady();
  // The version stands in bytes 0 and 1 for request 5, in byte 0 for 98 and 196, and in bytes 2
  // and 3 for 108. Request 5 with version 17 needs 60 bytes, so 59 give -6. For 96, a 2 in byte 6
  // makes 8 bytes enough.
  const struct {
    uint32_t id;
    Bytes start;
    size_t size;
  } kVersions[] = {
      {5, {16, 0}, 56},
      {5, {17, 0}, 60},
      {5, {21, 0}, 80},
      {5, {22, 0}, 84},
      {5, {23, 0}, 88},
      {5, {24, 0}, 92},
      {98, {0, 0x55}, 62},
      {98, {2, 0x55}, 65},
      {98, {5, 0x55}, 66},
      {108, {0x55, 0, 16, 0}, 8},
      {108, {0x55, 0, 17, 0}, 38},
      {108, {0x55, 0, 18, 0}, 40},
      {196, {0x21}, 144},
      {196, {0x23}, 260},
      {196, {0x25}, 296},
      {96, {0, 0, 0, 0, 0, 0, 2}, 8},
  };
  for (const auto& [id, start, size] : kVersions) {
    EXPECT_EQ(Result(id, With(Bytes(size - 1), 0, start)), -6) << id << " of " << size;
    EXPECT_EQ(Result(id, With(Bytes(size), 0, start)), 0) << id << " of " << size;
  }
}

// The sanitizers judge this one: texts without an end, and lengths and counts of all ones.
TEST_F(MalformedRequest, NoRequestDisturbsTheService) {
  MakeReady();
  for (const size_t size : {0, 1, 45, 700}) {
    for (uint32_t id = 0; id < 300; ++id) host_->SendCommon(id, Bytes(size, 0xFF));
  }
  for (const sim::Message& answer : DrainResponses()) {
    EXPECT_THAT(answer.common_id, ::testing::Not(::testing::AnyOf(54u, 62u, 142u, 194u)));
  }
  EXPECT_EQ(Result(8), 0);
}

TEST_F(MalformedRequest, StreamsAreCutToWhatArrived) {
  // The second word claims the length of the data. 0xFFFFFFFF is cut to the 24 bytes present, 12
  // takes only the first 12, and a payload of 7 bytes, shorter than the two words, is dropped.
  host_->SendCommon(54, Words({0, 0xFFFFFFFF}) + Pattern(24));
  host_->SendCommon(54, Words({0, 12}) + Pattern(24));
  host_->SendCommon(54, Bytes(7));
  host_->SendCommon(194, Words({1, 0, 32, 100, 0, 0}));
  host_->SendCommon(194, Bytes(23));
  EXPECT_THAT(Results(), IsEmpty());
  EXPECT_EQ(Result(129, Words({1}) + Text("ftp://a")), 0);

  const FakeCore::Seen seen = core_->Take();
  EXPECT_THAT(seen.can_data, ElementsAre(Pattern(24), Pattern(12)));
  EXPECT_THAT(seen.debug_types, ElementsAre(32));
  EXPECT_EQ(seen.upgrade_url, "ftp://a");
}

TEST_F(MalformedRequest, CommonDataTakesOnlyWholeItems) {
  using namespace zq::rpc;
  // Byte 1 counts the items. Each is a 16-bit type and a 16-bit length, low byte first, then the
  // value: 07 00 02 00 34 12 is item 7 with two bytes, 0x1234.
  host_->SendCommon(62, Hex("00 06 00 00  04 00 07 00") + Text("AB12345") +
                            Hex("07 00 02 00 34 12  06 00 03 00 03 01 02  06 00 14 00") +
                            Bytes(20, 9) + Hex("01 00 01 00 02  02 00 01 00 05"));
  // Three values too short for their items, then one that passes the end.
  host_->SendCommon(62,
                    Hex("00 09 00 00  01 00 00 00  02 00 00 00  07 00 01 00 FF  04 00 02 00 58"));
  EXPECT_THAT(Results(), IsEmpty());

  const Zq_Svc_OnCommParamSet& data = *Zq_Svc_OnCommParamSet::GetInstance();
  EXPECT_EQ(data.GetPlate(), "AB12345");
  EXPECT_EQ(data.GetPluseSpeed(), 0x1234);
  EXPECT_EQ(g_nPlatSetDsmFrameChnl, 2);
  EXPECT_EQ(g_nRadarType, 5);
  // Channels 1 and 3 have values from the first item 6, and 4 and 19 the 9 of the second; 0 and 20
  // map to themselves.
  for (const auto& [channel, mapped] :
       {std::pair{0, 0}, {1, 3}, {3, 2}, {4, 9}, {19, 9}, {20, 20}}) {
    EXPECT_EQ(data.GetLogicChnl(channel), mapped) << channel;
  }
}

}  // namespace
}  // namespace test
