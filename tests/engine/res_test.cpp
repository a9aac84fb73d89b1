/*
 * Checks how resources are found, loaded and shared, and how JSON templates become trees of game
 * objects. Tests use fixture data or write small trees into a temporary directory and make it the
 * resource root. The root and the component registry are reached through static functions and
 * outlast a test, so the fixtures set them before each one and put them back after it. Failures
 * are checked by the empty result together with the number of matching log lines.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RunReset.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "engine/res/Sprite.h"
#include "engine/res/Template.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtureRoot = fs::path(PULSEGYM_SOURCE_DIR) / "tests" / "data" / "resources";
const fs::path kShippedRoot = fs::path(PULSEGYM_SOURCE_DIR) / "resources";

// Owns one fresh directory and deletes it at the end of the scope. A test that makes it the
// resource root leaves the root naming a deleted folder until TearDown sets it again.
class TempDir {
 public:
  TempDir() {
    // The counter keeps the directories of one process apart, the random number those of processes
    // running side by side.
    static std::atomic<int> counter{0};
    std::random_device random;
    path_ = fs::temp_directory_path() /
            ("pulsegym-res-" + std::to_string(random()) + "-" + std::to_string(++counter));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // With an error code, a file system error does not throw; an exception leaving a destructor
    // would end the test program.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // Creates the parent folders first, because an ofstream makes only the file. Binary mode keeps a
  // newline as one byte, which the exact text comparisons need. An existing file is replaced.
  void Write(const fs::path& relative, const std::string& text) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << text;
  }

 private:
  fs::path path_;
};

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { Resources::SetRoot(kFixtureRoot); }
  void TearDown() override {
    // Drops results kept from this test, so that the next one does not receive something parsed
    // under another root.
    RunReset::ResetAll();
    Resources::SetRoot(kShippedRoot);
  }
  LogCapture log_;
};

TEST_F(ResourcesTest, PathsFromDataThatCouldLeaveTheRootAreRefusedAndLogged) {
  struct Case {
    std::string path;
    std::string reason;
  };
  // The reason logged must be the one named. The second path goes down two folders and up three,
  // so it ends above the root although it starts inside. The newline case states its length, 20:
  // the 19 characters of the path plus the newline.
  const std::vector<Case> refused = {
      {"../../etc/passwd", "it contains \"..\""},
      {"Atlas/Common/../../../outside", "it contains \"..\""},
      {"/etc/passwd", "it is absolute"},
      {"Atlas\\Common\\btn_02", "it contains a backslash"},
      {std::string("Atlas/Common/btn_02\n", 20), "it contains a control character"},
      {"", "it is empty"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.path);
    // The counts below must cover this path alone, so the previous case's lines go first. They are
    // read before LoadSprite, which could add lines of its own.
    Log::ClearLines();
    EXPECT_FALSE(Resources::IsSafePath(c.path));
    EXPECT_EQ(log_.Count("Resources: refused the path"), 1u);
    EXPECT_EQ(log_.Count(c.reason), 1u);
    EXPECT_EQ(Resources::LoadSprite(c.path), nullptr);
  }
  Log::ClearLines();
  for (const char* fine : {"Atlas/Common/btn_02", "refdata/notes", "a.b/c d"}) {
    EXPECT_TRUE(Resources::IsSafePath(fine)) << fine;
  }
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u);
}

TEST_F(ResourcesTest, ALinkThatLeadsOutsideTheRootIsRefusedEvenThoughTheFileExists) {
  TempDir dir;
  dir.Write("outside/secret.json", R"({"name": "Secret"})");
  dir.Write("root/Prefab/Inside.json", R"({"name": "Inside"})");
  // The link lies under the root and its path has no "..", so the text of the path gives no reason
  // to refuse it. Only following the link shows that the target is in the sibling folder.
  fs::create_symlink(dir.path() / "outside" / "secret.json", dir.path() / "root" / "Prefab" / "Link.json");
  Resources::SetRoot(dir.path() / "root");

  EXPECT_NE(Resources::LoadTemplate("Prefab/Inside"), nullptr);
  EXPECT_EQ(Resources::LoadTemplate("Prefab/Link"), nullptr);
  EXPECT_EQ(log_.Count("Resources: refused the path \"Prefab/Link\": it leads outside the resource folder"),
            1u);
}

TEST_F(ResourcesTest, TextPrefersTsvAndMissingResourcesAreQuiet) {
  std::optional<TextAsset> both = Resources::LoadText("refdata/both");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->name, "both");
  EXPECT_EQ(both->text, "from tsv\n");
  std::optional<TextAsset> notes = Resources::LoadText("refdata/notes");
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->text, "plain text resource\n");

  // A missing resource is reported by the empty result alone, so a caller may probe for one
  // without filling the log with errors.
  EXPECT_FALSE(Resources::LoadText("refdata/none"));
  EXPECT_EQ(Resources::LoadTemplate("Atlas/Common/btn_02"), nullptr) << "a sprite is not a template";
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u);

  const AudioClipAsset* clip = Resources::LoadClip("Sound/click");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "click");
  EXPECT_EQ(clip->file.filename(), "click.wav");
  EXPECT_EQ(Resources::LoadClip("Sound/click"), clip) << "clips are loaded once";
}

// A text parsed into something is parsed once a run and shared; what cannot be read or parsed is
// tried (and reported by its parser) again on the next call, and a new run parses afresh.
TEST_F(ResourcesTest, ParsedTextsAreParsedOnceARunAndFailuresAreTriedAgain) {
  struct Words {
    std::string text;
  };
  TempDir dir;
  dir.Write("data/good.txt", "first words\n");
  dir.Write("data/bad.txt", "not what the parser wants\n");
  Resources::SetRoot(dir.path());
  int parses = 0;
  const auto parse = [&parses](std::string_view text, std::string_view path) -> std::shared_ptr<const Words> {
    ++parses;
    if (text.starts_with("not")) {
      Log::Error("cannot make words of " + std::string(path));
      return nullptr;
    }
    return std::make_shared<const Words>(Words{std::string(text)});
  };
  struct Case {
    const char* path;
    bool found;
    int parsesAfter;
    std::size_t errorsAfter;
  };
  std::shared_ptr<const Words> first;
  // The totals run on from row to row. The second good row stays at 1 parse because the result is
  // shared. The bad rows each add a parse and an error, giving 2 and 1, then 3 and 2. The missing
  // file changes neither, as there is no text to hand to the parser.
  for (const Case& c : std::vector<Case>{{"data/good", true, 1, 0},
                                         {"data/good", true, 1, 0},
                                         {"data/bad", false, 2, 1},
                                         {"data/bad", false, 3, 2},
                                         {"data/none", false, 3, 2}}) {
    const std::shared_ptr<const Words> words = Resources::LoadParsed<Words>(c.path, parse);
    EXPECT_EQ(words != nullptr, c.found) << c.path;
    EXPECT_EQ(parses, c.parsesAfter) << c.path;
    EXPECT_EQ(log_.Count("cannot make words of data/bad"), c.errorsAfter) << c.path;
    if (!words) continue;
    EXPECT_EQ(words->text, "first words\n");
    if (first) {
      EXPECT_EQ(words, first) << "the second call shares the first one's result";
    }
    first = words;
  }
  // The file changes between runs: the next run reads it anew, while the old result stays valid.
  dir.Write("data/good.txt", "second words\n");
  // Makes the next call parse afresh, as a new run does. The pointer in first still holds its
  // share of the old object, so its text can be read below.
  RunReset::ResetAll();
  const std::shared_ptr<const Words> again = Resources::LoadParsed<Words>("data/good", parse);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text, "second words\n");
  EXPECT_EQ(first->text, "first words\n");
  // One parse of the good file, two of the bad one and one after the reset.
  EXPECT_EQ(parses, 4);
}

TEST_F(ResourcesTest, SpritesKnowTheirFileAndNaturalSizeWithoutAGraphicsDevice) {
  const Sprite* svg = Resources::LoadSprite("Atlas/Common/btn_02");
  ASSERT_NE(svg, nullptr);
  EXPECT_EQ(svg->name, "btn_02");
  EXPECT_EQ(svg->path, "Atlas/Common/btn_02");
  EXPECT_EQ(svg->format, Sprite::Format::Svg);
  EXPECT_EQ(svg->size, (Vec2{240, 96}));
  EXPECT_EQ(Resources::LoadSprite("Atlas/Common/btn_02"), svg);

  const Sprite* png = Resources::LoadSprite("Atlas/Common/dot");
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->format, Sprite::Format::Png);
  EXPECT_EQ(png->size, (Vec2{3, 5}));

  // The size may come from the viewBox, with spaces or commas between its numbers, or from width
  // and height. A width of 100% gives no length, so the viewBox decides: "0,0,10,20" is 10 by 20.
  // Without a viewBox, '30px' counts as 30.
  EXPECT_EQ(Sprite::ReadSvgSize(R"(<svg viewBox="0 0 64 32" xmlns="http://www.w3.org/2000/svg"/>)"),
            (Vec2{64, 32}));
  EXPECT_EQ(Sprite::ReadSvgSize(R"(<svg width="100%" height="100%" viewBox="0,0,10,20"></svg>)"),
            (Vec2{10, 20}));
  EXPECT_EQ(Sprite::ReadSvgSize(R"(<svg width='30px' height='40'/>)"), (Vec2{30, 40}));
  EXPECT_FALSE(Sprite::ReadSvgSize("<html></html>"));
  EXPECT_FALSE(Sprite::ReadPngSize("GIF89a not a png at all, really"));

  TempDir dir;
  dir.Write("Atlas/X/broken.png", "not a png");
  Resources::SetRoot(dir.path());
  EXPECT_EQ(Resources::LoadSprite("Atlas/X/broken"), nullptr);
  EXPECT_EQ(log_.Count("is not a valid PNG file"), 1u);
}

TEST_F(ResourcesTest, TheDefaultRootIsFoundBesideTheProgramInstalledOrUpTheTree) {
  TempDir dir;
  // Paths are compared as written, so links in the temporary path are resolved first; otherwise
  // the same folder could appear under two names and fail the checks.
  const fs::path base = fs::canonical(dir.path());
  const auto find = [&](const char* program) { return Resources::FindDefaultRoot((base / program).c_str()); };
  dir.Write("tree/resources/refdata/units.tsv", "");
  // From tree/build/debug the search has to climb two levels to reach tree. Empty files are
  // enough, since the presence of refdata/units.tsv is what marks a resource folder.
  dir.Write("tree/build/debug/pulsegym", "");
  EXPECT_EQ(find("tree/build/debug/pulsegym"), base / "tree/resources") << "a build tree inside the sources";

  dir.Write("tree/build/debug/resources/notes.txt", "");
  EXPECT_EQ(find("tree/build/debug/pulsegym"), base / "tree/resources")
      << "a folder beside the program without the tables is not the game's";
  // Now both folders hold the table, and the one nearer to the program wins.
  dir.Write("tree/build/debug/resources/refdata/units.tsv", "");
  EXPECT_EQ(find("tree/build/debug/pulsegym"), base / "tree/build/debug/resources");

  dir.Write("outside/pulsegym", "");
  // The expected result names the link and not the folder it points to, so the search must return
  // the path without resolving it.
  fs::create_directory_symlink(base / "tree/resources", base / "outside/resources");
  EXPECT_EQ(find("outside/pulsegym"), base / "outside/resources") << "a build folder anywhere links them";

  dir.Write("prefix/share/pulsegym/resources/refdata/units.tsv", "");
  // This folder beside the program lacks the table, so it has to be passed over in favour of the
  // one under share.
  dir.Write("prefix/bin/resources/icon.svg", "");
  dir.Write("prefix/bin/pulsegym", "");
  EXPECT_EQ(find("prefix/bin/pulsegym"), base / "prefix/share/pulsegym/resources") << "installed";
}

TEST_F(ResourcesTest, TheBuiltProgramFindsTheResourcesWhereverItsBuildFolderIs) {
  EXPECT_TRUE(fs::is_regular_file(Resources::FindDefaultRoot(PULSEGYM_BINARY) / "refdata" / "units.tsv"))
      << Resources::FindDefaultRoot(PULSEGYM_BINARY);
}

// Components for the round trip. The panel looks for its child in Awake, which only works if the
// whole tree exists by then.
struct Probe : Component {
  std::string text;
  float size = 0;
  int count = 0;
  bool flag = false;
  Vec2 offset;
  Color tint;
  std::vector<std::string> tags;
  bool sawChildInAwake = false;
  int awakes = 0;
  void Awake() override {
    ++awakes;
    sawChildInAwake = transform()->Find("Body/Label") != nullptr;
  }
};
// Registered without a reader, so it accepts no fields: a "count" given to it in a template is
// reported as unknown.
struct Marker : Component {
  int awakes = 0;
  void Awake() override { ++awakes; }
};

// Adds two component types to the registry for the length of one test. The base SetUp and TearDown
// are called by hand, because overriding them would otherwise skip setting and restoring the root.
class TemplateTest : public ResourcesTest {
 protected:
  void SetUp() override {
    ResourcesTest::SetUp();
    // Copies the template's fields into a Probe. A field that is not read here, such as
    // "fontSzie", is reported as unknown, so a new field in a test template needs a line here too.
    ComponentRegistry::Register<Probe>("Probe", [](Probe& p, const TemplateFields& f) {
      p.text = f.GetString("text");
      // The fallback of 1 differs from the member's own 0, so a test can see that the reader
      // supplied the value.
      p.size = f.GetFloat("size", 1.0f);
      p.count = f.GetInt("count");
      p.flag = f.GetBool("flag");
      p.offset = f.GetVec2("offset");
      p.tint = f.GetColor("tint");
      p.tags = f.GetStringList("tags");
    });
    ComponentRegistry::Register<Marker>("Marker");
  }
  void TearDown() override {
    ComponentRegistry::Unregister("Probe");
    ComponentRegistry::Unregister("Marker");
    ResourcesTest::TearDown();
  }
};

// Probe sits on the root and looks for Body/Label two levels down, so its Awake must come after
// the whole tree is built. The colour is ordered red, green, blue, alpha: FF000080 gives red
// 255/255 = 1 and alpha 128/255. localScale has two numbers, and the third becomes 1.
constexpr const char* kPanel = R"({
  "name": "Panel", "layer": 5,
  "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 1],
            "anchoredPosition": [10, -20], "sizeDelta": [300, 400] },
  "components": [ { "type": "Probe", "text": "PLAY FOR GIFTS", "size": 64, "count": 3, "flag": true,
                    "offset": [1.5, -2], "tint": "FF000080", "tags": ["a", "b"] } ],
  "children": [
    { "name": "Body", "transform": { "localPosition": [1, 2, 3], "localRotation": 90, "localScale": [2, 2] },
      "children": [ { "name": "Label", "components": [ { "type": "Marker" } ] },
                    { "name": "Hidden", "active": false, "components": [ { "type": "Marker" } ] } ] },
    { "name": "Footer" } ] })";

TEST_F(TemplateTest, ATemplateBecomesTheSameTreeAndAwakeSeesTheWholeTree) {
  Scene scene;
  std::unique_ptr<Template> panel = Template::Parse(kPanel, "ui/Win_Test");
  ASSERT_NE(panel, nullptr);
  // The template is named after the last part of its path, while the root object takes "Panel"
  // from the JSON.
  EXPECT_EQ(panel->name(), "Win_Test");
  GameObject* parent = GameObject::Create("Canvas");

  GameObject* root = panel->Instantiate(parent->transform());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "Panel");
  EXPECT_EQ(root->transform()->parent(), parent->transform());
  EXPECT_EQ(root->layer, 5);
  const Transform* t = root->transform();
  EXPECT_EQ(t->anchorMin, (Vec2{0, 0}));
  EXPECT_EQ(t->anchorMax, (Vec2{1, 1}));
  EXPECT_EQ(t->pivot, (Vec2{0.5f, 1}));
  EXPECT_EQ(t->anchoredPosition, (Vec2{10, -20}));
  EXPECT_EQ(t->sizeDelta, (Vec2{300, 400}));

  Probe* probe = root->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->text, "PLAY FOR GIFTS");
  EXPECT_EQ(probe->size, 64.0f);
  EXPECT_EQ(probe->count, 3);
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->offset, (Vec2{1.5f, -2}));
  EXPECT_EQ(probe->tint, (Color{1, 0, 0, 128.0f / 255.0f}));
  EXPECT_EQ(probe->tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(probe->awakes, 1);
  EXPECT_TRUE(probe->sawChildInAwake);

  ASSERT_EQ(t->childCount(), 2);
  EXPECT_EQ(t->GetChild(0)->gameObject()->name(), "Body");
  EXPECT_EQ(t->GetChild(1)->gameObject()->name(), "Footer");
  const Transform* body = t->Find("Body");
  EXPECT_EQ(body->localPosition, (Vec3{1, 2, 3}));
  EXPECT_EQ(body->localRotation, 90.0f);
  EXPECT_EQ(body->localScale, (Vec3{2, 2, 1}));
  ASSERT_EQ(body->childCount(), 2);
  GameObject* label = t->Find("Body/Label")->gameObject();
  GameObject* hidden = t->Find("Body/Hidden")->gameObject();
  EXPECT_TRUE(label->activeSelf());
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_EQ(label->GetComponent<Marker>()->awakes, 1);
  EXPECT_EQ(hidden->GetComponent<Marker>()->awakes, 0) << "an inactive object wakes when it is activated";
  // Activation wakes the object, once; Label, active from the start, was already awake when
  // Instantiate returned.
  hidden->SetActive(true);
  EXPECT_EQ(hidden->GetComponent<Marker>()->awakes, 1);
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u);

  // A parsed template can be built more than once. This tree has its own objects and no parent,
  // and its root takes the position and rotation passed in.
  GameObject* second = panel->Instantiate(Vec3{5, 6, 0}, 30.0f, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, root);
  EXPECT_EQ(second->transform()->position(), (Vec3{5, 6, 0}));
  EXPECT_EQ(second->transform()->rotation(), 30.0f);
  EXPECT_EQ(second->transform()->Find("Body/Label")->gameObject()->GetComponent<Marker>()->awakes, 1);
}

TEST_F(TemplateTest, UnknownTypesFieldsAndKeysAreLoggedWithThePathOnceAndSkipped) {
  Scene scene;
  // Valid parts stand beside the mistakes, so the test can see that only the bad ones are skipped.
  // The spelling "fontSzie" has to stay, because an expected line repeats it.
  std::unique_ptr<Template> odd = Template::Parse(R"({
    "name": "Odd", "colour": "red",
    "rect": { "size": [1, 2] },
    "components": [ { "type": "Nope", "x": 1 }, { "type": "Probe", "text": "hi", "fontSzie": 12 },
                    { "type": "Marker", "count": "three" }, { "notype": true } ],
    "children": [ { "name": "Kid", "layer": "UI" }, 7 ] })",
                                                  "Prefab/UI/Odd");
  ASSERT_NE(odd, nullptr);
  GameObject* root = odd->Instantiate();
  ASSERT_NE(root, nullptr);
  const std::vector<std::string> expected = {
      "template \"Prefab/UI/Odd\": unknown key \"colour\" on \"Odd\"",
      "template \"Prefab/UI/Odd\": unknown rect field \"size\" on \"Odd\"",
      "template \"Prefab/UI/Odd\": unknown component type \"Nope\" on \"Odd\"",
      "template \"Prefab/UI/Odd\": unknown field \"fontSzie\" of component \"Probe\" on \"Odd\"",
      "template \"Prefab/UI/Odd\": unknown field \"count\" of component \"Marker\" on \"Odd\"",
      "template \"Prefab/UI/Odd\": a component of \"Odd\" has no \"type\"",
      "template \"Prefab/UI/Odd\": \"layer\" of \"Odd/Kid\" should be a whole number",
      "template \"Prefab/UI/Odd\": a child of \"Odd\" is not an object",
  };
  for (const std::string& line : expected) EXPECT_EQ(log_.Count(line), 1u) << line;
  // The total equals the length of the list, so no further error may appear beside the expected
  // ones.
  EXPECT_EQ(log_.Count(LogLevel::Error), expected.size());
  EXPECT_EQ(root->GetComponent<Probe>()->text, "hi");
  EXPECT_NE(root->GetComponent<Marker>(), nullptr);
  EXPECT_NE(root->transform()->Find("Kid"), nullptr);

  Log::ClearLines();
  odd->Instantiate();
  EXPECT_EQ(log_.Count(LogLevel::Error), 0u) << "a template's problems are reported once";
}

TEST_F(TemplateTest, WrongKindsOfValuesKeepTheDefaultAndNameTheField) {
  Scene scene;
  std::unique_ptr<Template> t = Template::Parse(
      R"({"components": [ {"type": "Probe", "size": "big", "tint": "#12", "tags": "x", "offset": [1]} ]})",
      "t/Kinds");
  GameObject* root = t->Instantiate();
  EXPECT_EQ(root->name(), "Kinds") << "an unnamed root takes the template's name";
  Probe* p = root->GetComponent<Probe>();
  // This is the reader's fallback, not the 0 the member starts with: a value of the wrong kind is
  // treated like a missing field.
  EXPECT_EQ(p->size, 1.0f);
  EXPECT_EQ(p->tint, Color::White());
  EXPECT_TRUE(p->tags.empty());
  EXPECT_EQ(log_.Count("template \"t/Kinds\": the field \"size\" should be a number"), 1u);
  EXPECT_EQ(log_.Count("the field \"tint\" should be a colour"), 1u);
  EXPECT_EQ(log_.Count("the field \"tags\" should be a list of texts"), 1u);
  EXPECT_EQ(log_.Count("the field \"offset\" should be [x, y]"), 1u);
}

TEST_F(TemplateTest, BrokenJsonIsLoggedAndGivesNoTemplate) {
  // This text is cut off and fails as JSON. The list after it is valid JSON and fails only because
  // a template has to be an object.
  EXPECT_EQ(Template::Parse("{ \"name\": ", "ui/Win_Broken"), nullptr);
  EXPECT_EQ(log_.Count("template \"ui/Win_Broken\": not valid JSON"), 1u);
  EXPECT_EQ(Template::Parse("[1, 2]", "ui/Win_List"), nullptr);
  EXPECT_EQ(log_.Count("template \"ui/Win_List\": the top of the file is not an object"), 1u);
  // A reading error of any kind refuses the template with a line; none escapes to abort the game.
  const std::string hostile[] = {
      R"({"name": "Big", "layer": 1e999})",     // too large for a double
      R"({"name": "Small", "layer": -1e999})",  //
      "{\"name\": \"Bad\xff\"}",                // not UTF-8
      R"({"name": "Surrogate\ud800"})",         // half of a surrogate pair
      std::string("{\"name\": \"N\0\"}", 14),   // a raw NUL byte in a text
  };
  // The texts share one path and one expected line, so the log is cleared between them. The last
  // text states its length, 14, because a string made from the bare literal would stop at the NUL,
  // after 11 characters.
  for (const std::string& text : hostile) {
    engine::Log::ClearLines();
    EXPECT_EQ(Template::Parse(text, "ui/Win_Hostile"), nullptr) << text;
    EXPECT_EQ(log_.Count("template \"ui/Win_Hostile\": not valid JSON"), 1u) << text;
  }
  // Without a scene there is nothing to build into.
  std::unique_ptr<Template> fine = Template::Parse("{}", "ui/Win_Fine");
  EXPECT_EQ(fine->Instantiate(), nullptr);
}

TEST_F(TemplateTest, NestingDeeperThanTheLimitIsRefusedInsteadOfOverflowingTheStack) {
  // Each child level is two levels of JSON: the entry and its "children" list.
  const auto nested = [](int childLevels) {
    std::string text;
    for (int i = 0; i < childLevels; ++i) text += R"({"name": "n", "children": [)";
    text += "{}";
    for (int i = 0; i < childLevels; ++i) text += "]}";
    return text;
  };
  Scene scene;
  // The innermost object adds one level, so 127 child levels make 2 x 127 + 1 = 255 levels of JSON
  // and 128 make 257. The two calls fall on either side of the limit.
  std::unique_ptr<Template> deepest = Template::Parse(nested(127), "t/Deepest");
  ASSERT_NE(deepest, nullptr) << "256 levels of JSON are still a template";
  EXPECT_NE(deepest->Instantiate(), nullptr);

  EXPECT_EQ(Template::Parse(nested(128), "t/TooDeep"), nullptr);
  EXPECT_EQ(log_.Count("template \"t/TooDeep\": nested deeper than 256 levels"), 1u);
  // A recursive pass over a million levels could use up the stack, so the text has to be refused
  // before one goes that deep.
  EXPECT_EQ(Template::Parse(std::string(1000000, '[') + std::string(1000000, ']'), "t/Lists"), nullptr)
      << "a million nested lists";
  EXPECT_EQ(log_.Count("template \"t/Lists\": nested deeper than 256 levels"), 1u);
}

TEST_F(TemplateTest, NumbersOutsideTheFieldsRangeKeepTheDefaultAndNameTheField) {
  Scene scene;
  // The numbers are valid JSON but too large for their fields. 4294967296 is 2^32, and 2147483648
  // is 2^31, one more than a 32-bit int holds. 1e39 is above the largest float, about 3.4e38, and
  // 1e300 fits a double but not a float.
  std::unique_ptr<Template> t = Template::Parse(
      R"({"layer": 4294967296, "transform": {"localRotation": 1e300},
          "components": [ {"type": "Probe", "size": 1e39, "count": 2147483648, "offset": [1e300, 0]} ]})",
      "t/Range");
  ASSERT_NE(t, nullptr);
  GameObject* root = t->Instantiate();
  Probe* p = root->GetComponent<Probe>();
  EXPECT_EQ(p->size, 1.0f);
  EXPECT_EQ(p->count, 0);
  // One number out of range drops the whole pair, including the valid 0.
  EXPECT_EQ(p->offset, Vec2{});
  // Cutting 2^32 down to 32 bits would also give 0, so this check needs the log line counted
  // below, which shows that the value was refused.
  EXPECT_EQ(root->layer, 0);
  EXPECT_EQ(root->transform()->localRotation, 0.0f);
  EXPECT_EQ(log_.Count("the field \"size\" should be a number"), 1u);
  EXPECT_EQ(log_.Count("the field \"count\" should be a whole number"), 1u);
  EXPECT_EQ(log_.Count("the field \"offset\" should be [x, y]"), 1u);
  EXPECT_EQ(log_.Count("\"layer\" of \"Range\" should be a whole number"), 1u);
  EXPECT_EQ(log_.Count("\"localRotation\" of \"Range\" should be a number"), 1u);
}

}  // namespace
}  // namespace engine
