/*
 * Runs the device layer against real paths: a test puts a file in place, calls a load or set
 * function, then reads back the result or the file's bytes. Loaded settings live in shared state
 * behind the getters, so a load has to follow each change of a file before a getter can show it.
 * Write and clock failures are provoked through the platform's test probe just before the call
 * that should meet them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "adas/layer_device.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "src/common/device_config.h"
#include "src/common/event_params.h"

namespace qm {
namespace {

namespace probe = zq::platform::testing;
using zq::platform::ReadTextFile;

// ASSERT macros need a void function, and a failure leaves only this helper, not the test that
// called it.
void Put(const std::string& folder, const std::string& name, const std::string& text) {
  ASSERT_TRUE(zq::platform::MakeDirectories(folder));
  ASSERT_TRUE(zq::platform::ReplaceFile(folder + "/" + name, text));
}

TEST(DeviceConfig, TellsAMissingFileFromMissingKeys) {
  _DeviceInit device;
  // No file exists yet, so the blur channel is 17; once a file exists but lacks the key, it is 14.
  LoadSysConf();
  QmGetDeviceInitInfo(&device);
  EXPECT_EQ(device.nDataChannelNum, 21);
  EXPECT_EQ(device.nHeadBlurFunctionChannel, 17);

  Put(".", "device_init.ini",
      "[DeviceSet]\nDataChannelNum=40\nWorkMode=8\nSensorType=3\nVideoSource=0\nPicPath=" +
          std::string(40, 'p'));
  testing::internal::CaptureStdout();
  LoadSysConf();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("INFO [FILE:src/QmCommon FUNC:LoadSysConf LINE:394 ] SensorType:3 "
                     "VideoSource:0 \n"),
            std::string::npos)
      << log;
  QmGetDeviceInitInfo(&device);
  // The file's 40 channels and work mode 8 are not taken over: 21 and 1 come back. The path keeps
  // 31 of its 40 characters.
  EXPECT_EQ(device.nDataChannelNum, 21);
  EXPECT_EQ(device.nHeadBlurFunctionChannel, 14);
  EXPECT_EQ(device.nWorkMode, 1);
  EXPECT_EQ(device.szPicPath, std::string(31, 'p'));
  EXPECT_STREQ(device.szDataPath, "./data");
}

TEST(DeviceConfig, ReadsDriverThresholdsAndBias) {
  float yaw = 0, pitch = 0;
  LoadDsmConf();
  EXPECT_EQ(QmGetDsmCalibrationBias(&yaw, &pitch), -1);

  Put(".", "dsm.ini",
      "[DsmWarnFrame]\nABSENT_DRIVER_TYPE=60.7\n[DsmWarnScore]\nCALL_TYPE=0.72\n"
      "[DsmCalibration]\nPITCH=-3.5\n");
  LoadDsmConf();
  const _QmEventWarnParamConfig params = QmGetEventWarnParam();
  // 60.7 is cut to 60, not rounded.
  EXPECT_EQ(params.nAbnormalWarnFrameCount[13], 60);
  EXPECT_EQ(params.fAbnormalWarnScoreThreshold[8], 0.72f);
  EXPECT_EQ(params.fNormalWarnScoreThreshold[16], 0.135f);
  // One of the two bias keys in the file is enough for success.
  EXPECT_EQ(QmGetDsmCalibrationBias(&yaw, &pitch), 0);
  EXPECT_EQ(pitch, -3.5f);
}

TEST(SaveFile, KeepsTheOldContentWhenTheDiskFills) {
  ASSERT_EQ(QmSaveFile("/tmp/settings", "good", 4), 0);
  probe::Fail(probe::Call::kFileWrite);
  EXPECT_EQ(QmSaveFile("/tmp/settings", "better", 6), 1);
  EXPECT_EQ(ReadTextFile("/tmp/settings"), "good");
  EXPECT_EQ(QmGetFileSize("/tmp/settings"), 4);
  EXPECT_EQ(QmGetFileSize("/tmp/none"), -1);
}

TEST(TimeDate, RefusesImpossibleDatesAndReportsAFailedSet) {
  // Years count from 1900: 124 is 2024, and 100 is 2000, a leap year because 400 divides it, while
  // 123 is 2023 and has no 29 February.
  const std::pair<_QMTimeDate, int> cases[] = {
      {{124, 2, 29, 0, 23, 59, 59}, 0}, {{100, 2, 29, 0, 0, 0, 0}, 0},
      {{123, 2, 29, 0, 0, 0, 0}, -1},   {{124, 4, 31, 0, 0, 0, 0}, -1},
      {{124, 0, 1, 0, 0, 0, 0}, -1},    {{124, 1, 1, 0, 24, 0, 0}, -1},
      {{138, 1, 1, 0, 0, 0, 0}, -1}};
  for (const auto& [time, result] : cases) {
    EXPECT_EQ(QmSetTimeDate(&time), result) << +time.year << "-" << +time.month;
  }
  // The same date succeeded above, so this -1 can come only from the failed clock call.
  probe::Fail(probe::Call::kSetSystemTime);
  EXPECT_EQ(QmSetTimeDate(&cases[0].first), -1);
}

TEST(NetConf, StoresOnlyCheckedTextsAndRetriesAfterAFailure) {
  Put("/backup/network", "ifcfg-eth0", "DEVICE=eth0\nIPADDR=10.0.0.2\n");
  LoadNetConf();
  // The code tells which field was refused. The third row has two bad fields and yields 2003, so
  // the empty second text is checked before the third. In the last row, the text after the newline
  // would become a line of its own in the file.
  const std::pair<_NetConf, int> refused[] = {
      {{"10.0.0", "255.0.0.0", "10.0.0.1", "0a:1B:2c:3D:4e:5F"}, 2001},
      {{"10.0.0.9", "255.0.0.0", "x", "0a:1B:2c:3D:4e:5F"}, 2002},
      {{"10.0.0.9", "", "x", "0a:1B:2c:3D:4e:5F"}, 2003},
      {{"10.0.0.9", "255.0.0.0", "10.0.0.1", "0a-1B-2c-3D-4e-5F"}, 2004},
      {{"10.0.0.9", "255.0.0.0", "10.0.0.1", "0a:1B:2c:3D:4e:5F\nX=1"}, 2004}};
  for (const auto& [conf, code] : refused) EXPECT_EQ(QmSetNetConf(&conf), code);

  _NetConf conf = {"10.0.0.9", "255.0.0.0", "10.0.0.1", "0a:1B:2c:3D:4e:5F"};
  probe::Fail(probe::Call::kFileWrite);
  EXPECT_EQ(QmSetNetConf(&conf), -1);
  EXPECT_EQ(ReadTextFile("/backup/network/ifcfg-eth0"), "DEVICE=eth0\nIPADDR=10.0.0.2\n");
  // The same values must be written on a second try, so a failed attempt must not count as stored.
  EXPECT_EQ(QmSetNetConf(&conf), 0);

  conf = {};
  LoadNetConf();
  QmGetNetConf(&conf);
  EXPECT_STREQ(conf.szIp, "10.0.0.9");
  EXPECT_STREQ(conf.szMac, "0a:1B:2c:3D:4e:5F");
}

TEST(PartInfo, BoundsTheSerialNumberAndKeepsTheRestOfTheStore) {
  EXPECT_EQ(QmSetDevSn("1"), -1);
  Put("/backup", "device_info.bin", std::string(700, 'o'));
  ASSERT_EQ(QmSetDevSn(std::string(50, 's').c_str()), 0);
  // The serial number fills 32 bytes at offset 40, 31 characters and a terminator; 40 + 32 + 628
  // keeps the length at 700.
  EXPECT_EQ(ReadTextFile("/backup/device_info.bin"),
            std::string(40, 'o') + std::string(31, 's') + '\0' + std::string(628, 'o'));

  _DevicePartInfo info;
  ASSERT_EQ(QmReadDataFromInfo(&info), 0);
  QmSetDeveiceInfo(&info);
  QmGetDeveiceInfo(&info);
  EXPECT_EQ(info.szText[1], std::string(31, 'o'));
  EXPECT_STREQ(info.szText[11], "");
}

TEST(Sensors, ScalesRawReadings) {
  const std::string folder = "/sys/bus/iio/devices/iio:device0";
  Put(folder, "in_temp0_ps_temp_offset", "-36000\n");
  Put(folder, "in_temp0_ps_temp_raw", "42000\n");
  Put(folder, "in_temp0_ps_temp_scale", "7.77\n");
  Put(folder, "in_voltage8_vccpsintfp_raw", "1001\n");
  Put(folder, "in_voltage8_vpvn_scale", "0.75\n");
  _QMDeviceState state;
  QmGetDeviceTempVccInfo(&state);
  // (42000 - 36000) * 7.77 / 1000 = 46.62, rounded to 47.
  EXPECT_EQ(state.nTemperature, 47);
  // 1001 * 0.75 = 750.75 is rounded to 751 before the factor 16; rounding afterwards would give
  // 12012 instead of 12016.
  EXPECT_EQ(state.nVccInput, 751 * 16);
  EXPECT_EQ(state.nVccCore, 0);
}

}  // namespace
}  // namespace qm
