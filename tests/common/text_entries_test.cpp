/*
 * Checks two small parsers of the device layer on exact, partial and null input: a prefix test for
 * "true", and the extraction of a numbered point.
 */
#include <gtest/gtest.h>

#include "adas/layer_device.h"

namespace {

TEST(TextEntries, TrueTakesTheLowerCaseWordAtTheStart) {
  const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"true", true}, {"true, at once", true}, {"True", false},  {"TRUE", false}, {"tru", false},
      {"", false},    {" true", false},        {nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrueFalse2bool(c.text), c.expected) << (c.text != nullptr ? c.text : "null");
  }
}

TEST(TextEntries, PointsAreReadByTheirNumber) {
  _QM_FLOAT_POINT point = {-1, -1};
  EXPECT_EQ(StrExtractPoint("(1,2)(3.5,4)", 1, &point), 0);
  EXPECT_FLOAT_EQ(point.x, 3.5f);
  EXPECT_FLOAT_EQ(point.y, 4.0f);
  // Number 2 does not exist, yet the result is 0; only the untouched `point` shows that nothing
  // was read.
  EXPECT_EQ(StrExtractPoint("(1,2)(3.5,4)", 2, &point), 0);
  EXPECT_FLOAT_EQ(point.x, 3.5f);
  EXPECT_EQ(StrExtractPoint(nullptr, 0, &point), -1);
  EXPECT_EQ(StrExtractPoint("(1,2)", 0, nullptr), -1);
}

}  // namespace
