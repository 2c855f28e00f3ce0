#include <atomic>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <thread>

#include "adas_svc/algo/face/th_faceid.h"
#include "platform/files.h"
#include "tests/algo/algo_fixture.h"
#include "tests/support/own_process.h"

namespace test {
namespace {

using Face = _FACE_FEATURE_INFO;
using testing::Field;

constexpr uint32_t kPhotoIndication = 197;
constexpr uint32_t kRecognitionIndication = 209;
constexpr uint32_t kChangeIndication = 215;

/// A centred face, looking ahead, whose feature has this cosine with the reference driver's.
Face FaceAt(double cosine) {
  Face face{{}, 1, {540, 260, 740, 460}, 0.5f, 1.0f, 0};
  face.fFaceFeature[0] = static_cast<float>(cosine);
  face.fFaceFeature[511] = static_cast<float>(std::sqrt(1 - cosine * cosine));
  return face;
}

Face Turned(Face face, float yaw_deg) {
  face.yaw = yaw_deg;
  return face;
}

Face Nobody() { return {{}, 0, {}, 0.0f, 0.0f, 2}; }

/// The grey in the middle of a full-size JPEG, where no caption is; -1 for anything else.
int GreyOf(const Bytes& record, size_t jpeg_offset = 0) {
  const cv::Mat image =
      cv::imdecode(Bytes(record.begin() + jpeg_offset, record.end()), cv::IMREAD_UNCHANGED);
  const bool is_whole = image.size() == cv::Size(1280, 720) && image.channels() == 1;
  return is_whole ? image.at<uint8_t>(360, 640) : -1;
}

FidRecogResult HeadOf(const Bytes& record) {
  return ReadRecord<FidRecogResult>({record.data(), record.size()});
}

class FaceId : public AlgoTest {
 protected:
  FaceId() { Restart(); }

  void Restart() { faceid_ = Start<th_faceid>(DATA_CHANNEL_DSM); }

  /// Driver ids count from 11.
  void Register(const std::vector<Face>& faces) {
    fid_All_FEATURELIST list;
    for (const Face& face : faces) {
      fid_FEATURELIST& driver = list.drivers.emplace_back();
      driver.uDriverId = static_cast<uint32_t>(10 + list.drivers.size());
      driver.featureNum = 2;  // The first is empty.
      driver.uFeatureLen = 512;
      std::copy_n(face.fFaceFeature, 512, driver.pFeatureData + 512);
    }
    faceid_->UpdateAllFeatureList(&list);
  }

  /// Runs the manager's cycles with `face` before the camera; without one the layer is silent.
  void Run(uint32_t duration_ms, const std::optional<Face>& face, const Frame& frame) {
    for (uint32_t ms = 0; ms < duration_ms; ms += 200) {
      frame.OfferTo(*faceid_);
      faceid_->OnEnvent();
      if (face && layer.face_features_on) layer.Deliver(*face);
      Advance(200);
    }
  }
  void Run(uint32_t duration_ms, const std::optional<Face>& face) {
    Run(duration_ms, face, frame_);
  }

  void DriveOff() {
    faceid_->SetSpeedStatus(2);
    faceid_->SetSpeedStatus(3);
  }

  /// The vehicle stops, the seat is empty for a while, and `next` drives on.
  void ChangeSeat(uint32_t empty_ms, const Face& next) {
    faceid_->SetSpeedStatus(1);
    Run(empty_ms, Nobody());
    Run(3000, next);
    DriveOff();
    Run(2000, next);
  }

  void StartCapture(uint8_t seconds) {
    CVemla_ReqPhotoParam request{};
    request.uTime = seconds;
    LockedParams()->SetFrontalCaptureParam(&request);
    faceid_->StartFrontalCapture();
  }

