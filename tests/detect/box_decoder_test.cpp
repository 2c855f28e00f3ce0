/*
 * Runs the box decoder on layers whose values are set cell by cell, then compares classes, edges,
 * scores and mask with numbers worked out by hand. The fixture keeps one decoder and one result
 * object for a whole test, so successive frames share whatever state the decoder holds. Most tests
 * place boxes in a synthetic network, decode it under a camera id that selects the layout, and
 * read the results left in the fixture.
 */
#include "src/detect/network/box_decoder.h"

#include <gmock/gmock.h>

#include <optional>

#include "tests/detect/hand_layers.h"

namespace qm::detect {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class BoxDecoder : public testing::Test {
 protected:
  /// The classes found. `damage` may spoil the layers' descriptions first.
  std::vector<int> Decode(_CAMERA_ID id, Layers layers,
                          void (*damage)(std::vector<_VENDOR_AI_BUF>&) = nullptr) {
    std::vector<_VENDOR_AI_BUF> described = Describe(layers);
    if (damage != nullptr) damage(described);
    // Initialises again only when the camera changes. Frames of one camera thus reach the same
    // running decoder, which the test of spoilt layers needs in order to notice values left from
    // the frame before.
    if (id != id_) {
      EXPECT_EQ(decoder_.DaxPostAlgoInit(id), 0);
    }
    id_ = id;
    EXPECT_EQ(decoder_.DaxPostAlgoProcess({described.data(), described.size()}, &results_), 0);

    std::vector<int> classes;
    for (const Detection& detection : results_) classes.push_back(detection.class_number);
    return classes;
  }

  void ExpectBox(int index, float left, float top, float right, float bottom) {
    const Detection& box = results_.detections[index];
    EXPECT_THAT((std::array{box.left, box.top, box.right, box.bottom}),
                testing::Pointwise(testing::FloatNear(0.02f), {left, top, right, bottom}));
  }

