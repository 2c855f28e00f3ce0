// What the point tracking's image feed does with frames that it cannot use.

#include "adas/forward_images.h"

#include <gtest/gtest.h>

#include "adas/forward_helpers.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

// Before the forward tracking has started there is no image to store into.
TEST(ForwardImages, TakeNothingThatTheyCannotStore) {
  const auto stored = [](const qm::_QM_PARAS* frame) {
    QmUpDateImage(frame);
    return int64_t{QmGetKltImageFrameNumber()};
  };
  ExpectRefusals({
      {"QmUpDateImage(NULL)", [=] { return stored(nullptr); }, 0},
      {"QmUpDateImage(frame without an image)",
       [=] {
         static qm::_QM_PARAS frame{};
         return stored(&frame);
       },
       0},
      {"QmUpDateImage(frame) before the start",
       [=] {
         static uint8_t image[640 * 360];
         static qm::_QM_PARAS frame{};
         frame.pGrayImage = image;
         return stored(&frame);
       },
       0},
  });
}

}  // namespace
}  // namespace entries
