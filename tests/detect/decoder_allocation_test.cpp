// The decoders of network outputs run for every frame, so a steady decoding allocates nothing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "src/common/detect_data.h"
#include "src/detect/cargo_state.h"
#include "src/detect/driver/face_feature.h"
#include "src/detect/driver/landmarks.h"
#include "src/detect/network/box_decoder.h"
#include "src/detect/water_tank.h"
#include "tests/detect/hand_layers.h"
#include "tests/support/allocation_count.h"

namespace qm::detect {
namespace {

// Two overlapping boxes that both survive, plus one set mask cell, so that decoding has real work
// to do in each part.
BoxLayers TwoForwardBoxes() {
  BoxLayers net = BoxLayers::Forward();
  net.Put({10, 6, 1, 0.875, {50, 40, 50, 40}, 1, 2, 0});
  net.Put({10, 6, 10, 1.0, {45, 30, 45, 40}, 0.75, 2, 1});
  Set(net.layers.back(), 0, 3, 3, 1);
  return net;
}

TEST(DecoderAllocations, ASteadyBoxDecodingAllocatesNothing) {
  // Where allocations cannot be counted, a count of zero would prove nothing, so the test is
  // skipped with the reason.
  if (const char* reason = test::UncountedAllocations()) GTEST_SKIP() << reason;
  const struct {
    const char* what;
    _CAMERA_ID camera;
    BoxLayers net;
    int boxes;
  } cases[] = {
      {"forward, with a mask", _CAMERA_ID::kForward, TwoForwardBoxes(), 2},
      {"forward crowd", _CAMERA_ID::kForward, BoxLayers::ForwardCrowd(), 80},
      {"smoking", _CAMERA_ID::kDriverSmoke, BoxLayers::Plain(384, 256, 1).Put({25, 5, 0, 0.875}),
       1},
  };
  for (auto [what, camera, net, boxes] : cases) {
    QmDaxPostProcess decoder;
    ASSERT_EQ(decoder.DaxPostAlgoInit(camera), 0) << what;
    const std::vector<_VENDOR_AI_BUF> described = Describe(net.layers);
    const LayerList outputs = {described.data(), described.size()};
    PostDetectionSegmentResults results;
    // The first decoding is outside the count and may allocate whatever the decoder keeps for
    // later frames.
    ASSERT_EQ(decoder.DaxPostAlgoProcess(outputs, &results), 0) << what;
    // Clears the first answer, so the box count checked at the end has to come from the measured
    // run.
    results = {};
    // The measured function holds no test macros, whose messages could allocate and be counted
    // against the decoder.
    EXPECT_EQ(test::AllocationsDuring([&] { decoder.DaxPostAlgoProcess(outputs, &results); }), 0u)
        << what;
    EXPECT_EQ(results.nDetectNum, boxes) << what;
  }
}

TEST(DecoderAllocations, SteadyLayerReadersAllocateNothing) {
  if (const char* reason = test::UncountedAllocations()) GTEST_SKIP() << reason;
  // One layer for each reader, in the shape it expects. The background is low and even, and the
  // peaks set below give most readers an answer that can be recognised.
  Layers layers = {MakeLayer("face", 68, 16, 16, 0.1),
                   MakeLayer("eyes", 12, 16, 32, 0.1),
                   MakeLayer("eye offsets", 30, 1, 1, 0.25),
                   MakeLayer("feature", 512, 1, 1, 0.5),
                   MakeLayer("cargo", 5, 1, 1),
                   MakeLayer("water", 2, 1, 1)};
  Set(layers[0], 5, 7, 9, 0.9);
  Set(layers[1], 2, 20, 4, 0.9);
  // Softmax of one 2 among four zeros gives 7.39 / 11.39, about 0.65, above the 0.5 asked for
  // below. For the two water classes it is about 0.88.
  Set(layers[4], 3, 0, 0, 2);
  Set(layers[5], 1, 0, 0, 2);
  const std::vector<_VENDOR_AI_BUF> described = Describe(layers);
  // The buffers outlive each conversion, so a second one can use the storage that the first
  // obtained.
  std::vector<TensorBuffer> buffers(layers.size());
  std::vector<Tensor> tensors(layers.size());
  const auto convert = [&] {
    for (size_t i = 0; i < layers.size(); ++i) tensors[i] = buffers[i].Convert(described[i]);
  };
  // Has to come before the readers: they take their input from these tensors.
  convert();

  FaceLandmarks face;
  EyeLandmarks eyes, offsets;
  FaceFeatures features;
  // Allocated here, outside the measured calls.
  const auto data = std::make_unique<DetectData>();
  const struct {
    const char* what;
    std::function<bool()> read;
  } readers[] = {
      {"conversion", [&] { return convert(), !tensors[0].empty(); }},
      {"face", [&] { return ReadFaceHeatmaps(tensors[0], face) && face.scores[5] > 0.8f; }},
      {"eye heatmaps", [&] { return GetEyeLandMarks(tensors[1], eyes) == 12; }},
      {"eye offsets", [&] { return GetEyeLandMarks(tensors[2], offsets) == 24; }},
      {"feature", [&] { return features.GetFaceVerificationFeature(tensors[3]); }},
      {"cargo",
       [&] {
         GetCargoResult(tensors[4], *data);
         return data->tOutInfo.mDetectArrObj[3].fWeight > 0.5f;
       }},
      {"water",
       [&] {
         GetWaterResult(tensors[5], *data);
         return data->tOutInfo.mDetectArrObj[1].fWeight > 0.5f;
       }},
  };
  for (const auto& reader : readers) {
    // The first reading warms the reader up and shows that it works; the second is the one that
    // must not allocate. Its result is kept in a variable and checked afterwards, outside the
    // count.
    EXPECT_TRUE(reader.read()) << reader.what;
    bool read_again = false;
    EXPECT_EQ(test::AllocationsDuring([&] { read_again = reader.read(); }), 0u) << reader.what;
    EXPECT_TRUE(read_again) << reader.what;
  }
}

}  // namespace
}  // namespace qm::detect