  QmDaxPostProcess decoder_;
  std::optional<_CAMERA_ID> id_;
  PostDetectionSegmentResults results_;
};

TEST_F(BoxDecoder, ReadsATensorWrittenByHand) {
  // 12 x 8 cells of 8 pixels. Column 5, row 2 is value 29 of a plane, centred on (44, 20).
  Layers layers = {MakeLayer("vovdet_fcos_p3_centerness", 1, 8, 12),
                   MakeLayer("vovdet_fcos_p3_reg", 4, 8, 12),
                   MakeLayer("vovdet_fcos_p3_cls", 2, 8, 12)};
  // Raw values count in steps of 1/4096, so 3584 / 4096 = 0.875. Planes hold 12 x 8 = 96 values,
  // and column 5 of row 2 is 2 * 12 + 5 = 29.
  layers[0].data[29] = 3584;            // 0.875
  layers[1].data[96 + 29] = 4096;       // Top e^1; left stays e^0.
  layers[1].data[2 * 96 + 29] = 8192;   // Right e^2.
  layers[1].data[3 * 96 + 29] = 16384;  // Bottom e^4, beyond the image.
  layers[2].data[96 + 29] = 3072;       // The second class, 0.75.

  ASSERT_THAT(Decode(_CAMERA_ID::kDriverBelt, layers), ElementsAre(2));
  // Left is 44 - 1, top 20 - 2.718 and right 44 + 7.389. The bottom, 20 + 54.6, is cut to 63, the
  // last row of the 64-pixel image. The score below is centerness times class value, 0.875 * 0.75.
  ExpectBox(0, 43.0f, 17.282f, 51.389f, 63.0f);
  EXPECT_EQ(results_.detections[0].score, 0.65625f);
  EXPECT_EQ(results_.mask_shape.channels, 0);
}

TEST_F(BoxDecoder, GivesTailsTheirOwnChannelsAndKeepsThemBesideTheirBodies) {
  BoxLayers net = BoxLayers::Forward();
  net.Put({10, 6, 1, 0.875, {50, 40, 50, 40}, 1, 2, 0});  // Stride 32: (336, 208).
  // Shares its cell with the body above but carries its own distances: 336 - 45 = 291. The two
  // boxes overlap by more than three quarters and both survive, and class 10 of this second set
  // comes out as 20.
  net.Put({10, 6, 10, 1.0, {45, 30, 45, 40}, 0.75, 2, 1});

  ASSERT_THAT(Decode(_CAMERA_ID::kForward, net.layers), ElementsAre(1, 20));
  ExpectBox(0, 286, 168, 386, 248);
  ExpectBox(1, 291, 178, 381, 248);
  EXPECT_EQ(results_.detections[1].score, 0.75f);
}

TEST_F(BoxDecoder, SuppressesOverlapsWithinAGroupOnly) {
  constexpr std::array<double, 4> kLarge{40, 40, 40, 40};
  BoxLayers net = BoxLayers::Forward();
  // Neighbouring cells are 8 pixels apart and these boxes about 80 wide, so the first three nearly
  // coincide. Classes 1 and 2 compete and the stronger wins; class 0 is not weighed against them.
  net.Put({20, 20, 1, 0.75, kLarge});   // A car, under
  net.Put({21, 20, 2, 0.875, kLarge});  // a stronger vehicle of another class,
  net.Put({20, 21, 0, 0.625, kLarge});  // with a person in front of both.
  net.Put({27, 20, 3, 0.625, kLarge});  // Overlaps the stronger by 0.26 only.
  EXPECT_THAT(Decode(_CAMERA_ID::kForward, net.layers), ElementsAre(0, 2, 3));
}

TEST_F(BoxDecoder, KeepsAScoreThatJustMeetsTheThreshold) {
  BoxLayers net = BoxLayers::Plain(384, 256, 1);
  // The first score is kept at exactly 0.5 and the second lies one raw step below it. The third
  // has a strong class value, but its centerness brings the product to 0.4375.
  net.Put({5, 5, 0, 0.5})
      .Put({15, 5, 0, 0.5 - kLayerScale})
      .Put({25, 5, 0, 0.875, {3, 3, 3, 3}, 0.5});
  ASSERT_THAT(Decode(_CAMERA_ID::kDriverSmoke, net.layers), ElementsAre(1));
  ExpectBox(0, 41, 41, 47, 47);
}

TEST_F(BoxDecoder, KeepsTheBestEightyOfACrowd) {
  BoxLayers net = BoxLayers::ForwardCrowd();
  ASSERT_EQ(Decode(_CAMERA_ID::kForward, net.layers).size(), 80u);
  // The count alone cannot tell which eighty were kept; this bound, 0.921875, shows that they are
  // the strong ones.
  for (const Detection& box : results_) EXPECT_GT(box.score, 1 - 80 / 1024.0);
}

TEST_F(BoxDecoder, SetsAMaskCellAboveMinusOne) {
  BoxLayers net = BoxLayers::Forward();
  Layer& mask = net.layers.back();
  Set(mask, 0, 0, 0, -0.999);
  // Exactly -1 stays 0, so the comparison is strict. The last cell of the last channel, set next,
  // catches a wrong plane order or size.
  Set(mask, 0, 1, 0, -1.0);
  Set(mask, 5, 255, 127, 4);
  Decode(_CAMERA_ID::kForward, net.layers);

  std::vector<uint8_t> expected(6 * 128 * 256);
  expected.front() = expected.back() = 1;
  EXPECT_EQ(std::vector(results_.mask, results_.mask + results_.mask_shape.bytes()), expected);
}

TEST_F(BoxDecoder, ASpoiltLayerLosesItsLevelAndRevivesNoEarlierFrame) {
  using Described = std::vector<_VENDOR_AI_BUF>;
  BoxLayers net = BoxLayers::Plain(512, 320, 3, 2);
  // The first box sits in the last cell of the 64 x 40 level and comes out as class 1; the second
  // lies on the next level and comes out as class 0.
  net.Put({63, 39, 2}).Put({3, 3, 0, 0.875, {3, 3, 3, 3}, 1, 1});
  // The damages hit the first level's centerness, distance and class layers. A width of 2^31 is
  // there because its product with the 40 rows wraps to 0 in 32 bits.
  const std::vector<void (*)(Described&)> damages = {
      [](Described& d) { d[0].channel = 3; },      [](Described& d) { d[1].channel = 2; },
      [](Described& d) { d[1].height = 39; },      [](Described& d) { d[2].width = 63; },
      [](Described& d) { d[1].size -= 2; },        [](Described& d) { d[1].width = 1u << 31; },
      [](Described& d) { d[0].name = "unknown"; }, [](Described& d) { d[0].name = nullptr; },
      [](Described& d) { d[2].va = nullptr; },     [](Described& d) { d[2].scale = NAN; },
      [](Described& d) { d.erase(d.begin()); }};
  for (size_t i = 0; i < damages.size(); ++i) {
    // A good frame goes before each damaged one, so a decoder that reused old values would still
    // report class 1.
    ASSERT_THAT(Decode(_CAMERA_ID::kBsdLeftRear, net.layers), ElementsAre(0, 1));
    EXPECT_THAT(Decode(_CAMERA_ID::kBsdLeftRear, net.layers, damages[i]), ElementsAre(0)) << i;
  }

  EXPECT_THAT(Decode(_CAMERA_ID::kForward, BoxLayers::Forward().layers,
                     [](Described& d) { d.back().channel = 5; }),
              IsEmpty());
  EXPECT_EQ(results_.mask_shape.bytes(), 0u);
}

TEST_F(BoxDecoder, RefusesAnUnusedId) {
  EXPECT_EQ(decoder_.DaxPostAlgoInit(static_cast<_CAMERA_ID>(17)), 2);
  const _VENDOR_AI_BUF layer{};
  // A stale count must be cleared even when decoding is refused, or a caller would read three
  // boxes that do not exist.
  results_.nDetectNum = 3;
  EXPECT_EQ(decoder_.DaxPostAlgoProcess({&layer, 1}, &results_), -1);
  EXPECT_EQ(results_.nDetectNum, 0);
}

}  // namespace
}  // namespace qm::detect
