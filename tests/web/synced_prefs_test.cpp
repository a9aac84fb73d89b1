// In a browser the save folder reaches the browser's storage only when asked; the store the game
// uses asks after every save that was made durable, and only then.
#include <gtest/gtest.h>

#include "engine/platform/web/SyncedPrefs.h"
#include "engine/prefs/MemoryPrefs.h"

namespace {

// A store whose saves fail while `failing` is set, as a full or refused disk does.
class FlakyPrefs final : public engine::MemoryPrefs {
 public:
  bool failing = false;
  int saves = 0;
  bool Save() override {
    ++saves;
    return !failing;
  }
  bool SaveFailing() const override { return failing; }
};

TEST(SyncedPrefsTest, PassesEverythingThroughAndSyncsAfterEachSuccessfulSaveOnly) {
  FlakyPrefs inner;
  int syncs = 0;
  engine::SyncedPrefs prefs(inner, [&] { ++syncs; });

  prefs.SetString("Gold", "100");
  prefs.SetInt("CurrentGuideIdKey", 1);
  prefs.SetFloat("ProgresssKey_id0", 0.5f);
  EXPECT_EQ(inner.GetString("Gold", ""), "100");
  EXPECT_EQ(prefs.GetInt("CurrentGuideIdKey", 0), 1);
  EXPECT_FLOAT_EQ(prefs.GetFloat("ProgresssKey_id0", 0), 0.5f);
  EXPECT_EQ(prefs.KindOf("Gold"), engine::PrefsStore::Kind::String);
  EXPECT_EQ(syncs, 0);  // nothing durable yet, nothing to write back

  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(syncs, 1);

  inner.failing = true;
  EXPECT_FALSE(prefs.Save());
  EXPECT_TRUE(prefs.SaveFailing());
  EXPECT_EQ(syncs, 1);  // a save that did not happen must not look kept

  inner.failing = false;
  prefs.DeleteKey("Gold");
  EXPECT_FALSE(inner.HasKey("Gold"));
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(syncs, 2);
  EXPECT_EQ(inner.saves, 3);
}

}  // namespace
