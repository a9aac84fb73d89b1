#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/audio/VoiceMixer.h"

using engine::VoiceId;
using engine::VoiceMixer;
using Samples = std::vector<std::int16_t>;

namespace {

Samples Mix(VoiceMixer& mixer, std::size_t samples) {
  Samples out(samples, 12345);  // whatever was in the buffer is overwritten
  mixer.Mix(out);
  return out;
}

TEST(VoiceMixer, ScalesEachVoiceByItsVolumeInStepsOfOneHundredTwentyEighth) {
  const Samples clip{1000, -1000, 128, 32767};
  struct Case {
    float volume;
    Samples expected;
  };
  const Case cases[] = {
      {1.0f, {1000, -1000, 128, 32767}},
      {0.5f, {500, -500, 64, 16383}},
      {0.25f, {250, -250, 32, 8191}},
      {0.0f, {0, 0, 0, 0}},
      {2.0f, {1000, -1000, 128, 32767}},  // louder than recorded is not offered
      {-1.0f, {0, 0, 0, 0}},
      {std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    VoiceMixer mixer(1, 4);
    ASSERT_NE(mixer.Start(clip, c.volume, false), 0u);
    EXPECT_EQ(Mix(mixer, 4), c.expected);
  }
  // A change of volume holds from the next sample mixed.
  VoiceMixer mixer(1, 4);
  const VoiceId voice = mixer.Start(clip, 1.0f, true);
  EXPECT_EQ(Mix(mixer, 2), (Samples{1000, -1000}));
  mixer.SetVolume(voice, 0.5f);
  EXPECT_EQ(Mix(mixer, 2), (Samples{64, 16383}));
}

TEST(VoiceMixer, VoicesAddUpAndTheSumIsClampedToSixteenBits) {
  // The sum is clamped once, not after each voice: the third voice takes the second back under the top.
  const Samples a{20000, -20000, 100, 30000};
  const Samples b{20000, -20000, -300, 30000};
  const Samples c{0, 0, 0, -30000};
  VoiceMixer mixer(1, 4);
  for (const Samples* clip : {&a, &b, &c}) ASSERT_NE(mixer.Start(*clip, 1.0f, false), 0u);
  EXPECT_EQ(Mix(mixer, 4), (Samples{32767, -32768, -200, 30000}));
  // Nothing playing is silence.
  EXPECT_EQ(Mix(mixer, 3), (Samples{0, 0, 0}));
}

TEST(VoiceMixer, AOneShotVoiceEndsAfterItsLastFrameAndALoopingOneWraps) {
  const Samples short3{1, 2, 3};
  const Samples loop3{10, 20, 30};
  const Samples short2{1, 1};
  VoiceMixer mixer(1, 4);
  const VoiceId once = mixer.Start(short3, 1.0f, false);
  const VoiceId looped = mixer.Start(loop3, 1.0f, true);
  EXPECT_EQ(Mix(mixer, 2), (Samples{11, 22}));
  EXPECT_TRUE(mixer.IsPlaying(once));
  // Ends mid-buffer: the rest is the looping voice alone, wrapping to its start and on across calls.
  EXPECT_EQ(Mix(mixer, 6), (Samples{33, 10, 20, 30, 10, 20}));
  EXPECT_FALSE(mixer.IsPlaying(once));
  EXPECT_TRUE(mixer.IsPlaying(looped));
  EXPECT_EQ(Mix(mixer, 4), (Samples{30, 10, 20, 30}));

  // Ending exactly on a buffer's last sample ends it too.
  const VoiceId exact = mixer.Start(short2, 1.0f, false);
  EXPECT_EQ(Mix(mixer, 2), (Samples{11, 21}));
  EXPECT_FALSE(mixer.IsPlaying(exact));
  EXPECT_EQ(mixer.PlayingCount(), 1u);
}

TEST(VoiceMixer, StereoFramesStayWholeAcrossLongBuffers) {
  // Longer than the mixer's internal block, in frames of two samples.
  VoiceMixer mixer(2, 2);
  Samples clip;
  for (int frame = 0; frame < 700; ++frame) {
    clip.push_back(static_cast<std::int16_t>(frame));
    clip.push_back(static_cast<std::int16_t>(-frame));
  }
  clip.push_back(999);  // half a frame: left out
  const VoiceId voice = mixer.Start(clip, 1.0f, true);
  const Samples out = Mix(mixer, 3000);
  for (std::size_t i = 0; i < out.size(); i += 2) {
    const auto frame = static_cast<std::int16_t>((i / 2) % 700);
    ASSERT_EQ(out[i], frame) << i;
    ASSERT_EQ(out[i + 1], -frame) << i;
  }
  EXPECT_TRUE(mixer.IsPlaying(voice));
}

TEST(VoiceMixer, APausedVoiceHoldsItsPlaceAddsNothingAndStillCountsAsPlaying) {
  const Samples clip{1, 2, 3, 4};
  VoiceMixer mixer(1, 4);
  const VoiceId voice = mixer.Start(clip, 1.0f, false);
  EXPECT_EQ(Mix(mixer, 2), (Samples{1, 2}));
  mixer.SetPaused(voice, true);
  EXPECT_EQ(Mix(mixer, 8), Samples(8, 0));
  EXPECT_TRUE(mixer.IsPlaying(voice));
  mixer.SetPaused(voice, false);
  EXPECT_EQ(Mix(mixer, 3), (Samples{3, 4, 0}));
  EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST(VoiceMixer, AFullMixerDropsTheNewSoundAndIdsAreNeverReused) {
  const Samples clip{1, 2};
  VoiceMixer mixer(1, 3);
  const VoiceId a = mixer.Start(clip, 1.0f, true);
  const VoiceId b = mixer.Start(clip, 1.0f, true);
  const VoiceId c = mixer.Start(clip, 1.0f, true);
  EXPECT_NE(a, 0u);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(mixer.Start(clip, 1.0f, false), 0u);
  EXPECT_EQ(mixer.PlayingCount(), 3u);

  mixer.Stop(b);
  EXPECT_FALSE(mixer.IsPlaying(b));
  const VoiceId d = mixer.Start(clip, 1.0f, false);
  EXPECT_GT(d, c);  // in b's slot, under a new id
  EXPECT_FALSE(mixer.IsPlaying(b));
  EXPECT_TRUE(mixer.IsPlaying(d));

  // Nothing to play cannot start; id 0 and unknown ids are left alone.
  EXPECT_EQ(mixer.Start(Samples{}, 1.0f, true), 0u);
  mixer.Stop(0);
  mixer.Stop(d + 100);
  mixer.SetPaused(0, true);
  EXPECT_FALSE(mixer.IsPlaying(0));
  EXPECT_EQ(mixer.PlayingCount(), 3u);

  mixer.StopAll();
  EXPECT_EQ(mixer.PlayingCount(), 0u);
  EXPECT_FALSE(mixer.IsPlaying(a));
  EXPECT_EQ(Mix(mixer, 2), (Samples{0, 0}));
  EXPECT_GT(mixer.Start(clip, 1.0f, false), d);
}

}  // namespace
