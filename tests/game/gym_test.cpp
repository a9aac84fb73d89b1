/*
 * Plays the gym scene and checks how a training person looks: animation state, hand props,
 * machine, height, torso and place on the screen. The first fixture builds a small economy of two
 * people, levels their exercises and reads figures and machines either right after the call or
 * some frames later. The second takes the figure names from the person table, runs them through
 * their states and watches the log. The third boots the game and measures the drawn vertices
 * against the interface panels. The first two set the resource root before the base fixture
 * starts, and ready the object pool before asking for machines or figures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldDrawable.h"
#include "engine/render/WorldDrawer.h"
#include "engine/res/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/PersonMgr.h"
#include "game/economy_fixture.h"
#include "game/app/Launch.h"
#include "game/scene/MachineMgr.h"
#include "game/scene/PersonEntity.h"
#include "game/scene/Util.h"
#include "game/screens/MainWindow.h"
#include "support/GameRunFixture.h"

namespace {

namespace fs = std::filesystem;

// The build passes this path in. The resource root and the person table are both reached from it.
const fs::path kSource = PULSEGYM_SOURCE_DIR;
constexpr int kCap = 10;  // every exercise: 9 x 10 = 90 levels in all

// Two people wearing the shipped figures, the gym and its machines, the economy started as the
// start-up routine would; frames are played by the test (the start-up component is gone).
class GymTest : public EconomyFixture {
 protected:
  // The order matters: resource root, base fixture, table rows, pool, machines, person service,
  // and the economy last, so that it starts with its rows and services already in place. Tests may
  // then level an exercise at once, without playing a frame first.
  void SetUp() override {
    engine::Resources::SetRoot(kSource / "resources");
    EconomyFixture::SetUp();
    // A fatal assertion inside the base SetUp only returns from that function, so it has to be
    // asked about here before the rest builds on a half-made fixture.
    if (HasFatalFailure()) return;
    engine::DestroyImmediate(Launch::Instance()->gameObject());
    PutDays({1000});
    PutFigure(0, "PersonMia");
    PutFigure(1, "PersonLeo");
    for (int id : {0, 1}) {
      std::vector<ExerciseRow> rows;
      // Both people get a row for every exercise type with the same cap, which makes the share of
      // bought levels easy to work out: one level is 1/90 of the whole.
      for (int t = 0; t < EnumCount<ExercisesType>(); ++t) {
        rows.push_back({.type = static_cast<ExercisesType>(t), .levelCap = kCap});
      }
      PutExercises(id, rows);
    }
    ObjectPool::Instance().Init();
    MachineMgr::Instance().Init();
    PersonEntity::ServePersonMgr();
    StartEconomy();
  }

  // The name serves as both person name and prefab name, which is why the first figure can later
  // be recognised by its prefab name with "(Clone)" behind it. The row is moved into the shared
  // table, which owns it from then on.
  static void PutFigure(int id, const std::string& prefab) {
    auto row = std::make_unique<RefPersonData>();
    row->Id = id;
    row->PersonName = prefab;
    row->PrefabName = prefab;
    RefPersonData::cacheMap.Put(id, std::move(row));
  }

  // Runs whole frames until the game clock has passed the asked time, so the real span can be up
  // to one frame longer. It waits on game time, so that clock must be moving or the loop would not
  // end.
  void Play(double seconds) {
    const double end = engine::Time::GameTime() + seconds;
    while (engine::Time::GameTime() < end) App().Step();
  }

  // The id doubles as the index into the entity list. This holds because the fixture puts in ids 0
  // and 1 and nothing else.
  static PersonEntity& Entity(int id) {
    return *People().PersonEntityList()[static_cast<std::size_t>(id)]->GetComponent<PersonEntity>();
  }
  static engine::Animator& Anim(int id) { return *Entity(id).Anim(); }
  // Looks at the part's own active flag, not at its parents, so it gives a useful answer for a
  // hidden person too. A path that finds no part counts as not shown.
  static bool Shown(const PersonEntity& entity, std::string_view path) {
    const auto* part = Util::GetChildControl<engine::GameObject>(entity.gameObject(), path);
    return part && part->activeSelf();
  }
  static MachineMgr& Machines() { return MachineMgr::Instance(); }
};

TEST_F(GymTest, OneFigurePerPersonOnlyTheFirstShownAndSweating) {
  ASSERT_EQ(People().PersonEntityList().size(), 2u);
  for (int id : {0, 1}) {
    PersonEntity& entity = Entity(id);
    EXPECT_EQ(entity.Data(), &Person(id));
    EXPECT_EQ(entity.transform()->parent(), People().TranPersonRoot());
    ASSERT_NE(entity.Anim(), nullptr);
    // A hidden figure is an inactive object, and its animator must keep its state through that.
    // The person-changing test at the end of this fixture depends on it.
    EXPECT_TRUE(entity.Anim()->keepAnimatorStateOnDisable);
    for (std::string_view prop : {PersonEntity::kRopePath, PersonEntity::kWallPulleyPath,
                                  PersonEntity::kDumbbellPath, PersonEntity::kDumbbell2Path}) {
      EXPECT_FALSE(Shown(entity, prop)) << prop;
    }
  }
  EXPECT_EQ(People().PersonEntityList()[0]->name(), "PersonMia(Clone)");
  EXPECT_TRUE(Entity(0).gameObject()->activeSelf());
  EXPECT_FALSE(Entity(1).gameObject()->activeSelf());
  auto* sweat0 = Util::GetChildControl<engine::ParticleSystem>(&Entity(0), PersonEntity::kSweatPath);
  auto* sweat1 = Util::GetChildControl<engine::ParticleSystem>(&Entity(1), PersonEntity::kSweatPath);
  ASSERT_TRUE(sweat0 && sweat1);
  // Sweat goes with being shown: the active figure's particles run from the start, and those of
  // the inactive one stay still until a change of person brings it in.
  EXPECT_TRUE(sweat0->isPlaying());
  EXPECT_FALSE(sweat1->isPlaying());
  // Nothing levelled yet: the newest unlocked exercise is the warm-up, on no machine.
  EXPECT_EQ(Anim(0).GetCurrentStateName(0), "WarmUp");
  for (engine::GameObject* machine :
       {Machines().TreadmillMachine(), Machines().ThinWaistMachine(), Machines().StepperMachine()}) {
    ASSERT_NE(machine, nullptr);
    EXPECT_FALSE(machine->activeSelf()) << machine->name();
    // The machines hang from the same root as the figures, so sliding that root carries a person
    // and the machine in use together.
    EXPECT_EQ(machine->transform()->parent(), People().TranPersonRoot());
  }
  ASSERT_NE(Machines().StepperAnimator(), nullptr);

  // A second Init (the day window's way in) keeps the person it was made for.
  Entity(0).Init(&Person(1));
  EXPECT_EQ(Entity(0).Data(), &Person(0));
}

// All rows run on one figure with no reset between them, so each also checks that the row before
// was cleared away. The treadmill row lifts the figure to 0.06, for example, and the jump rope row
// after it must find the height at 0 and the belt hidden.
TEST_F(GymTest, EachExerciseShowsItsStatePropsMachineAndHeight) {
  struct Case {
    ExercisesType type;
    // The flags are filled in by position, so a new row has to follow this order. One dumbbell
    // flag stands for two parts, which appear and vanish together.
    bool rope, dumbbells, pulley, treadmill, thinWaist, stepper;
    float y;
  };
  const Case cases[] = {
      {ExercisesType::WarmUp, false, false, false, false, false, false, 0.0f},
      {ExercisesType::Stepper, false, false, false, false, false, true, 0.0f},
      {ExercisesType::Dumbbell, false, true, false, false, false, false, 0.0f},
      {ExercisesType::ThinWaist, false, false, false, false, true, false, 0.0f},
      {ExercisesType::WallPulley, false, false, true, false, false, false, 0.0f},
      {ExercisesType::Treadmill, false, false, false, true, false, false, 0.06f},
      {ExercisesType::JumpRope, true, false, false, false, false, false, 0.0f},
      {ExercisesType::Squat, false, false, false, false, false, false, 0.0f},
      {ExercisesType::Yoga, false, false, false, false, false, false, 0.0f},
  };
  PersonEntity& entity = Entity(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.type));
    // One level is enough to make an exercise the current one. The expectations below run before
    // any frame is played, so the switch must be complete when the call returns.
    Exercise(0, c.type).LevelUp(1);
    // Animator states carry the enum names, so renaming an exercise type means renaming its state
    // in the templates as well.
    EXPECT_EQ(Anim(0).GetCurrentStateName(0), EnumName(c.type));
    EXPECT_EQ(entity.LastLevelUpExerciseData(), &Exercise(0, c.type));
    EXPECT_EQ(Shown(entity, PersonEntity::kRopePath), c.rope);
    EXPECT_EQ(Shown(entity, PersonEntity::kDumbbellPath), c.dumbbells);
    EXPECT_EQ(Shown(entity, PersonEntity::kDumbbell2Path), c.dumbbells);
    EXPECT_EQ(Shown(entity, PersonEntity::kWallPulleyPath), c.pulley);
    EXPECT_EQ(Machines().TreadmillMachine()->activeSelf(), c.treadmill);
    EXPECT_EQ(Machines().ThinWaistMachine()->activeSelf(), c.thinWaist);
    EXPECT_EQ(Machines().StepperMachine()->activeSelf(), c.stepper);
    EXPECT_EQ(entity.transform()->localPosition, (engine::Vec3{0.0f, c.y, 0.0f}));
    // A few frames between the rows let each switch start from a running animation and not from a
    // freshly set one.
    Play(0.1);
  }
}

// Levelling the exercise already on show must not make the figure jump back to the start of its
// movement. The stepper is the exception because two animators, figure and pedals, have to stay in
// step, and setting both to zero together brings that about.
TEST_F(GymTest, LevellingTheShownExerciseCarriesOnExceptTheStepperWhichRestartsWithItsPedals) {
  Exercise(0, ExercisesType::Dumbbell).LevelUp(1);
  Play(0.5);
  const float into = Anim(0).GetCurrentNormalizedTime(0);
  // The clip has to be under way first. Were the time still zero, a restart and a continuation
  // would look the same below.
  ASSERT_GT(into, 0.0f);
  Exercise(0, ExercisesType::Dumbbell).LevelUp(1);
  // No frame runs between the two readings, so exact equality is right here; playing even one
  // frame in between would break it.
  EXPECT_EQ(Anim(0).GetCurrentNormalizedTime(0), into) << "the curl goes on where it was";
  EXPECT_TRUE(Shown(Entity(0), PersonEntity::kDumbbellPath));

  Exercise(0, ExercisesType::Stepper).LevelUp(1);
  Play(0.5);
  ASSERT_GT(Anim(0).GetCurrentNormalizedTime(0), 0.0f);
  // Both clocks must have left zero before the second level, or the zeros below would say nothing
  // about a restart.
  ASSERT_GT(Machines().StepperAnimator()->GetCurrentNormalizedTime(0), 0.0f);
  Exercise(0, ExercisesType::Stepper).LevelUp(1);
  EXPECT_EQ(Anim(0).GetCurrentStateName(0), "Stepper");
  EXPECT_EQ(Anim(0).GetCurrentNormalizedTime(0), 0.0f);
  EXPECT_EQ(Machines().StepperAnimator()->GetCurrentStateName(0), MachineMgr::kStepperWalk);
  EXPECT_EQ(Machines().StepperAnimator()->GetCurrentNormalizedTime(0), 0.0f) << "steps and pedals in time";
}

// The belt height is a property of the treadmill exercise and not an offset that adds up: it is
// 0.06 while the belt is in use and exactly 0 after the change.
TEST_F(GymTest, FromTreadmillToDumbbellTheFiguresComesDownOffTheBelt) {
  Exercise(0, ExercisesType::Treadmill).LevelUp(1);
  ASSERT_EQ(Entity(0).transform()->localPosition.y, 0.06f);
  ASSERT_TRUE(Machines().TreadmillMachine()->activeSelf());
  Exercise(0, ExercisesType::Dumbbell).LevelUp(1);
  EXPECT_EQ(Entity(0).transform()->localPosition.y, 0.0f);
  EXPECT_FALSE(Machines().TreadmillMachine()->activeSelf());
  EXPECT_TRUE(Shown(Entity(0), PersonEntity::kDumbbellPath));
  EXPECT_TRUE(Shown(Entity(0), PersonEntity::kDumbbell2Path));
}

TEST_F(GymTest, BlendIsTheShareOfBoughtLevels) {
  EXPECT_EQ(Anim(0).GetFloat(PersonEntity::kBlend), 0.0f);
  // Nine of the 90 levels give 9 / 90 = 0.1, compared with a float tolerance because the quotient
  // has no exact binary form.
  Exercise(0, ExercisesType::WarmUp).LevelUp(9);
  EXPECT_FLOAT_EQ(Anim(0).GetFloat(PersonEntity::kBlend), 0.1f);
  // The warm-up already has nine levels and asks for ten more, one of which fits under its cap.
  // The blend must still end at exactly 1, which is 90 of 90 and not 99 of 90.
  for (int t = 0; t < EnumCount<ExercisesType>(); ++t)
    Exercise(0, static_cast<ExercisesType>(t)).LevelUp(kCap);
  EXPECT_EQ(Anim(0).GetFloat(PersonEntity::kBlend), 1.0f);
  EXPECT_EQ(Anim(1).GetFloat(PersonEntity::kBlend), 0.0f) << "the other person is still untrained";
}

// The two torsos may not cross-fade: at every blend one is fully opaque and the other fully clear.
// Half-transparent values would pass neither side of the check, since both alphas are compared
// exactly.
TEST_F(GymTest, SlimmingShowsOneTorsoAtATimeNeverTwoOutlines) {
  static constexpr std::string_view kSpine = "TposeFat/Bip001/Bip001 Pelvis/Bip001 Spine/";
  const auto alpha = [](std::string_view torso) {
    const std::string path = std::string(kSpine) + std::string(torso);
    auto* part = Util::GetChildControl<engine::SpriteRenderer>(Entity(0).gameObject(), path);
    // Minus one stands for a part that was not found. No real alpha is negative, so the two
    // assertions in the loop stop the test on a wrong path before the comparison is made.
    return part ? part->color.a : -1.0f;
  };
  std::vector<float> blends = {0.0f, 0.5f, 1.0f};
  // Around the change-over the steps are fine, 0.0025 from 0.40 to about 0.60, so that a short
  // fade near the middle cannot slip between the samples. The three values before it cover the
  // ends and the exact half.
  for (float b = 0.40f; b <= 0.60f; b += 0.0025f) blends.push_back(b);
  for (float b : blends) {
    Anim(0).SetFloat("Blend", b);
    // The blend is only a parameter until the animator runs, so some frames have to pass before
    // the torso colours can be read.
    Play(0.05);
    const float heavy = alpha("Torso Heavy");
    const float slim = alpha("Torso Slim");
    ASSERT_GE(heavy, 0.0f);
    ASSERT_GE(slim, 0.0f);
    EXPECT_TRUE((heavy == 1.0f && slim == 0.0f) || (heavy == 0.0f && slim == 1.0f))
        << "Blend " << b << ": heavy " << heavy << ", slim " << slim;
  }
  // The loop accepts either torso at any blend, so these two values just beside the half pin down
  // which is which: heavy at 0.49, slim at 0.51.
  Anim(0).SetFloat("Blend", 0.49f);
  Play(0.05);
  EXPECT_EQ(alpha("Torso Heavy"), 1.0f) << "heavy until half way";
  Anim(0).SetFloat("Blend", 0.51f);
  Play(0.05);
  EXPECT_EQ(alpha("Torso Slim"), 1.0f) << "slim from half way";
}

TEST_F(GymTest, AHiddenPersonsLevelLeavesTheShownPersonAndItsMachineAlone) {
  Exercise(0, ExercisesType::ThinWaist).LevelUp(1);
  Play(0.3);
  const float into = Anim(0).GetCurrentNormalizedTime(0);

  // Both people share one set of machines, so a level for the hidden one may change its own
  // animator but must leave the machines and the shown figure as they are. No frame is played from
  // here on, which allows the exact time comparison.
  Exercise(1, ExercisesType::Treadmill).LevelUp(1);
  EXPECT_EQ(Anim(0).GetCurrentStateName(0), "ThinWaist");
  EXPECT_EQ(Anim(0).GetCurrentNormalizedTime(0), into);
  EXPECT_EQ(Entity(0).transform()->localPosition.y, 0.0f);
  EXPECT_TRUE(Machines().ThinWaistMachine()->activeSelf());
  EXPECT_FALSE(Machines().TreadmillMachine()->activeSelf());
  // The hidden one is ready in its own exercise for when it is shown.
  EXPECT_EQ(Anim(1).GetCurrentStateName(0), "Treadmill");
  EXPECT_EQ(Entity(1).LastLevelUpExerciseData(), &Exercise(1, ExercisesType::Treadmill));
  EXPECT_FALSE(Entity(1).gameObject()->activeSelf());
}

TEST_F(GymTest, ChangingPersonSlidesTheRealFiguresAndEachResumesItsOwnExercise) {
  Exercise(0, ExercisesType::Dumbbell).LevelUp(1);
  Exercise(1, ExercisesType::Treadmill).LevelUp(1);
  engine::Transform* root = People().TranPersonRoot();

  // The change takes several frames. After 0.2 seconds the old figure is still active and moving
  // left, by 0.35 the new one has taken its place with its machine, and by 0.75 the root is back
  // at its idle position.
  People().ChangePerson(&Person(1));
  Play(0.2);
  EXPECT_TRUE(Entity(0).gameObject()->activeSelf()) << "the old person slides out first";
  EXPECT_LT(root->localPosition.x, 0.0f);
  Play(0.15);
  EXPECT_FALSE(Entity(0).gameObject()->activeSelf());
  EXPECT_TRUE(Entity(1).gameObject()->activeSelf());
  EXPECT_TRUE(Machines().TreadmillMachine()->activeSelf());
  EXPECT_EQ(Entity(1).transform()->localPosition.y, 0.06f);
  EXPECT_TRUE(
      Util::GetChildControl<engine::ParticleSystem>(&Entity(1), PersonEntity::kSweatPath)->isPlaying());
  Play(0.4);
  EXPECT_EQ(root->localPosition, PersonMgr::idlePos);

  // Read while this figure is inactive. When it returns its time must be at least this value; a
  // smaller one would mean that the exercise had started over.
  const float heldAt = Anim(0).GetCurrentNormalizedTime(0);
  People().ChangePerson(&Person(0));
  Play(0.7);
  EXPECT_EQ(Anim(0).GetCurrentStateName(0), "Dumbbell");
  EXPECT_GE(Anim(0).GetCurrentNormalizedTime(0), heldAt) << "resumed, not restarted";
  EXPECT_FALSE(Machines().TreadmillMachine()->activeSelf());
  EXPECT_TRUE(Shown(Entity(0), PersonEntity::kDumbbellPath));
}

// Every figure of the person table, the machines and the gym itself build without a complaint
// from the template reader, the sprite loader or the animator, in every state the code plays.
class GymTemplatesTest : public GameRunFixture {
 protected:
  // The log is cleared after the boot and the pool but before the machines are made, so lines from
  // starting the game do not count while those from building the machines do.
  void SetUp() override {
    engine::Resources::SetRoot(kSource / "resources");
    GameRunFixture::SetUp();
    if (HasFatalFailure()) return;
    Boot(1);
    engine::DestroyImmediate(Launch::Instance()->gameObject());
    ObjectPool::Instance().Init();
    engine::Log::ClearLines();
    MachineMgr::Instance().Init();
  }

  // Takes the fourth tab-separated cell of each data row. A row with fewer cells adds no name, and
  // a table that cannot be opened gives an empty list, which the caller turns into a failure by
  // asking for at least four.
  static std::vector<std::string> FigureNames() {
    std::ifstream table(kSource / "resources" / "refdata" / "persondata.tsv");
    std::vector<std::string> names;
    std::string line;
    for (int row = 0; std::getline(table, line); ++row) {
      if (row < 2 || line.empty()) continue;  // the description and column-name rows
      std::istringstream cells(line);
      std::string cell;
      for (int column = 0; std::getline(cells, cell, '\t'); ++column) {
        if (column == 3) names.push_back(cell);
      }
    }
    return names;
  }

  // Anything at warning level or above fails under the given label. The lines are cleared
  // afterwards, so the next call judges only what was logged since and a complaint is charged to
  // the right figure.
  void ExpectQuietLog(const std::string& what) {
    for (const engine::LogLine& line : log_.Lines()) {
      EXPECT_LT(line.level, engine::LogLevel::Warning) << what << ": " << line.text;
    }
    engine::Log::ClearLines();
  }
};

TEST_F(GymTemplatesTest, EveryFigureBuildsAndPlaysEveryStateCleanly) {
  const std::vector<std::string> figures = FigureNames();
  ASSERT_GE(figures.size(), 4u);
  for (const std::string& figure : figures) {
    SCOPED_TRACE(figure);
    engine::GameObject* person = ObjectPool::Instance().Get("People", figure, nullptr);
    ASSERT_NE(person, nullptr);
    auto* entity = Util::AddMissingComponent<PersonEntity>(person);
    // No person stands behind the figure here. The entity must still provide its animator, so the
    // templates can be tried without an economy.
    entity->Init(nullptr);
    engine::Animator* anim = entity->Anim();
    ASSERT_NE(anim, nullptr);
    // The idle state belongs to no exercise, so it is added by hand in front of the names taken
    // from the enum.
    std::vector<std::string> states = {"idle"};
    for (std::string_view name : EnumTraits<ExercisesType>::names) states.emplace_back(name);
    for (const std::string& state : states) {
      EXPECT_TRUE(anim->HasState(state, 0)) << state;
      for (float blend : {0.0f, 0.5f, 1.0f}) {
        // Each blend starts the state again from zero and moves on by the same 0.37 seconds, so
        // the three body shapes are sampled at the same moment of the clip.
        anim->Play(state, 0, 0.0f);
        anim->SetFloat(PersonEntity::kBlend, blend);
        anim->Advance(0.37f);
      }
    }
    ExpectQuietLog(figure);
  }
  engine::Animator* walk = MachineMgr::Instance().StepperAnimator();
  ASSERT_NE(walk, nullptr);
  EXPECT_TRUE(walk->HasState(MachineMgr::kStepperWalk, 0));
  walk->Advance(0.3f);
  ExpectQuietLog("machines");
}

TEST_F(GymTemplatesTest, TheGymBringsItsCameraAndBackdropAndTheMachinesWaitHidden) {
  // Comes first, so that it covers what the fixture's SetUp logged while building the machines.
  ExpectQuietLog("gym");
  const engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->name(), "Main Camera");
  EXPECT_TRUE(camera->orthographic);
  for (engine::GameObject* machine :
       {MachineMgr::Instance().TreadmillMachine(), MachineMgr::Instance().ThinWaistMachine(),
        MachineMgr::Instance().StepperMachine()}) {
    ASSERT_NE(machine, nullptr);
    EXPECT_FALSE(machine->activeSelf());
    EXPECT_EQ(machine->transform()->localPosition, engine::Vec3{});
  }
}

// The whole game on screen: the figure and its machine for each exercise stay in the part of the
// screen the interface leaves free, below the day and weight panels and above the upgrade panel.
class GymOnScreenTest : public GameRunFixture {
 protected:
  // The bounds of everything the gym draws but its backdrop (drawn at -100 and below), in
  // reference pixels.
  engine::Rect SceneBounds() {
    engine::DrawList list;
    // The callback names what to leave out: anything under a canvas, and drawables at sorting
    // order -100 or lower. A component that is no world drawable fails the cast and is left out
    // only if it sits under a canvas.
    engine::WorldDrawer::Draw(App().GetScene(), list, [](const engine::Component& c) {
      const auto* drawable = dynamic_cast<const engine::WorldDrawable*>(&c);
      return c.gameObject()->GetComponentInParent<engine::Canvas>() != nullptr ||
             (drawable && drawable->WorldSortingOrder() <= -100);
    });
    // Starting from the extremes lets the first vertex set all four bounds. With no vertices at
    // all the width comes out negative, which the caller catches by asking for a width above zero.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (const engine::Vertex& v : list.Vertices()) {
      minX = std::min(minX, v.position.x);
      minY = std::min(minY, v.position.y);
      maxX = std::max(maxX, v.position.x);
      maxY = std::max(maxY, v.position.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
  }
  // The path is looked up below the main window and must exist there, since the result is used
  // without a null check.
  static engine::Rect Panel(std::string_view path) {
    auto* panel = Util::GetChildControl<engine::GameObject>(MainWindow::Instance(), path);
    return engine::UiRect::ScreenBounds(*panel->transform()).value();
  }
};

TEST_F(GymOnScreenTest, EveryExerciseKeepsTheFigureAndItsMachineBetweenThePanels) {
  Boot(5);
  const engine::Rect day = Panel("Goal");
  const engine::Rect weight = Panel("Des");
  const engine::Rect upgrade = Panel("Bottom/Upgrade");
  // Screen y grows upward and a rectangle's y is its lower edge. The ceiling is therefore the
  // lower of the two upper panels' bottom edges, and the floor is the top edge of the upgrade
  // panel.
  const float top = std::min(day.y, weight.y);
  const float bottom = upgrade.y + upgrade.height;
  PersonEntity* entity = PersonMgr::Instance().PersonEntityList()[0]->GetComponent<PersonEntity>();
  PersonData* person = PersonMgr::Instance().GetPersonData(0);
  for (int t = 0; t < EnumCount<ExercisesType>(); ++t) {
    const auto type = static_cast<ExercisesType>(t);
    SCOPED_TRACE(EnumName(type));
    // Puts the exercise on directly, without buying levels, so the economy behind the figure stays
    // as it was booted.
    entity->RefreshAnim(person->GetExerciseData(type));
    // Every moment of the exercise's loop, and the sweat drops on the way up.
    for (int frame = 0; frame < 30; ++frame) {
      Host().Advance(0.1);
      const engine::Rect scene = SceneBounds();
      ASSERT_GT(scene.width, 0.0f);
      EXPECT_LE(scene.y + scene.height, top) << "reaches into the day or weight panel";
      EXPECT_GE(scene.y, bottom) << "runs under the upgrade panel";
      EXPECT_GE(scene.x, 0.0f);
      EXPECT_LE(scene.x + scene.width, 1080.0f);
      // One bad frame tends to be followed by many more, so the test stops at the first instead of
      // reporting up to 30 for every exercise.
      if (HasFailure()) return;
    }
  }
}

}  // namespace
