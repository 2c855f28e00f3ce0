// The expected bytes are encoded by hand from the field numbers and types that hosts rely on.

#include <gtest/gtest.h>

#include "rpc_lib/adas_srv.pb.h"
#include "rpc_lib/base_srv.pb.h"
#include "rpc_lib/bsd_param.pb.h"
#include "tests/support/hex.h"

namespace {

using test::Hex;

std::vector<uint8_t> Wire(const google::protobuf::MessageLite& message) {
  const std::string bytes = message.SerializeAsString();
  return {bytes.begin(), bytes.end()};
}

TEST(BaseSchema, FramingItemAndHeader) {
  base::service::TypeLen item;
  // The type sits in the upper 16 bits and the length in the lower: 300 is 01 2C, and the fixed
  // 32-bit field puts the lowest byte first, giving 2C 01 02 00.
  item.set_typelen(base::service::DATA_TYPE_BODY * 65536 + 300);
  EXPECT_EQ(Wire(item), Hex("0D 2C 01 02 00"));

  base::service::Header header;
  header.set_servicetype(base::service::TYPE_ADAS_SERVICE);
  header.set_msgtype(base::service::MSG_TYPE_REQUEST);
  header.set_apiid(adas::service::AID_AIS_REALTIMEINFO);
  header.set_tick(1000);
  header.set_requestseq(7);
  header.set_userctx("A");
  // A negative enum value is extended to 64 bits before encoding, so -13 takes ten bytes, F3 to
  // 01.
  header.set_result(static_cast<base::service::Result>(-13));
  header.set_p1(1);
  header.set_p2(2);
  EXPECT_EQ(Wire(header), Hex("08 02 10 01 18 09 20 E8 07 28 07 32 01 41 "
                              "38 F3 FF FF FF FF FF FF FF FF 01 40 01 48 02"));
}

TEST(AdasSchema, RequestBodies) {
  adas::service::RealTimeInfo info;
  // The length is given because the last byte is zero, where a C string would end.
  info.set_bcdtime(std::string("\x24\x12\x26\x10\x30\x00", 6));
  info.set_uspeed(60);
  info.set_umile(12345);
  info.set_uvchstatus(128);
  EXPECT_EQ(Wire(info), Hex("0A 06 24 12 26 10 30 00 10 3C 20 B9 60 40 80 01"));

  adas::service::CVemla_PARAMDEV1 device;
  device.set_ucapmode(5);
  device.set_uobscapnum(1);
  device.set_res("\xFF");
  // Field numbers from 16 up need a tag of two bytes: 80 01 is field 16 as a varint, EA 02 is
  // field 45 with a length.
  EXPECT_EQ(Wire(device), Hex("18 05 80 01 01 EA 02 01 FF"));

  adas::service::CAPI_Request request;
  request.set_capiid(2);
  request.set_data("\x01\x02\x03");
  EXPECT_EQ(Wire(request), Hex("08 02 1A 03 01 02 03"));
}

TEST(AdasSchema, ListsAndSignedCoordinates) {
  adas::service::FaceTraceInfo face;
  // An element with nothing set is still written, as 0A 00, so the reader gets the right number of
  // entries.
  face.add_posdata();
  face.add_posdata()->set_xpos(-1);
  // 2^32 does not fit in 32 bits, so a narrower field type would change these bytes.
  face.set_timestamp(uint64_t{1} << 32);
  EXPECT_EQ(Wire(face), Hex("0A 00 0A 0B 08 FF FF FF FF FF FF FF FF FF 01 10 80 80 80 80 10"));

  adas::service::CVemla_ImgsData driver;
  driver.set_udriverid(7);
  driver.set_imgnum(2);
  driver.add_imgdatasizes(3);
  driver.add_imgdatasizes(270);
  // The sizes are packed under one tag: 32, then 3 bytes, with 3 as 03 and 270 as 8E 02.
  EXPECT_EQ(Wire(driver), Hex("08 07 28 02 32 03 03 8E 02"));

  adas::service::AlarmParam_S alarm;
  alarm.add_medialist()->set_umediaid(9);
  EXPECT_EQ(Wire(alarm), Hex("8A 01 02 18 09"));
}

TEST(BlindSpotSchema, NestedParameters) {
  bsd::param::BsdParamPack pack;
  bsd::param::t_asi_CVemla_BSDParam* camera = pack.add_stbsdparam();
  camera->mutable_stconf()->set_fthreash(0.5f);
  camera->mutable_stdemarcate()->set_o1y2(3);
  // The outer length 0C covers both nested messages with their tags and lengths: 7 bytes for the
  // first, which holds 0.5 as 00 00 00 3F, and 5 for the second.
  EXPECT_EQ(Wire(pack), Hex("0A 0C 0A 05 15 00 00 00 3F 12 03 B0 01 03"));
}

}  // namespace
