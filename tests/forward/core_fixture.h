// A running core on an empty road, for tests that set groups up by hand.
#pragma once

#include <gtest/gtest.h>

#include "src/forward/matching/data_fusion.h"
#include "tests/forward/drive.h"

namespace qm::forward::test {

class Core : public testing::Test {
 protected:
  explicit Core(double speed_kmh = 72) : drive(SceneOf(speed_kmh)) { drive.Step(); }

  /// Founds a group in the current frame.
  _AD_GROUP& AddGroup(int object_class, Box box = {290, 180, 60, 50}) {
    _MatchTailPair entry;
    entry.nType = object_class;
    entry.stBody = box;
    EXPECT_TRUE(generateGroup(CurrentFrame(), bus, entry));
    return bus.Groups()[bus.Groups().size() - 1];
  }

  Drive drive;
  __AD_DATA_BUS& bus = gQmDataBus;
  SelfStatus& ego = *get_self_status();
};

}  // namespace qm::forward::test
