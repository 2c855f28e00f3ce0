#pragma once

#include <functional>

#include "tests/pipeline/layer_rig.h"

namespace fuzz {

/// Plays a scene to one channel of the algorithm layer, and checks what holds whatever the channel
/// is given: each frame gets a result (but on the forward camera those less than 0.12 s apart,
/// which it does not all analyse), results stay within their records, and a stop releases all.
class ChannelDrive : private LayerRig {
 public:
  /// The one rig of the process, since writing its files takes long.
  static ChannelDrive& Instance();

  /// `before_frame` gets each frame's number. A channel may refuse to start; nothing is played
  /// then.
  void Drive(int channel, sim::Scene scene, int frames, double step_s,
             const std::function<void(int frame)>& before_frame = nullptr);

 private:
  ChannelDrive();
  void TestBody() override {}
  void PlayFrame(int channel, double t_s, bool expect_result);
  void ExpectResultsInBounds() const;

  uint64_t offers_ = 0;
};

}  // namespace fuzz
