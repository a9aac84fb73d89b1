#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

#include "engine/prefs/PrefsStore.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/LocalDataBufferDriver.h"
#include "game/store/LocalSave.h"
#include "support/GameRunFixture.h"

namespace {

using engine::Prefs;

class StoreTest : public GameRunFixture {
 protected:
  void SetUp() override {
    GameRunFixture::SetUp();
    Boot();
  }
};

TEST_F(StoreTest, BoolsAreStoredAsOneOrZeroAndOnlyOneReadsTrue) {
  LocalDataBuffer::SetBool("flag", true);
  LocalDataBuffer::SetBool("off", false);
  EXPECT_FALSE(Prefs::HasKey("flag")) << "writes wait for the next save";
  LocalDataBuffer::SaveAll();
  EXPECT_EQ(Prefs::GetInt("flag"), 1);
  EXPECT_EQ(Prefs::GetInt("off", 7), 0);

  Prefs::SetInt("two", 2);
  Host().Restart();
  Host().Frames(1);
  EXPECT_TRUE(LocalDataBuffer::GetBool("flag", false));
  EXPECT_FALSE(LocalDataBuffer::GetBool("two", true));
  EXPECT_TRUE(LocalSave::GetBool("missing", true));
  EXPECT_FALSE(LocalSave::GetBool("two", true));
}

TEST_F(StoreTest, DoublesAreWrittenWithFifteenSignificantDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {123456789.123, "123456789.123"},
      {1234567890.123456789, "1234567890.12346"},
      {1e20, "1E+20"},
      {0.1 + 0.2, "0.3"},
      {-5000, "-5000"},
      {0.00001, "1E-05"},
      {0, "0"},
  };
  for (const Case& c : cases) {
    LocalDataBuffer::SetDouble("d", c.value);
    LocalDataBuffer::SaveAll();
    EXPECT_EQ(Prefs::GetString("d"), c.text);
  }
  Prefs::SetString("fifteen", "1234567890.12346");
  Host().Restart();
  Host().Frames(1);
  EXPECT_DOUBLE_EQ(LocalDataBuffer::GetDouble("fifteen", 0), 1234567890.12346);
}

TEST_F(StoreTest, NumbersIgnoreTheUsersLocale) {
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
  const char* chosen = nullptr;
  for (const char* name : commaLocales) {
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  }
  if (!chosen) GTEST_SKIP() << "no comma-decimal locale installed";
  std::locale::global(std::locale(chosen));
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5") << "the locale really uses a comma";

  LocalDataBuffer::SetDouble("d", 1234.5);
  LocalDataBuffer::SaveAll();
  EXPECT_EQ(Prefs::GetString("d"), "1234.5");
  EXPECT_EQ(LocalDataBuffer::ParseDouble("1234.5"), 1234.5);
  EXPECT_FALSE(LocalDataBuffer::ParseDouble("1234,5"));
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, "C");
}

TEST_F(StoreTest, MissingKeysReadAsDefaultsWithoutBeingCached) {
  EXPECT_EQ(LocalDataBuffer::GetInt("k", 5), 5);
  Prefs::SetInt("k", 9);  // stored by someone else later
  EXPECT_EQ(LocalDataBuffer::GetInt("k", 5), 9);
  LocalDataBuffer::SetInt("k", 7);
  EXPECT_EQ(LocalDataBuffer::GetInt("k", 5), 7);
  EXPECT_EQ(Prefs::GetInt("k"), 9) << "the buffer and the direct store differ until a save";

  Prefs::SetString("bad", "not a number");
  EXPECT_EQ(LocalDataBuffer::GetDouble("bad", 2.5), 2.5);
  EXPECT_TRUE(LocalDataBuffer::HasKey("k"));
  EXPECT_FALSE(LocalDataBuffer::HasKey("nowhere"));
}

TEST_F(StoreTest, SavingTwiceChangesNothingAndDeleteAllForgetsEverything) {
  LocalDataBuffer::SetInt("i", 3);
  LocalDataBuffer::SetFloat("f", 0.25f);
  LocalDataBuffer::SetString("s", "text");
  LocalDataBuffer::SaveAll();
  LocalDataBuffer::SaveAll();
  EXPECT_EQ(Prefs::GetInt("i"), 3);
  EXPECT_EQ(Prefs::GetFloat("f"), 0.25f);
  EXPECT_EQ(Prefs::GetString("s"), "text");

  LocalDataBuffer::DeleteAll();
  EXPECT_EQ(LocalDataBuffer::GetInt("i", -1), -1);
  EXPECT_EQ(LocalDataBuffer::GetString("s", "none"), "none");
  EXPECT_FALSE(Prefs::HasKey("FirstLoginTimeKey"));
}

TEST_F(StoreTest, DriverSavesEveryThirtySecondsAndOnPauseFocusLossAndShutDown) {
  LocalDataBuffer::SetInt("autosaved", 1);
  Host().Advance(29.0);
  EXPECT_FALSE(Prefs::HasKey("autosaved"));
  Host().Advance(1.1);
  EXPECT_TRUE(Prefs::HasKey("autosaved"));

  LocalDataBuffer::SetInt("paused", 1);
  App().SetPause(true);
  EXPECT_TRUE(Prefs::HasKey("paused"));
  LocalDataBuffer::SetInt("unfocused", 1);
  App().SetFocus(false);
  EXPECT_TRUE(Prefs::HasKey("unfocused"));
  LocalDataBuffer::SetInt("quit", 1);
  Host().Quit();
  EXPECT_TRUE(Prefs::HasKey("quit"));
}

TEST_F(StoreTest, RemovingTheDriverSaves) {
  LocalDataBuffer::SetInt("removed", 4);
  engine::DestroyImmediate(LocalDataBufferDriver::Instance()->gameObject());
  EXPECT_EQ(Prefs::GetInt("removed"), 4);
}

}  // namespace
