/*
 * Checks how the store prepares models, run-time copies, the surround table and the occlusion file
 * on disk, and what two shell calls return. The fixture gives the device a root that only careful
 * quoting survives; each of its tests then plants files, calls the store and inspects the result.
 * Several tests alter a result and call again, to see that finished work is left alone.
 */
#include <cstdlib>

#include "adas_svc/base/file_util.h"
#include "adas_svc/params/occlusion_config.h"
#include "adas_svc/params/shell.h"
#include "platform/device.h"
#include "platform/testing.h"
#include "tests/params/terminal.h"

namespace test {
namespace {

using namespace zq::platform;
using zq::rpc::PopenSystem;

/// A device whose root has a name that a shell would take apart.
class Environment : public ::testing::Test {
 protected:
  Environment() {
    // The root changes before the folders are made, so that they lie under it.
    setenv("ADAS_ROOT", DevicePath("/it's a $root").c_str(), 1);
    for (const char* folder : {"/appset/qmconfig/data", "/tmp", "/var/run", "/usr_data"}) {
      MakeDirectories(folder);
    }
  }
};

TEST_F(Environment, AnArchiveOfManyModelsIsUnpackedWholeAndOnlyOnce) {
  EXPECT_EQ(Store().SetupModel_Zq(), -1);
  // Together the names outgrow a pipe's buffer.
  const auto name = [](int i) { return "/" + std::string(240, 'm') + std::to_string(i); };
  // Each file name has 241 to 243 characters, so 300 of them exceed 72,000 bytes, more than the
  // 65,536 a Linux pipe holds by default, while one name stays below the usual limit of 255.
  constexpr int kModels = 300;
  MakeDirectories("/tmp/qmmodel");
  for (int i = 0; i < kModels; ++i)
    ASSERT_TRUE(zq::rpc::WriteFile("/tmp/qmmodel" + name(i), 1, "m"));
  ASSERT_EQ(RunProgram({"tar", "-czf", DevicePath("/appset/qmconfig/qmmodel.tgz"), "-C",
                        DevicePath("/tmp"), "qmmodel"}),
            0);

  EXPECT_EQ(Store().SetupModel_Kt4(), 0);
  std::string path;
  std::vector<std::string> strays;
  for (int i = 0; i < kModels; ++i)
    ASSERT_TRUE(Store().GetConfigFullname(name(i), path, strays)) << i;
  EXPECT_TRUE(strays.empty());
  // The path still names the last model looked up. With that file gone, a second setup that
  // unpacked again would bring it back.
  RemovePath(path);
  EXPECT_EQ(Store().SetupModel_Zq(), 0);
  EXPECT_FALSE(FileExists(path));
}

TEST_F(Environment, MissingOrDamagedModelsAreAFailureAndLeaveNoFolder) {
  EXPECT_EQ(Store().SetupModel_Kt4(), -1);
  Save("/appset/qmconfig/qmmodel.tgz", Ramp(100, 0));
  EXPECT_EQ(Store().SetupModel_Zq(), -1);
  EXPECT_FALSE(FileExists("/var/run/qmmodel"));
}

TEST_F(Environment, LooseModelsAreCopiedAndStrayOnesListedForRemoval) {
  MakeDirectories("/appset/qmconfig/qmmodel");
  Save("/appset/qmconfig/qmmodel/a.bin", {1});
  Save("/appset/qmconfig/qmmodel/empty.bin", {});
  // The same empty file lies inside the model folder and beside it. Neither counts as a model, and
  // only the one beside is listed.
  Save("/appset/qmconfig/empty.bin", {});
  Store().SetupModel_Kt4();
  std::string path;
  std::vector<std::string> strays;
  EXPECT_FALSE(Store().GetConfigFullname("/empty.bin", path, strays));
  EXPECT_TRUE(Store().GetConfigFullname("/a.bin", path, strays));
  EXPECT_EQ(path, DevicePath("/var/run/qmmodel/a.bin"));
  EXPECT_EQ(strays, std::vector{DevicePath("/appset/qmconfig/empty.bin")});
}

TEST_F(Environment, TheRunCopiesAreMadeOncePerProcess) {
  Save(kFactoryTrack, Track());
  Save("/appset/qmconfig/qmcalib.json", {'{', '}'});
  Store().SetupEnv(false);
  EXPECT_EQ(ReadTextFile("/tmp/qmcalib.json"), "{}");
  EXPECT_EQ(Store().GetDeviceID(), "1234567890");
  EXPECT_EQ(ReadFile(kRunTrack), Track());

  EXPECT_EQ(Store().SaveAdasCalibFile(Track(100).data(), 208), 1);
  // A second setup in the same process must not lay the factory track over the one just saved.
  Store().SetupEnv(false);
  Bytes buffer(209);
  EXPECT_EQ(Store().LoadAdasCalibFile(buffer.data(), 209), 0);
  EXPECT_EQ(Store().LoadAdasCalibFile(buffer.data(), 208), 1);
  EXPECT_EQ(Slice(buffer, 0, 208), Track(100));
}

TEST_F(Environment, TheSurroundTableIsCopiedWholeOrNotAtAll) {
  constexpr char kWorking[] = "/appset/qmconfig/data/imagefusion_calibration.bin";
  EXPECT_EQ(Store().CheckLutTable(), -1);
  Save("/appset/qmconfig/imagefusion_calibration.bin", Ramp(1416, 0));

  namespace faults = zq::platform::testing;
  faults::Fail(faults::Call::kFileWrite, 0, 2);
  EXPECT_EQ(Store().CheckLutTable(), -1);
  EXPECT_FALSE(FileExists(kWorking));

  faults::Fail(faults::Call::kFileWrite);
  EXPECT_EQ(Store().CheckLutTable(), 0) << "the second attempt succeeds";
  EXPECT_EQ(ReadFile(kWorking), Ramp(1416, 0));
  Save(kWorking, {7});  // calibrated since
  // Here -1 means that a working table was already there: even one of a single byte is not
  // replaced.
  EXPECT_EQ(Store().CheckLutTable(), -1);
  EXPECT_EQ(Store().GetLutTableSize(), 1);
}

TEST_F(Environment, TheOcclusionFileCountsOnlyWithItsRecordedLength) {
  const std::string normal =
      "sigma_threash: 20\nblock_count: 12\nframe_count: 0\nblur_threash: 155\n"
      "white_ratio: 0.515\nzoom_ratio: 0.5\n";
  EXPECT_EQ(Store().ConfigOccParam(251), 1);
  EXPECT_EQ(ReadTextFile("/usr_data/cover.ini.len"), "100\n");
  EXPECT_EQ(Store().ConfigOccParam(250), 1);
  EXPECT_EQ(ReadTextFile("/usr_data/cover.ini"), normal);
  Store().ReadOccIni();
  EXPECT_EQ(g_SigmaGT, 20);
  EXPECT_FLOAT_EQ(g_ZoomR, 0.5F);

  // The normal text is 102 bytes long. One more newline makes 103, which no longer matches the
  // recorded length, so its values are not taken.
  ASSERT_TRUE(ReplaceFile("/usr_data/cover.ini", normal + "\n"));
  Store().ReadOccIni();
  EXPECT_EQ(g_SigmaGT, -1);
  EXPECT_FLOAT_EQ(g_MaxR, 0.515F);
  RemovePath("/usr_data");
  EXPECT_EQ(Store().ConfigOccParam(250), 0);
}

TEST(Shell, ReportsHowACommandEnded) {
  EXPECT_EQ(PopenSystem("exit 3"), 1);
  EXPECT_EQ(PopenSystem("echo done"), 2);
  EXPECT_EQ(Store().ZqSystem("true"), 0);
  EXPECT_EQ(Store().ZqSystem("exit 3"), 3);
  // The shell ends itself by a signal and so has no exit code; -2 cannot be mistaken for one, as
  // those run from 0 to 255.
  EXPECT_EQ(Store().ZqSystem("kill -TERM $$"), -2);
}

}  // namespace
}  // namespace test
