/*
 * Exercises the object pool and the asset loader beneath it against a small fixture resource
 * folder, checking what is handed back, what is cached and what is logged on failure. The fixture
 * boots a run on the full resources first and only then points the resource root at the fixture
 * folder, so the tests' own loads resolve there. Requests go through the pool or straight to the
 * loader, and both build a path that the resource layer resolves under the current root. The root
 * and the log are shared static state, so the order of setup and teardown matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/res/Resources.h"
#include "game/assets/LocalAssetMgr.h"
#include "game/assets/ObjectPool.h"
#include "game/tables/D2TableMgr.h"
#include "game/tables/RefPersonData.h"
#include "support/GameRunFixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = PULSEGYM_SOURCE_DIR;

// A booted run whose assets come from the small fixture folder.
class AssetsTest : public GameRunFixture {
 protected:
  // The root must be set before the base setup and the boot, which run against the full resources.
  // A fatal assertion in the base setup only leaves that function, hence the explicit check before
  // booting.
  void SetUp() override {
    engine::Resources::SetRoot(kSource / "resources");
    GameRunFixture::SetUp();
    if (HasFatalFailure()) return;
    Boot(1);
    engine::Resources::SetRoot(kSource / "tests" / "data" / "resources");
    // Drops what the boot logged, so the tests that count messages start from their own loads.
    engine::Log::ClearLines();
  }
  void TearDown() override {
    // The root outlives the test object, so it is put back once the run has been torn down.
    GameRunFixture::TearDown();
    engine::Resources::SetRoot(kSource / "resources");
  }
  static ObjectPool& Pool() { return ObjectPool::Instance(); }
};

TEST_F(AssetsTest, InitCreatesThePoolObjectThatKeepsFreeInstances) {
  engine::Transform* poolTrans = Pool().GetTrans();
  ASSERT_NE(poolTrans, nullptr);
  EXPECT_EQ(poolTrans->gameObject()->name(), "Pool");
  EXPECT_EQ(poolTrans->parent(), nullptr);
  EXPECT_EQ(engine::Scene::Active()->FindRoot("Pool"), poolTrans->gameObject());

  engine::GameObject* item = Pool().Get("UI", "PoolItem");
  ASSERT_NE(item, nullptr);
  // Without a parent argument the instance hangs under the pool object itself.
  EXPECT_EQ(item->transform()->parent(), poolTrans);
  EXPECT_NE(item->transform()->Find("Label"), nullptr);
  EXPECT_EQ(item->transform()->sizeDelta, (engine::Vec2{200, 80}));
}

TEST_F(AssetsTest, ARecycledInstanceComesBackActiveUnderItsCloneName) {
  engine::GameObject* list = engine::GameObject::Create("List");
  // The parent is moved off the origin to tell world from local placement: a world position of 0
  // under a parent at x = 100 means a local x of -100.
  list->transform()->localPosition = {100, 0, 0};
  engine::GameObject* first = Pool().Get("UI", "PoolItem", list->transform());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), "PoolItem(Clone)");
  EXPECT_EQ(first->transform()->parent(), list->transform());
  EXPECT_EQ(first->transform()->position(), (engine::Vec3{0, 0, 0})) << "the short form places at the origin";

  EXPECT_EQ(Pool().Recycle(first, true), first);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(first->transform()->parent(), Pool().GetTrans());
  Pool().Recycle(first, false);  // a second recycle must not file it twice

  engine::GameObject* again = Pool().Get("UI", "PoolItem", engine::Vec3{4, 5, 0}, 0.0f, list->transform());
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(again->name(), "PoolItem(Clone)");
  EXPECT_EQ(again->transform()->parent(), list->transform());
  EXPECT_EQ(again->transform()->position(), (engine::Vec3{4, 5, 0}));

  // The first instance is in use again here. Had the double recycle filed it twice, this call
  // would hand the same object to a second user.
  engine::GameObject* fresh = Pool().Get("UI", "PoolItem", list->transform());
  EXPECT_NE(fresh, first) << "the one free instance was filed once";
  EXPECT_EQ(list->transform()->childCount(), 2);
}

// Free instances are filed by the name they carry when recycled, so renaming one takes it out of
// reuse: the next request builds a new object and the renamed one stays inactive.
TEST_F(AssetsTest, ARenamedInstanceIsFiledUnderItsNewNameWhereGetNeverLooks) {
  engine::GameObject* item = Pool().Get("UI", "PoolItem");
  item->SetName("Renamed");
  Pool().Recycle(item, true);
  engine::GameObject* next = Pool().Get("UI", "PoolItem");
  EXPECT_NE(next, item);
  EXPECT_FALSE(item->activeSelf());
}

// Templates are cached by name alone, without the folder. The second request names another folder
// but still clones the template loaded by the first, as its child FromUi shows.
TEST_F(AssetsTest, ATemplateNameIsLoadedFromTheFirstFolderAskedFor) {
  engine::GameObject* fromUi = Pool().Get("UI", "Shared");
  engine::GameObject* fromFx = Pool().Get("FX", "Shared");
  ASSERT_NE(fromUi, nullptr);
  ASSERT_NE(fromFx, nullptr);
  EXPECT_NE(fromUi, fromFx);
  EXPECT_NE(fromFx->transform()->Find("FromUi"), nullptr);
  EXPECT_EQ(fromFx->transform()->Find("FromFx"), nullptr);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);
}

// The same pointer on a repeated request shows the hit is cached; two failed requests with one log
// line show the same for the miss.
TEST_F(AssetsTest, SpritesAreCachedPerAtlasAndNameFailuresIncluded) {
  const engine::Sprite* button = ObjectPool::GetSprite("Common", "btn_02");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->path, "Atlas/Common/btn_02");
  EXPECT_EQ(ObjectPool::GetSprite("Common", "btn_02"), button);

  EXPECT_EQ(ObjectPool::GetSprite("Common", "missing"), nullptr);
  EXPECT_EQ(ObjectPool::GetSprite("Common", "missing"), nullptr);
  EXPECT_EQ(log_.Count("Load_UISprite: sprite = Atlas/Common/missing, failed!"), 1u) << "the miss is cached";
}

TEST_F(AssetsTest, EveryLoadNamesItsPathWhenTheAssetIsMissing) {
  LocalAssetMgr& assets = LocalAssetMgr::Instance();
  bool called = false;
  // A non-null marker that is never dereferenced: only a callback that really passes null can
  // change it to null. The check right after the call also requires the callback to run before the
  // load returns.
  const engine::TextAsset* handed = reinterpret_cast<const engine::TextAsset*>(1);
  assets.Load_RefData("nothing", [&](const engine::TextAsset* text) {
    called = true;
    handed = text;
  });
  EXPECT_TRUE(called);
  EXPECT_EQ(handed, nullptr);
  EXPECT_EQ(assets.Load_UI("GiftWindow"), nullptr);
  EXPECT_EQ(assets.Load_UIPrefab("WindowMask"), nullptr);
  EXPECT_EQ(assets.Load_Prefab("People/Nobody"), nullptr);
  EXPECT_EQ(assets.Load_UISprite("Big", "MiaC"), nullptr);
  EXPECT_EQ(assets.Load_Music("theme"), nullptr);
  // The pool builds the same path as the direct prefab load above, so that message is logged
  // twice, once by each call.
  EXPECT_EQ(Pool().Get("People", "Nobody"), nullptr);
  const std::vector<std::string> expected = {
      "Failed Load_RefData from refdata/nothing",        "Failed UIPrb_Local from ui/Win_GiftWindow",
      "Failed Load_UIPrefab from ui/Prefab/WindowMask",  "Failed Load_UIPrefab from Prefab/People/Nobody",
      "Load_UISprite: sprite = Atlas/Big/MiaC, failed!", "Failed Load_Music from Sound/theme"};
  for (const std::string& line : expected) EXPECT_GE(log_.Count(line), 1u) << line;
  EXPECT_EQ(log_.Count("Failed Load_UIPrefab from Prefab/People/Nobody"), 2u)
      << "the pool's Get reports it too";

  // Two loads that succeed show the root is usable, so the nulls above come from absent assets.
  EXPECT_NE(assets.Load_Music("click"), nullptr);
  EXPECT_NE(assets.Load_Prefab("UI/PoolItem"), nullptr);
}

TEST_F(AssetsTest, NamesFromTableCellsCannotReachOutsideTheResources) {
  // outside.json sits next to the fixture root: a path climbing to it must not load it.
  ASSERT_TRUE(fs::exists(kSource / "tests" / "data" / "outside.json"));
  // The row goes through the real table parser, so the names reach the loaders exactly as table
  // cells would deliver them.
  D2TableMgr::LoadByTable(RefPersonData::cacheMap,
                          D2TableMgr::LoadTableByText("persondata",
                                                      "c\nId\tPrice\tName\tPrefab\tImage\n"
                                                      "7\t0\tEve\t../../outside\t../../etc/passwd\n",
                                                      2, 3));
  const RefPersonData* eve = RefPersonData::GetRef(7);
  ASSERT_NE(eve, nullptr);
  engine::Log::ClearLines();

  // Each lookup leaves two messages: the resource layer's refusal of the path, then the loader's
  // own failure line.
  EXPECT_EQ(ObjectPool::GetSprite("People", eve->ImageName), nullptr);
  EXPECT_EQ(log_.Count("Resources: refused the path \"Atlas/People/../../etc/passwd\": it contains \"..\""),
            1u);
  EXPECT_EQ(log_.Count("Load_UISprite: sprite = Atlas/People/../../etc/passwd, failed!"), 1u);

  // From the fixture root, Prefab/../../outside climbs out of Prefab and then out of resources,
  // landing on the file checked for at the start. Null therefore means refused, not absent.
  EXPECT_EQ(Pool().Get("", eve->PrefabName), nullptr);
  EXPECT_EQ(log_.Count("Resources: refused the path \"Prefab/../../outside\": it contains \"..\""), 1u);
  EXPECT_EQ(log_.Count("Failed Load_UIPrefab from Prefab/../../outside"), 1u);
}

}  // namespace