  const Frame frame_{96};
  std::unique_ptr<th_faceid> faceid_;
};

TEST_F(FaceId, RecognisesTheFirstDriverOverTheThresholdAndSendsThePicture) {
  Register({FaceAt(-1), FaceAt(1), FaceAt(0.9)});
  faceid_->StartFaceIdentify();
  Run(2000, FaceAt(0.9));
  const std::vector<Bytes> records = TakeIndications(kRecognitionIndication);
  ASSERT_THAT(records, SizeIs(2));
  EXPECT_THAT(records[0], SizeIs(52));
  EXPECT_EQ(HeadOf(records[0]).isMatched, 7u);

  const FidRecogResult found = HeadOf(records[1]);
  EXPECT_EQ(found.isMatched, 1u);
  EXPECT_EQ(found.uMatchedId, 12u);
  EXPECT_NEAR(found.similarity, 0.95, 1e-5);
  EXPECT_EQ(found.imgDataSize, records[1].size() - 52);
  EXPECT_EQ(GreyOf(records[1], 52), 96);
  EXPECT_FALSE(layer.face_features_on);
}

TEST_F(FaceId, GivesUpAtOnceOnAStrangerAndAfterTenSecondsOtherwise) {
  const struct {
    const char* what;
    Face face;
    bool at_once;
    uint32_t verdict;
  } cases[] = {
      {"a stranger", FaceAt(0.2), true, 0},
      {"a near miss", FaceAt(0.32), false, 0},
      {"a turned head", Turned(FaceAt(1), 30.5f), false, 5},
      {"an empty seat", Nobody(), false, 2},
  };
  Register({FaceAt(1)});
  for (const auto& c : cases) {
    const auto verdicts_after = [&](uint32_t ms) {
      Run(ms, c.face);
      std::vector<uint32_t> verdicts;
      for (const Bytes& record : TakeIndications(kRecognitionIndication)) {
        EXPECT_TRUE(HeadOf(record).isMatched == 7 || HeadOf(record).uMatchedId == UINT32_MAX);
        if (HeadOf(record).isMatched != 7) verdicts.push_back(HeadOf(record).isMatched);
      }
      return verdicts;
    };
    faceid_->StartFaceIdentify();
    if (!c.at_once) {
      EXPECT_THAT(verdicts_after(10'000), IsEmpty()) << c.what;
    }
    EXPECT_THAT(verdicts_after(2000), ElementsAre(c.verdict)) << c.what;
  }
}

TEST_F(FaceId, TheHostSetsTheThreshold) {
  EditExt([](auto& ext) { ext.u8FaceSimUp = 55; });
  faceid_->OnExtParamChange();
  Register({FaceAt(1)});
  faceid_->StartFaceIdentify();
  Run(1000, FaceAt(0.2));
  EXPECT_EQ(HeadOf(TakeIndications(kRecognitionIndication).at(1)).isMatched, 1u);
}

TEST_F(FaceId, ReadsNeitherPastASmallFrameNorPastAnOverstatedFeatureList) {
  fid_All_FEATURELIST list;
  list.drivers.resize(1);
  list.drivers[0].featureNum = 1000;
  list.drivers[0].uFeatureLen = 600;
  faceid_->UpdateAllFeatureList(&list);

  faceid_->StartFaceIdentify();
  Frame understated(96, 640, 360);
  understated.descriptor.width = 1280;
  understated.descriptor.height = 720;
  Run(1000, FaceAt(1), Frame(96, 640, 360));
  Run(1000, FaceAt(1), understated);
  EXPECT_THAT(TakeIndications(kRecognitionIndication), IsEmpty()) << "it waits for a picture";
  Run(1000, FaceAt(1));
  EXPECT_THAT(TakeIndications(kRecognitionIndication), SizeIs(2));
}

TEST_F(FaceId, IdentifiesByItselfAfterRefreshingItsList) {
  const Frame tiny(0, 16, 8);
  faceid_->SetUpdateFeatureStatus(false);
  faceid_->StartAutoIdentify();
  tiny.OfferTo(*faceid_, 1000);
  faceid_->OnEnvent();
  EXPECT_TRUE(faceid_->GetUpdateFeatureStatus());
  EXPECT_FALSE(layer.face_features_on);
  tiny.OfferTo(*faceid_);
  faceid_->OnEnvent();
  EXPECT_TRUE(layer.face_features_on);
}

TEST_F(FaceId, TheCaptionIsDrawnIntoThePictureButNotIntoTheFrame) {
  CMemBlock jpeg;
  ASSERT_EQ(faceid_->OnYuvToJpg(frame_.pixels.data(), 1280, 720, jpeg), 1);
  const cv::Mat image = cv::imdecode(Bytes(jpeg.View().begin(), jpeg.View().end()), 0);
  for (const cv::Rect text : {cv::Rect(8, 15, 380, 30), cv::Rect(8, 655, 380, 30)}) {
    EXPECT_GT(cv::countNonZero(image(text) > 200), 1000) << text;
  }
  EXPECT_TRUE(frame_.pixels == Frame(96).pixels);
}

TEST_F(FaceId, TheFrontalQualityFallsWithEachFault) {
  const auto quality = [](int left, int top, float pitch_deg, float yaw_deg) {
    return CalibFaceFrontal({{}, 1, {left, top, left + 200, top + 200}, pitch_deg, yaw_deg, 0})
        .uQuality;
  };
  EXPECT_EQ(quality(540, 260, 0, 0), 255);
  EXPECT_EQ(quality(540, 260, 0, -30), 229);    // 1 - 0.4 / 4
  EXPECT_EQ(quality(540, 260, 40, 0), 178);     // 1 - 0.3
  EXPECT_EQ(quality(600, 340, 7.5f, 0), 216);   // 1 - 0.3 / 4 - 0.3 / 4
  EXPECT_EQ(quality(540, 260, 0, 39.6f), 210);  // 1 - 0.4 * 0.4356: 210.57
  EXPECT_EQ(quality(540, 260, 0, 40.1f), 209);  // 1 - 0.4 * 0.4467: 209.43
  EXPECT_EQ(quality(740, 260, 15, 60), 1);
  EXPECT_EQ(quality(5, 260, 0, 0), 1);
  EXPECT_EQ(CalibFaceFrontal(Nobody()).uQuality, 0);
}

TEST_F(FaceId, TheFrontalEstimateIsStoredForFiveSeconds) {
  faceid_->StartFrontalEstimate();
  Run(5200, Turned(FaceAt(1), 20));
  EXPECT_THAT(*LockedParams()->GetFrontalEstimat(),
              AllOf(Field(&tagAsiDsmFrontalEstimate::fYaw, 20),
                    Field(&tagAsiDsmFrontalEstimate::uCenterX, 640)));
  Run(1000, FaceAt(1));
  EXPECT_EQ(LockedParams()->GetFrontalEstimat()->uQuality, 0);
}

TEST_F(FaceId, ACaptureSendsTheFrameWithTheMostFrontalFace) {
  StartCapture(5);
  Run(1600, Turned(FaceAt(1), 55), Frame(64));
  Run(1000, Turned(FaceAt(1), 45), Frame(128));
  Run(2400, Turned(FaceAt(1), 50), Frame(192));
  EXPECT_THAT(TakeIndications(kPhotoIndication), IsEmpty());
  Run(1000, Turned(FaceAt(1), 50));
  const std::vector<Bytes> photos = TakeIndications(kPhotoIndication);
  ASSERT_THAT(photos, SizeIs(1));
  EXPECT_THAT(Bytes(photos[0].begin(), photos[0].begin() + 4), ElementsAre(1, 1, 1, 1));
  EXPECT_EQ(ReadRecord<uint32_t>({&photos[0][4], 4}), photos[0].size() - 8);
  EXPECT_EQ(GreyOf(photos[0], 8), 128);

  StartCapture(20);
  Run(1600, FaceAt(1));
  EXPECT_THAT(TakeIndications(kPhotoIndication), SizeIs(1)) << "a good face ends it early";
}

TEST_F(FaceId, EveryCaptureLengthRatesAFrontalFace) {
  // The layer answers a request in the cycle after it, as it does on the device.
  for (const uint8_t seconds : {3, 5, 6, 7, 10, 16}) {
    StartCapture(seconds);
    Run((seconds + 1) * 1000, FaceAt(1));
    const std::vector<Bytes> photos = TakeIndications(kPhotoIndication);
    ASSERT_THAT(photos, SizeIs(1)) << int{seconds};
    EXPECT_EQ(photos[0][3], 1) << int{seconds};
  }
}

/// How the layer answers the object's requests for features during a capture.
struct Answers {
  std::optional<Face> face;  ///< None: it never answers.
  int lag_cycles = 1;        ///< An answer is taken this many cycles after the request.
  uint32_t silent_from_ms = UINT32_MAX;
};

/// When a capture sent its picture, counted from its start, and what the picture was.
struct CaptureEnd {
  uint32_t at_ms;
  int has_face;       ///< Byte 3 of the record.
  uint32_t frame_ms;  ///< When the frame sent was the camera's.

  friend bool operator==(const CaptureEnd& a, const CaptureEnd& b) {
    return a.at_ms == b.at_ms && a.has_face == b.has_face && a.frame_ms == b.frame_ms;
  }
  friend std::ostream& operator<<(std::ostream& out, const CaptureEnd& end) {
    return out << "at " << end.at_ms << " ms, face " << end.has_face << ", frame of "
               << end.frame_ms << " ms";
  }
};

class FrontalCaptures : public FaceId {
 protected:
  // Each cycle's frame has a grey of its own, so that the picture tells which frame it was. Even
  // greys pass through the JPEG unchanged.
  static uint8_t GreyAt(uint32_t ms) { return static_cast<uint8_t>(20 + 2 * (ms / 200)); }
  static uint32_t MsOfGrey(int grey) {
    return static_cast<uint32_t>(std::lround((grey - 20) / 2.0)) * 200;
  }

  /// Starts a capture on a fresh object and runs the manager's cycles until it sends a picture,
  /// for at most 30 s.
  std::optional<CaptureEnd> Capture(uint8_t seconds, const Answers& answers) {
    layer.face_features_on = false;
    Restart();
    StartCapture(seconds);
    Frame frame;
    int cycles_asked = 0;
    for (uint32_t ms = 0; ms < 30'000; ms += 200, Advance(200)) {
      std::fill(frame.pixels.begin(), frame.pixels.end(), GreyAt(ms));
      frame.OfferTo(*faceid_);
      faceid_->OnEnvent();
      const std::vector<Bytes> photos = TakeIndications(kPhotoIndication);
      if (!photos.empty()) {
        EXPECT_THAT(photos, SizeIs(1));
        return CaptureEnd{ms, photos[0][3], MsOfGrey(GreyOf(photos[0], 8))};
      }
      cycles_asked = layer.face_features_on ? cycles_asked + 1 : 0;
      if (answers.face && ms < answers.silent_from_ms && cycles_asked == answers.lag_cycles) {
        layer.Deliver(*answers.face);
      }
    }
    return std::nullopt;
  }
};

TEST_F(FrontalCaptures, EndWhenTheirTimeIsUpAndSendTheBestFrameOrWithoutAnAnswerTheNewest) {
  const Face frontal = FaceAt(1);
  const Face fair = Turned(FaceAt(1), 45);  // Quality 197: never good enough to end early.
  const Answers prompt{frontal}, late{frontal, 3}, fair_prompt{fair}, silent{};
  const Answers falls_silent{fair, 1, 2600};
  // The faces on either side of the quality that ends a capture early, 210 (pitch 0.5 deg costs
  // 0.3 / 900 of it): yaw 39.6 deg gives 210.48, yaw 40.1 deg 209.35.
  const Answers just_enough{Turned(FaceAt(1), 39.6f)}, just_short{Turned(FaceAt(1), 40.1f)};
  // Requests go out once a second from 1 s on; the first fair face, at 1.2 s, stays the best. A
  // capture of more than 15 s ends on a feature 5 s before its time.
  const struct {
    uint8_t seconds;
    Answers answers;
    CaptureEnd end;
  } cases[] = {
      {1, prompt, {1200, 1, 1200}},
      {1, late, {1600, 1, 1600}},
      {6, late, {1600, 1, 1600}},
      {5, fair_prompt, {5200, 1, 1200}},
      {6, fair_prompt, {6200, 1, 1200}},
      {16, fair_prompt, {11'200, 1, 1200}},
      {20, fair_prompt, {15'200, 1, 1200}},
      {5, just_enough, {1200, 1, 1200}},
      {5, just_short, {5200, 1, 1200}},
      // Never answered: it gives up 5 s before the time of a capture longer than 5 s, else at its
      // end, and sends the newest frame; but the first request has until the second is due.
      {1, silent, {2000, 0, 2000}},
      {5, silent, {5200, 0, 5200}},
      {6, silent, {2200, 0, 2200}},
      {16, silent, {11'200, 0, 11'200}},
      {20, silent, {15'200, 0, 15'200}},
      // The last request goes unanswered: it has until another would be due.
      {3, falls_silent, {4000, 1, 1200}},
      {5, falls_silent, {6000, 1, 1200}},
      {6, falls_silent, {7000, 1, 1200}},
      {16, falls_silent, {17'000, 1, 1200}},
      {20, falls_silent, {21'000, 1, 1200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.seconds} << " s, " << (&c - cases) << ". case");
    EXPECT_EQ(Capture(c.seconds, c.answers), c.end);
  }
}

TEST_F(FaceId, ACaptureWithoutFeaturesSendsTheLatestFrameAndWithoutFramesNothing) {
  StartCapture(3);
  Run(4000, std::nullopt);
  const std::vector<Bytes> photos = TakeIndications(kPhotoIndication);
  ASSERT_THAT(photos, SizeIs(1));
  EXPECT_EQ(photos[0][3], 0);
  EXPECT_EQ(GreyOf(photos[0], 8), 96);

  StartCapture(3);
  Run(4000, FaceAt(1), Frame(0, 16, 8));
  EXPECT_THAT(TakeIndications(kPhotoIndication), IsEmpty());
}

TEST_F(FaceId, AFeatureThatIsAlreadyWaitingDoesNotSendAnEarlierRequestsPicture) {
  Register({FaceAt(1)});
  faceid_->StartFaceIdentify();
  Run(2000, FaceAt(1), Frame(64));
  const auto last_answer = [&](uint32_t indication, uint8_t grey) {
    host_->Take();
    layer.Deliver(FaceAt(1));
    faceid_->OnEnvent();
    Run(2000, FaceAt(1), Frame(grey));
    const std::vector<Bytes> records = TakeIndications(indication);
    return records.at(records.size() - 1);
  };
  faceid_->StartFaceIdentify();
  EXPECT_EQ(GreyOf(last_answer(kRecognitionIndication, 128), 52), 128);
  StartCapture(5);
  EXPECT_EQ(GreyOf(last_answer(kPhotoIndication, 192), 8), 192);
}

TEST_F(FaceId, ACaptureFromACameraThatHasStoppedSendsNothing) {
  faceid_->StartFaceIdentify();
  Run(2000, FaceAt(1));
  StartCapture(3);
  for (int cycle = 0; cycle < 25; ++cycle, Advance(200)) faceid_->OnEnvent();
  EXPECT_THAT(TakeIndications(kPhotoIndication), IsEmpty());
}

TEST_F(FaceId, AnotherFaceAfterALongAbsenceRaisesTheChangeAlarmOnce) {
  EditInit([](auto& init) { init.uVersion = 19; });
  Restart();
  DriveOff();
  Run(1000, FaceAt(1));
  ChangeSeat(12'000, FaceAt(0.9));
  ChangeSeat(5000, FaceAt(0.2));
  EXPECT_THAT(TakeAlarms(), IsEmpty());
  ChangeSeat(12'000, FaceAt(0.2));
  Run(5000, FaceAt(0.2));
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{23}));
}

// The backup copies of changed faces are numbered from the process's first change on.
TEST_F(FaceId, AnotherDriverAfterARestartIsReportedOnceWithBothPictures) {
  RunInOwnProcess([&] {
    EditInit([](auto& init) { init.Fid.uPro = 1; });
    const auto drive = [&](const Face& driver, uint8_t grey) {
      Restart();
      DriveOff();
      Run(30'000, driver, Frame(grey));
      return TakeIndications(kChangeIndication);
    };
    EXPECT_THAT(drive(FaceAt(1), 64), IsEmpty());
    EXPECT_THAT(drive(FaceAt(0.9), 128), IsEmpty());

    const std::string paths = "/var/run/change1.jpg/var/run/change2.jpg";
    Bytes expected = {0, 1, 2, 0, 0, 0, 0, 0, 20, 0, 0, 0, 20, 0, 0, 0};
    expected.insert(expected.end(), paths.begin(), paths.end());
    EXPECT_THAT(drive(FaceAt(0.2), 192), ElementsAre(expected));
    EXPECT_EQ(GreyOf(zq::platform::ReadFile("/var/run/change1.jpg").value()), 64);
    EXPECT_EQ(GreyOf(zq::platform::ReadFile("/var/run/change2.jpg").value()), 192);
    EXPECT_EQ(GreyOf(zq::platform::ReadFile("/var/run/Changedface1.jpg").value()), 64);
    EXPECT_THAT(drive(FaceAt(0.2), 192), IsEmpty());

    ChangeSeat(12'000, FaceAt(1));
    Run(30'000, FaceAt(1));
    EXPECT_THAT(TakeIndications(kChangeIndication), SizeIs(1)) << "the first driver is back";
  });
}

TEST_F(FaceId, AChangeOfDriverIsReportedThoughNoRecordCanBeSaved) {
  EditInit([](auto& init) { init.Fid.uPro = 1; });
  Restart();
  ASSERT_TRUE(zq::platform::RemovePath("/appset/qmconfig/data"));
  DriveOff();
  Run(30'000, FaceAt(1));
  ChangeSeat(12'000, FaceAt(0.2));
  Run(30'000, FaceAt(0.2));
  EXPECT_THAT(TakeIndications(kChangeIndication), SizeIs(1));
}

TEST_F(FaceId, APictureIsOneFrameWhileFramesAndFeaturesKeepArriving) {
  Register({FaceAt(1)});
  std::atomic<bool> done{false};
  std::thread camera([&] {
    const Frame frames[] = {Frame(64), Frame(192)};
    for (int i = 0; !done; ++i) frames[i % 2].OfferTo(*faceid_);
  });
  std::thread worker([&] {
    while (!done) layer.Deliver(FaceAt(1));
  });
  for (int round = 0; round < 3; ++round) {
    faceid_->StartFaceIdentify();
    std::vector<Bytes> records;
    while (records.empty()) {
      faceid_->OnEnvent();
      records = TakeIndications(kRecognitionIndication);
    }
    const cv::Mat image = cv::imdecode(Bytes(records.back().begin() + 52, records.back().end()), 0);
    EXPECT_EQ(image.at<uint8_t>(0, 640), image.at<uint8_t>(719, 640));
  }
  done = true;
  camera.join();
  worker.join();
}

}  // namespace
}  // namespace test
