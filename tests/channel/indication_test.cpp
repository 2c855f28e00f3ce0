/*
 * Checks what the host receives when the service sends without being asked. Most tests hand data
 * to the send functions, then read the messages in the same order and compare header, body or
 * payload byte by byte. Sequence numbers link several tests: GetSeq puts a counter above the
 * lowest bit, which holds its first argument, so the first indication carries 2 or 3 and the next
 * ones go up by two.
 */
#include "adas_svc/channel/param_member.h"
#include "tests/channel/channel_fixture.h"

namespace test {
namespace {

using namespace zq::rpc;
using ::testing::ElementsAre;
using Indication = ChannelTest;

SharedBytes Shared(const Bytes& bytes) { return ShareBytes(bytes.data(), bytes.size()); }

// The first 20 bytes of a package are five words: 2 if there are several packages or else 1, the
// total size, the size of this chunk, the package count and the package number.
std::vector<Bytes> PackageHeads(const sim::Message& message) {
  std::vector<Bytes> heads;
  for (const Bytes& packet : message.packets) {
    heads.push_back(Slice(sim::FieldReader(*sim::DecodePacket(packet).body).Blob(3), 0, 20));
  }
  return heads;
}

TEST_F(Indication, MeasurementsArriveInOrderAsTheyWereHandedOver) {
  LdwInfo lanes{};
  lanes.last_lane = 1;
  lanes.lanes[1] = {{10}, {20}, {30}, {40}, 0, 1};
  EXPECT_EQ(zx_server_ind_ldw_info(lanes, 5), 0);
  // last_lane is the index of the last lane that travels, so -1 sends no lane at all. In the
  // expected body it takes five bytes, FF FF FF FF 0F, as an unsigned 32-bit varint; the 0 handed
  // over with it is left out.
  lanes.last_lane = -1;
  zx_server_ind_ldw_info(lanes, 0);
  zx_server_ind_fcw_info({{1, 9}, {2, 9}, {3, 9}, {4, 9}, 1}, 1000);
  zx_server_ind_face_feature(std::make_shared<std::vector<int32_t>>(std::vector{3, 4, 5, 6}), 1);

  const struct {
    uint32_t api_id;
    Bytes body;
  } kExpected[] = {
      {24, Hex("0A 00 0A 02 10 01 12 08 08 0A 10 14 18 1E 20 28 18 01 20 05")},
      {24, Hex("18 FF FF FF FF 0F")},
      {23, Hex("0A 08 08 01 10 02 18 03 20 04 10 E8 07")},
  };
  uint32_t sequence = 1;
  for (const auto& [api_id, body] : kExpected) {
    const sim::Message message = NextMessage();
    EXPECT_EQ(message.header.service, 2u);
    EXPECT_EQ(message.header.type, sim::kIndication);
    EXPECT_EQ(message.header.api_id, api_id);
    EXPECT_EQ(message.header.sequence, sequence += 2);
    EXPECT_EQ(message.header.context.size(), 4u);
    EXPECT_EQ(message.body, body);
  }
  const sim::Message face = NextMessage();
  EXPECT_EQ(face.header.api_id, 22u);
  EXPECT_THAT(sim::FieldReader(*face.body).Blobs(1), ElementsAre(Hex("08 03 10 04")));
}

TEST_F(Indication, PayloadsTravelInPackages) {
  // The count is size / 61440 + 1, so a payload of exactly 61440 bytes is followed by an empty
  // second package. 130000 bytes give three packages, the last with 130000 - 2 * 61440 = 7120. A
  // payload of no bytes travels without a head.
  const struct {
    size_t size;
    std::vector<Bytes> heads;
  } kCases[] = {
      {0, {{}}},
      {100, {Words({1, 100, 100, 1, 1})}},
      {61440, {Words({2, 61440, 61440, 2, 1}), Words({2, 61440, 0, 2, 2})}},
      {130000,
       {Words({2, 130000, 61440, 3, 1}), Words({2, 130000, 61440, 3, 2}),
        Words({2, 130000, 7120, 3, 3})}},
  };
  for (const auto& [size, heads] : kCases) {
    zx_server_send_capi_common_ind(ASI_CAPI_PHOTO_IND, nullptr);  // Sends nothing.
    zx_server_send_capi_common_ind(ASI_CAPI_PHOTO_IND, Shared(Pattern(size)));
    const sim::Message message = NextMessage();
    EXPECT_EQ(message.header.api_id, 27u);
    EXPECT_EQ(message.common_id, 197u);
    EXPECT_EQ(PackageHeads(message), heads);
    EXPECT_EQ(message.payload, Pattern(size));
  }
}

TEST_F(Indication, ARecognitionResultTravelsWithOrWithoutItsPicture) {
  for (const uint32_t picture_size : {0, 1000}) {
    const Bytes result = Bytes(48) + Words({picture_size}) + Pattern(picture_size);
    zx_server_ind_fidrecog_info(Shared(result));
    const sim::Message message = NextMessage();
    EXPECT_EQ(message.header.api_id, 209u);
    EXPECT_EQ(message.common_id, 209u);
    EXPECT_EQ(message.payload, result);
  }
}

TEST_F(Indication, ParameterSynchronisationPayloads) {
  zq_capi_param& member = service_->GetCapiParam();
  member.RequestVaSyncEepromData();
  member.RequestVaSyncEepromData();
  // With false, byte 5 of the payload stays 0, where the requests above send 0x55.
  member.SendSyncEepromV2(ASI_CAPI_SYNC_EEPROM_V2_IND, 2, false);
  zq_capi_param::SendCapiSyncParmMsg(APP_ID_VA, 7);
  zq_capi_param::SendCapiSyncParmMsgV2(APP_ID_MA, 7);
  zq_capi_param::SendCapiSyncParmMsgV2(APP_ID_VA, 7);

  const std::pair<uint32_t, Bytes> kExpected[] = {
      {3, Bytes(2)},
      {135, Text("ZQAG\x01\x55\x01", 32)},
      {135, Text("ZQAG\x02\x55\x01", 32)},
      {135, With(Text("ZQAG\x02", 32), 6, {1})},
      {2, Hex("01 07")},
      {2, Hex("80 07 02 00")},
      {2, Hex("81 07 01 00")},
  };
  for (const auto& [id, payload] : kExpected) {
    const sim::Message message = NextMessage();
    EXPECT_EQ(message.common_id, id);
    EXPECT_EQ(message.payload, payload);
  }
}

TEST_F(Indication, HeaderOnlyAndRawSends) {
  OnServiceThread([&] { EXPECT_EQ(service_->SendInd(7, 99), 0); });
  const sim::Message bare = NextMessage();
  EXPECT_EQ(bare.header.p1, 99u);
  EXPECT_EQ(bare.header.sequence, 2u);
  EXPECT_TRUE(bare.header.context.empty());
  EXPECT_FALSE(bare.body);

  const sim::PacketSocket raw(sim::ChannelPort(), sim::HostChannel::kPatience);
  // Waiting for the old connection to end ensures that the bytes below go to the raw socket.
  EXPECT_FALSE(host_->AwaitResponse(0)) << "replaced by the new peer";
  EXPECT_EQ(service_->MultiSend(nullptr, 3), -1);
  EXPECT_EQ(service_->MultiSend("abc", 3), 3);
  EXPECT_EQ(raw.Receive(), Words({1, 3, 3, 1, 1}) + Text("abc"));
}

TEST_F(Indication, TheSequenceCounterRestartsAfter24Bits) {
  OnServiceThread([&] {
    // Uses up the counters 1 to 0xFFFFFE. The next one gives 0xFFFFFF * 2 = 0x01FFFFFE. Then the
    // counter starts again at 1, not 0, which gives 1 * 2 + 1 = 3, plus 0x02000000 for the second
    // argument.
    for (uint32_t counter = 1; counter < 0xFFFFFF; ++counter) service_->GetSeq(false, 0);
    EXPECT_EQ(service_->GetSeq(false, 0), 0x01FFFFFEu);
    EXPECT_EQ(service_->GetSeq(true, 2), 0x02000003u);
  });
}

TEST_F(Indication, ForwardersFailOnceTheServiceHasStopped) {
  Stop();
  EXPECT_EQ(zx_server_send_capi_common_ind(ASI_CAPI_PHOTO_IND, Shared({1})), -1);
  EXPECT_EQ(zx_server_ind_ldw_info({}, 0), -1);
}

}  // namespace
}  // namespace test
