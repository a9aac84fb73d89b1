/*
 * Runs small scenes through a real application and checks when lifecycle hooks arrive, when
 * destroyed objects are freed, and how searches, sibling order, parenting and world positions
 * behave. Recorder components write the hooks they receive into one list owned by the fixture. A
 * test changes the scene, lets app.Step() play a frame where one is needed, then compares the list
 * with the expected order and empties it through Take(). Raw pointers serve while an object is
 * alive; a Ref is used where the test must see that the object has been freed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Scene;
using engine::Transform;
using engine::Vec3;
using ::testing::ElementsAre;
using Events = std::vector<std::string>;

// Writes "tag:Hook" for every lifecycle hook and lets a test act inside any of them.
class Recorder : public engine::Component {
 public:
  // The list is kept by reference, not copied, so it must outlive the last hook this component
  // receives.
  Recorder(Events& events, std::string tag) : events_(events), tag_(std::move(tag)) {}

  // Gets the component and the bare hook name without the tag, so one function can pick out the
  // hook it wants. While it is empty the component just records.
  std::function<void(Recorder&, const std::string& hook)> react;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const std::string& hook) {
    // Logged before react runs, so whatever react sets off stands behind the hook that caused it:
    // a spawn during "s:Update" puts "late:Awake" after it, not before.
    events_.push_back(tag_ + ":" + hook);
    if (react) react(*this, hook);
  }

  Events& events_;
  std::string tag_;
};

// Has no hooks, so it can be added and searched for by type without leaving entries in the event
// list.
class Marker : public engine::Component {};

// googletest builds a new fixture for each test, so the scene and the event list start fresh.
// BeginRun must come before the first GameObject::Create, which takes no scene argument and relies
// on the running application.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { app.BeginRun(); }
  void TearDown() override {
    app.EndRun();
    // The clock is static and outlives the fixture; without this a changed clock would carry over
    // into the next test.
    engine::Clock::Reset();
  }

  Scene& scene() { return app.GetScene(); }
  // Hands the same list to each recorder, which makes the order of hooks across different objects
  // visible, not just the order within one.
  Recorder* Add(GameObject* go, const std::string& tag) { return go->AddComponent<Recorder>(events, tag); }
  // Events since the last call.
  Events Take() { return std::exchange(events, {}); }

  // Declared before app, so it is constructed first and destroyed last and exists for the
  // application's whole life. The cycle test counts the errors it caught.
  engine::LogCapture log;
  engine::Application app;
  Events events;
};

TEST_F(CoreTest, HooksOnActiveObjectRunAtAddThenStartBeforeFirstUpdate) {
  GameObject* go = GameObject::Create("a");
  Add(go, "a");
  // Both hooks come from inside AddComponent, before a frame has run. Start waits for the next
  // Step and is not repeated by the second one.
  EXPECT_THAT(Take(), ElementsAre("a:Awake", "a:OnEnable"));
  app.Step();
  EXPECT_THAT(Take(), ElementsAre("a:Start", "a:Update", "a:LateUpdate"));
  app.Step();
  EXPECT_THAT(Take(), ElementsAre("a:Update", "a:LateUpdate"));
}

TEST_F(CoreTest, InactiveObjectDefersAwakeUntilFirstActivation) {
  GameObject* parent = GameObject::Create("parent");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("child", parent->transform());
  Add(parent, "p");
  Add(child, "c");
  // A whole frame passes to show that the inactive tree gets no Start or Update either, not just
  // no Awake.
  app.Step();
  EXPECT_TRUE(Take().empty());

  parent->SetActive(true);
  // The parent's component gets both of its hooks before the child's gets its first. Awake belongs
  // to the first activation alone; the second one below brings OnEnable without it.
  EXPECT_THAT(Take(), ElementsAre("p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"));
  parent->SetActive(false);
  EXPECT_THAT(Take(), ElementsAre("p:OnDisable", "c:OnDisable"));
  parent->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("p:OnEnable", "c:OnEnable"));

  // A child that is inactive itself stays out when its parent comes back.
  parent->SetActive(false);
  child->SetActive(false);
  // Drops the OnDisable entries left by switching the parent off, so the next check sees the
  // reactivation by itself.
  Take();
  parent->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("p:OnEnable"));
  EXPECT_FALSE(child->activeInHierarchy());
}

TEST_F(CoreTest, DisabledComponentIsAwakeButNotEnabledOrStarted) {
  GameObject* go = GameObject::Create("a");
  GameObject* off = GameObject::Create("off");
  off->SetActive(false);
  Recorder* r = nullptr;
  {
    // Disable before any hook by building under a deferral.
    Scene::AwakeDeferral defer(scene());
    // AddComponent on an active object would deliver Awake and OnEnable at once. The open deferral
    // holds them back, which leaves room to disable the component first.
    r = Add(go, "a");
    r->SetEnabled(false);
  }
  // Awake depends on the object being active, OnEnable on the component being enabled as well, so
  // closing the deferral delivers just the first.
  EXPECT_THAT(Take(), ElementsAre("a:Awake"));
  app.Step();
  EXPECT_TRUE(Take().empty());

  r->SetEnabled(true);
  EXPECT_THAT(Take(), ElementsAre("a:OnEnable"));
  // Start was not used up by the frame spent disabled; it comes in the first frame after the
  // component is enabled.
  app.Step();
  EXPECT_THAT(Take(), ElementsAre("a:Start", "a:Update", "a:LateUpdate"));
  r->SetEnabled(false);
  EXPECT_THAT(Take(), ElementsAre("a:OnDisable"));
  EXPECT_FALSE(r->isActiveAndEnabled());

  // Enabling a component of an inactive object delivers nothing until the object is active.
  Recorder* o = Add(off, "o");
  // Off and on again while the object is inactive leaves no backlog: activation later brings one
  // Awake and one OnEnable.
  o->SetEnabled(false);
  o->SetEnabled(true);
  EXPECT_TRUE(Take().empty());
  off->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("o:Awake", "o:OnEnable"));
}

TEST_F(CoreTest, ComponentsAddedDuringUpdateStartNextFrame) {
  GameObject* spawner = GameObject::Create("spawner");
  Recorder* s = Add(spawner, "s");
  Take();
  bool spawned = false;
  s->react = [&](Recorder&, const std::string& hook) {
    // The name is tested first, so other hooks return without touching the flag. The first Update
    // finds it false and sets it to true; later Updates find it true and return, so a single
    // object is spawned.
    if (hook != "Update" || std::exchange(spawned, true)) return;
    Add(GameObject::Create("late"), "late");
  };
  app.Step();
  // The new component wakes in the middle of the spawner's Update but takes no further part in
  // this frame, not even in its LateUpdate.
  EXPECT_THAT(Take(), ElementsAre("s:Start", "s:Update", "late:Awake", "late:OnEnable", "s:LateUpdate"));
  app.Step();
  // A frame goes phase by phase across objects: pending Starts first, then the Updates, then the
  // LateUpdates, with the older object ahead of the newer in both.
  EXPECT_THAT(Take(),
              ElementsAre("late:Start", "s:Update", "late:Update", "s:LateUpdate", "late:LateUpdate"));
}

TEST_F(CoreTest, AwakeDeferralCompletesTheTreeBeforeAnyAwake) {
  Marker* seen = nullptr;
  {
    Scene::AwakeDeferral outer(scene());
    GameObject* root = GameObject::Create("root");
    Recorder* r = Add(root, "root");
    // Can still be set after Add because the deferral holds Awake back; otherwise the hook would
    // have passed before react existed.
    r->react = [&](Recorder& self, const std::string& hook) {
      if (hook == "Awake") seen = self.gameObject()->GetComponentInChildren<Marker>();
    };
    {
      Scene::AwakeDeferral inner(scene());
      GameObject* child = GameObject::Create("child", root->transform());
      Add(child, "child");
    }
    EXPECT_TRUE(events.empty()) << "an inner deferral must not deliver while the outer one is open";
    // Added last, after the inner deferral has closed. If root's Awake finds it on the child, the
    // tree was complete before the first hook ran.
    root->transform()->Find("child")->gameObject()->AddComponent<Marker>();
  }
  EXPECT_THAT(Take(), ElementsAre("root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable"));
  EXPECT_NE(seen, nullptr);
}

TEST_F(CoreTest, DeferredDestroyKeepsObjectUntilEndOfFrame) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  Add(parent, "p");
  Add(child, "c");
  app.Step();
  Take();

  Ref<GameObject> parentRef(parent);
  Ref<Recorder> childRec(child->GetComponent<Recorder>());
  // Only queues the object. Until the frame ends it stays reachable through Ref and Find, and no
  // hook has run yet.
  engine::Destroy(parent);
  EXPECT_TRUE(parentRef);
  EXPECT_EQ(parent->transform()->Find("child"), child->transform());
  EXPECT_TRUE(Take().empty());

  app.Step();
  // Objects waiting for destruction still get their Update and LateUpdate in this frame. Then the
  // parent receives OnDisable and OnDestroy before the child receives its own pair.
  EXPECT_THAT(Take(), ElementsAre("p:Update", "c:Update", "p:LateUpdate", "c:LateUpdate", "p:OnDisable",
                                  "p:OnDestroy", "c:OnDisable", "c:OnDestroy"));
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRec);
  EXPECT_TRUE(scene().Roots().empty());
}

TEST_F(CoreTest, DestroyFromInsideHooks) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  GameObject* c = GameObject::Create("c");
  Recorder* ra = Add(a, "a");
  Add(b, "b");
  Add(c, "c");
  app.Step();
  Take();

  // The hook below frees b while the frame is running, and a goes at the end of it, so their fate
  // is read through Ref and not through the raw pointers.
  Ref<GameObject> aRef(a), bRef(b), cRef(c);
  // a removes itself (deferred) and b at once; c, later in the frame, still updates.
  ra->react = [&](Recorder& self, const std::string& hook) {
    if (hook == "Update") {
      engine::Destroy(self.gameObject());
      engine::DestroyImmediate(bRef.Get());
    }
    // Destroying what is already going, from its own hooks, is harmless.
    if (hook == "OnDestroy") engine::Destroy(self.gameObject());
  };
  app.Step();
  // b's two hooks stand directly behind a:Update because they run inside that call, and b gets no
  // Update of its own. The frame must carry on to c although an object has left the scene during
  // the Update phase.
  EXPECT_THAT(Take(), ElementsAre("a:Update", "b:OnDisable", "b:OnDestroy", "c:Update", "a:LateUpdate",
                                  "c:LateUpdate", "a:OnDisable", "a:OnDestroy"));
  EXPECT_FALSE(aRef);
  EXPECT_FALSE(bRef);
  EXPECT_TRUE(cRef);
}

TEST_F(CoreTest, DestroyingInAwakeStillPairsTheHooks) {
  GameObject* go = GameObject::Create("a");
  Recorder* r = nullptr;
  {
    Scene::AwakeDeferral defer(scene());
    r = Add(go, "a");
    // The destruction asked for in Awake waits for the end of the frame, so OnEnable, Start and
    // both updates still come, and OnDisable and OnDestroy close what was opened.
    r->react = [](Recorder& self, const std::string& hook) {
      if (hook == "Awake") engine::Destroy(self.gameObject());
    };
  }
  app.Step();
  EXPECT_THAT(Take(), ElementsAre("a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate",
                                  "a:OnDisable", "a:OnDestroy"));
}

TEST_F(CoreTest, DestroyedComponentIsHiddenAtOnceAndRemovedAtEndOfFrame) {
  GameObject* go = GameObject::Create("a");
  Ref<Recorder> r(Add(go, "a"));
  Take();
  engine::Destroy(r.Get());
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(scene().FindObjectOfType<Recorder>(), nullptr);
  EXPECT_TRUE(r);
  app.Step();
  // Unlike a queued object, a queued component gets no Start or Update in its last frame. The Ref
  // stays valid until that frame ends, although type searches already pass the component over.
  EXPECT_THAT(Take(), ElementsAre("a:OnDisable", "a:OnDestroy"));
  EXPECT_FALSE(r);
  EXPECT_EQ(go->Components().size(), 1u);  // the transform stays
}

TEST_F(CoreTest, DestroyImmediateRunsHooksAndFreesAtOnce) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  GameObject* grandchild = GameObject::Create("grandchild", child->transform());
  Add(child, "c");
  Add(grandchild, "g");
  Take();
  Ref<GameObject> childRef(child), grandRef(grandchild);

  engine::DestroyImmediate(child);
  // The hooks have run by the time the call returns, without a Step. The child finishes both of
  // its hooks before the grandchild begins.
  EXPECT_THAT(Take(), ElementsAre("c:OnDisable", "c:OnDestroy", "g:OnDisable", "g:OnDestroy"));
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(grandRef);
  EXPECT_EQ(parent->transform()->childCount(), 0);

  // Never awoken (inactive all its life): no OnDestroy either.
  GameObject* sleeper = GameObject::Create("sleeper");
  sleeper->SetActive(false);
  Add(sleeper, "s");
  engine::DestroyImmediate(sleeper);
  EXPECT_TRUE(Take().empty());

  // A single component; its transform stands for the whole object.
  GameObject* holder = GameObject::Create("holder");
  Ref<Recorder> single(Add(holder, "single"));
  Take();
  engine::DestroyImmediate(single.Get());
  EXPECT_THAT(Take(), ElementsAre("single:OnDisable", "single:OnDestroy"));
  EXPECT_FALSE(single);
  EXPECT_EQ(holder->Components().size(), 1u);
  Ref<GameObject> holderRef(holder);
  // Destroying an ordinary component above left the holder alive; passing the transform takes the
  // whole object with it.
  engine::DestroyImmediate(holder->transform());
  EXPECT_FALSE(holderRef);
}

TEST_F(CoreTest, HooksCannotResurrectAnObjectBeingDestroyed) {
  GameObject* go = GameObject::Create("a");
  Recorder* r = Add(go, "a");
  Take();
  Ref<GameObject> child;
  r->react = [&](Recorder& self, const std::string& hook) {
    if (hook != "OnDestroy") return;
    // Added while the object goes: these must neither wake up nor outlive it.
    Add(self.gameObject(), "late");
    GameObject* kid = GameObject::Create("kid", self.transform());
    Add(kid, "kid");
    child = kid;
  };
  engine::DestroyImmediate(go);
  EXPECT_THAT(Take(), ElementsAre("a:OnDisable", "a:OnDestroy"));
  // The Ref was filled inside the hook, so reading null here means the kid was freed together with
  // its parent.
  EXPECT_FALSE(child);
}

TEST_F(CoreTest, FindFollowsDirectChildrenOnlyAndFindsInactive) {
  GameObject* root = GameObject::Create("root");
  GameObject* a = GameObject::Create("a", root->transform());
  GameObject* b = GameObject::Create("b", a->transform());
  GameObject* secondA = GameObject::Create("a", root->transform());
  GameObject::Create("c", secondA->transform());
  // Both are switched off before the lookups, so the matches below also show that inactive objects
  // can be found by path.
  b->SetActive(false);
  a->SetActive(false);

  Transform* t = root->transform();
  EXPECT_EQ(t->Find("a"), a->transform());  // first of two "a"
  EXPECT_EQ(t->Find("a/b"), b->transform());
  EXPECT_EQ(t->Find("b"), nullptr);    // a grandchild is not a child
  EXPECT_EQ(t->Find("a/c"), nullptr);  // only the first "a" is followed
  EXPECT_EQ(t->Find("missing/b"), nullptr);
  // The scene's version starts at the root objects, so the path must begin with a root's name; "a"
  // is not one, hence the null below.
  EXPECT_EQ(scene().FindPath("root/a/b"), b->transform());
  EXPECT_EQ(scene().FindPath("a/b"), nullptr);
}

TEST_F(CoreTest, SiblingIndexOperations) {
  GameObject* parent = GameObject::Create("parent");
  std::vector<GameObject*> kids;
  for (const char* name : {"k0", "k1", "k2", "k3"})
    kids.push_back(GameObject::Create(name, parent->transform()));
  // Joins the child names in sibling order, so a whole arrangement can be compared as one string.
  auto order = [&] {
    std::string out;
    for (int i = 0; i < parent->transform()->childCount(); ++i)
      out += parent->transform()->GetChild(i)->gameObject()->name();
    return out;
  };
  kids[3]->transform()->SetAsFirstSibling();
  EXPECT_EQ(order(), "k3k0k1k2");
  kids[3]->transform()->SetAsLastSibling();
  EXPECT_EQ(order(), "k0k1k2k3");
  // The index is the final position, counted after the child has been taken out: k1k2k3 is left,
  // and k0 goes in at 2, giving k1k2k0k3.
  kids[0]->transform()->SetSiblingIndex(2);
  EXPECT_EQ(order(), "k1k2k0k3");
  EXPECT_EQ(kids[0]->transform()->GetSiblingIndex(), 2);
  kids[1]->transform()->SetSiblingIndex(99);  // clamped
  EXPECT_EQ(order(), "k2k0k3k1");
  kids[1]->transform()->SetSiblingIndex(-5);
  EXPECT_EQ(order(), "k1k2k0k3");
  // Moves clamp their index, but reads do not: with four children the valid range is 0 to 3, and
  // an index outside it gives null.
  EXPECT_EQ(parent->transform()->GetChild(4), nullptr);
  EXPECT_EQ(parent->transform()->GetChild(-1), nullptr);

  GameObject* other = GameObject::Create("other");
  // Objects without a parent are siblings in the list of roots, so moving this one to the front
  // pushes parent to index 1.
  other->transform()->SetAsFirstSibling();
  EXPECT_EQ(scene().Roots().front().get(), other);
  EXPECT_EQ(parent->transform()->GetSiblingIndex(), 1);
}

TEST_F(CoreTest, SetParentRefusesCyclesAndMovesActivation) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", a->transform());
  GameObject* c = GameObject::Create("c", b->transform());

  // c lies below b and b below a, so this would close a loop, as would making a its own parent.
  // Both calls leave the tree as it was and log one error each.
  a->transform()->SetParent(c->transform());
  a->transform()->SetParent(a->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(c->transform()->parent(), b->transform());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);

  GameObject* hidden = GameObject::Create("hidden");
  hidden->SetActive(false);
  Add(c, "c");
  Take();
  // Neither c nor its component is switched off, but the new parent is inactive, so the move
  // itself delivers OnDisable. Moving back to the root delivers OnEnable without a second Awake.
  c->transform()->SetParent(hidden->transform());
  EXPECT_THAT(Take(), ElementsAre("c:OnDisable"));
  EXPECT_EQ(b->transform()->childCount(), 0);
  c->transform()->SetParent(nullptr);
  EXPECT_THAT(Take(), ElementsAre("c:OnEnable"));
  EXPECT_EQ(scene().Roots().back().get(), c);
}

// Compares with a tolerance because turning by 90 degrees goes through floating-point sine and
// cosine, which leave tiny remainders where an exact result would be zero.
void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(CoreTest, WorldPositionFollowsParentsRotationAndScale) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  GameObject* grandchild = GameObject::Create("grandchild", child->transform());
  Transform* p = parent->transform();
  p->localPosition = {10, 0, 0};
  p->localRotation = 90;
  p->localScale = {2, 2, 1};
  child->transform()->localPosition = {1, 0, 0};
  grandchild->transform()->localPosition = {0, 1, 0};

  // Scale comes first, then rotation, then position: (1, 0) becomes (2, 0), turns to (0, 2) and
  // moves to (10, 2). The grandchild sits at (1, 1) in the parent's space, so it goes through (2,
  // 2) and (-2, 2) to (8, 2).
  ExpectNear(child->transform()->position(), {10, 2, 0});
  ExpectNear(grandchild->transform()->position(), {8, 2, 0});
  EXPECT_FLOAT_EQ(grandchild->transform()->rotation(), 90);
  ExpectNear(grandchild->transform()->lossyScale(), {2, 2, 1});

  grandchild->transform()->SetPosition({0, 0, 0});
  ExpectNear(grandchild->transform()->position(), {0, 0, 0});
  ExpectNear(p->InverseTransformPoint(p->TransformPoint({3, -4, 0})), {3, -4, 0});

  // Keeping the world position while moving to the root.
  grandchild->transform()->SetPosition({5, 6, 0});
  // With true the object stays where it is in the world, so its local values must take over what
  // the parents supplied: rotation 90 and scale 2.
  grandchild->transform()->SetParent(nullptr, true);
  ExpectNear(grandchild->transform()->localPosition, {5, 6, 0});
  EXPECT_FLOAT_EQ(grandchild->transform()->localRotation, 90);
  ExpectNear(grandchild->transform()->localScale, {2, 2, 1});
}

TEST_F(CoreTest, FindObjectOfTypeInCreationOrderIncludingInactive) {
  EXPECT_EQ(scene().FindObjectOfType<Marker>(), nullptr);
  GameObject* hidden = GameObject::Create("hidden");
  hidden->SetActive(false);
  // Created first and inactive, so finding it ahead of the shown one checks both the order and
  // that inactive objects count.
  Marker* first = hidden->AddComponent<Marker>();
  Marker* second = GameObject::Create("shown")->AddComponent<Marker>();
  EXPECT_EQ(scene().FindObjectOfType<Marker>(), first);
  EXPECT_THAT(scene().FindObjectsOfType<Marker>(), ElementsAre(first, second));
  engine::DestroyImmediate(hidden);
  EXPECT_EQ(scene().FindObjectOfType<Marker>(), second);
}

TEST_F(CoreTest, UnloadNonPersistentKeepsOnlyPersistentRoots) {
  GameObject* keep = GameObject::Create("keep");
  keep->dontDestroyOnLoad = true;
  // Not marked itself; it survives because its root is.
  GameObject* keptChild = GameObject::Create("kid", keep->transform());
  GameObject* drop = GameObject::Create("drop");
  GameObject::Create("dropKid", drop->transform());
  Add(keptChild, "kept");
  Add(drop, "drop");
  Take();
  Ref<GameObject> dropRef(drop);

  scene().UnloadNonPersistent();
  EXPECT_THAT(Take(), ElementsAre("drop:OnDisable", "drop:OnDestroy"));
  EXPECT_FALSE(dropRef);
  ASSERT_EQ(scene().Roots().size(), 1u);
  EXPECT_EQ(scene().Roots()[0].get(), keep);
  EXPECT_EQ(keep->transform()->Find("kid"), keptChild->transform());
  // The survivor had not yet been through a frame, so its Start is still due. Getting it now shows
  // that the unload left its pending hooks in place.
  app.Step();
  EXPECT_THAT(Take(), ElementsAre("kept:Start", "kept:Update", "kept:LateUpdate"));
}

TEST_F(CoreTest, RefReadsNullOnceFreedEvenWhenTheSlotIsReused) {
  GameObject* first = GameObject::Create("first");
  Ref<GameObject> ref(first);
  const engine::ObjectId id = first->GetId();
  engine::DestroyImmediate(first);
  // Created right after the release, so it may take over the freed slot. The old Ref and the old
  // id must read null even then, and not lead to this object.
  GameObject* second = GameObject::Create("second");
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(engine::Object::Resolve(id), nullptr);
  EXPECT_TRUE(Ref<GameObject>(second));
  EXPECT_FALSE(Ref<GameObject>(nullptr));
}

}  // namespace
