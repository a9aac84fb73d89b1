/*
 * Answers a play script's questions about stored values, the economy, windows and controls, and
 * the log and events. Evaluate chooses a handler by the first word, and the handler returns a
 * QueryValue, or none with the reason in the error text. Managers are tested with HasInstance
 * before Instance is called, so a question asked too early gets an error or an empty answer.
 * Control names are walked from a window root down by ResolveTarget, which the pointer gestures
 * share.
 */
#include "game/runner/ScriptQuery.h"

#include <charconv>

#include "engine/core/CharConv.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/AppEvents.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/res/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/ExerciseData.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/rewards/GuideMgr.h"
#include "game/rewards/RewardMgr.h"
#include "game/store/LocalDataBuffer.h"
#include "game/tables/EnumText.h"
#include "game/windows/BaseWindow.h"
#include "game/windows/WindowMgr.h"

namespace {

// The whole text has to be a non-negative decimal integer that fits an int. "3" gives 3, while "",
// "3a", "-1" and "+3" give none, as does a number too large for an int.
std::optional<int> AsIndex(const std::string& text) {
  int value = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc{} || r.ptr != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// A stored text that reads as a number is reported as one, so `expect buffer K == 2` compares numbers.
QueryValue FromText(const std::string& text) {
  if (auto n = QueryValue::ParseNumber(text)) return QueryValue::Number(*n);
  return QueryValue::Text(text);
}

constexpr const char* kNotStarted = "the game has not finished starting";

// Looks in the window manager first and falls back to the scene's root objects. A listed entry
// whose Get returns null also falls through to the scene search.
engine::Transform* WindowRoot(const std::string& windowClass) {
  if (WindowMgr::HasInstance()) {
    const auto& all = WindowMgr::Instance().allList;
    if (auto found = all.find(windowClass); found != all.end()) {
      if (BaseWindow* window = found->second.Get()) return window->transform();
    }
  }
  engine::Scene* scene = engine::Scene::Active();
  if (!scene) return nullptr;
  for (const auto& root : scene->Roots()) {
    if (root->name() == windowClass) return root->transform();
  }
  return nullptr;
}

engine::Transform* Child(engine::Transform* node, const std::string& segment) {
  // A lone "#" is too short to be an index and is looked up as a name. "#0" is the first child;
  // with two children "#2" is out of range and gives null, as does "#x".
  if (segment.size() > 1 && segment[0] == '#') {
    auto index = AsIndex(segment.substr(1));
    return index && *index < node->childCount() ? node->GetChild(*index) : nullptr;
  }
  return node->Find(segment);
}

}  // namespace

std::optional<double> QueryValue::ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.data();
  // The sign is skipped here, so for "+5" the parser is given just "5".
  if (*begin == '+') ++begin;
  double value = 0;
  auto r = engine::FromChars(begin, text.data() + text.size(), value);
  // Leftover characters reject the word, so "12px" stays a text and does not become 12.
  if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string QueryValue::ToText() const {
  switch (kind) {
    case Kind::Number: {
      char buf[64];
      auto r = engine::ToChars(buf, buf + sizeof buf, number);
      return std::string(buf, r.ptr);
    }
    case Kind::Bool:
      return flag ? "true" : "false";
    case Kind::Text:
      return text;
  }
  return text;
}

// Expect uses this to find its operator: in "level 0 WarmUp >= 2" the length is 3, so the operator
// is word 3 counting from zero. A query added to Evaluate with other than two words needs a case
// here, because every other name, unknown ones included, counts as two.
std::size_t ScriptQuery::Length(const std::string& name) {
  if (name == "gold" || name == "diamond" || name == "ips" || name == "open") return 1;
  if (name == "level") return 3;
  return 2;
}

std::optional<QueryValue> ScriptQuery::Evaluate(const std::vector<std::string>& args,
                                                std::string& error) const {
  // The words are indexed without a size check, so the caller must pass at least Length(args[0])
  // of them. Extra words, such as the operator and expected value of an expect, are ignored.
  const std::string& name = args[0];
  if (name == "pref") return Pref(args[1], error);
  if (name == "buffer") {
    if (auto text = LocalDataBuffer::TextOf(args[1])) return FromText(*text);
    error = "the buffered store has nothing under " + args[1];
    return std::nullopt;
  }
  if (name == "log") return QueryValue::Number(static_cast<double>(engine::Log::CountContaining(args[1])));
  if (name == "event") return Event(args[1]);
  if (name == "gold" || name == "diamond" || name == "ips") return Currency(name, error);
  if (name == "text" || name == "visible" || name == "sprite") return Control(name, args[1], error);
  if (name == "open") return OpenWindows();
  if (name == "level" || name == "day" || name == "unlocked") return Person(args, error);
  if (name == "reward") return Reward(args[1], error);
  if (name == "guide") return Guide(args[1], error);
  error = "unknown query " + name;
  return std::nullopt;
}

std::optional<QueryValue> ScriptQuery::Pref(const std::string& key, std::string& error) const {
  // The kind is looked up before reading because the getters below take a default: a missing key
  // would otherwise be indistinguishable from a stored 0 or empty text.
  auto kind = engine::Prefs::Store().KindOf(key);
  if (!kind) {
    error = "no stored value under " + key;
    return std::nullopt;
  }
  switch (*kind) {
    case engine::PrefsStore::Kind::Int:
      return QueryValue::Number(engine::Prefs::GetInt(key, 0));
    case engine::PrefsStore::Kind::Float:
      return QueryValue::Number(engine::Prefs::GetFloat(key, 0.0f));
    case engine::PrefsStore::Kind::String:
      // A stored string "2" comes back as the number 2, the same as a stored integer would.
      return FromText(engine::Prefs::GetString(key, ""));
  }
  return std::nullopt;
}

std::optional<QueryValue> ScriptQuery::Currency(const std::string& name, std::string& error) const {
  if (name == "ips") {
    if (!PersonMgr::HasInstance()) {
      error = kNotStarted;
      return std::nullopt;
    }
    return QueryValue::Number(PersonMgr::Instance().Ips());
  }
  if (!CurrencyMgr::HasInstance()) {
    error = kNotStarted;
    return std::nullopt;
  }
  const CurrencyMgr& currency = CurrencyMgr::Instance();
  // Evaluate sends only three names here and "ips" has already returned, so anything that is not
  // "gold" is "diamond".
  return QueryValue::Number(name == "gold" ? currency.Gold() : currency.Diamond());
}

std::optional<QueryValue> ScriptQuery::Control(const std::string& name, const std::string& target,
                                               std::string& error) const {
  engine::Transform* t = ResolveTarget(target, error);
  if (name == "visible") {
    // A control that does not exist is not visible; that is an answer, not a failure.
    error.clear();
    return QueryValue::Bool(t && t->gameObject()->activeInHierarchy());
  }
  if (!t) return std::nullopt;
  if (name == "text") {
    if (auto* text = t->gameObject()->GetComponent<engine::Text>()) return QueryValue::Text(text->text);
    error = target + " is not a text control";
    return std::nullopt;
  }
  auto* image = t->gameObject()->GetComponent<engine::Image>();
  if (!image) {
    error = target + " is not an image";
    return std::nullopt;
  }
  const engine::Sprite* sprite = image->activeSprite();
  // An image with no active sprite answers with an empty text, not an error, so a script can still
  // compare against it.
  return QueryValue::Text(sprite ? sprite->name : "");
}

QueryValue ScriptQuery::OpenWindows() {
  std::string joined;
  // Without a window manager the answer is an empty text, the same as when no window is open.
  // Otherwise the names are joined in list order, as in "First,Second" with no space after the
  // comma.
  if (WindowMgr::HasInstance()) {
    for (const std::string& name : WindowMgr::Instance().openList)
      joined += (joined.empty() ? "" : ",") + name;
  }
  return QueryValue::Text(joined);
}

std::optional<QueryValue> ScriptQuery::Person(const std::vector<std::string>& args,
                                              std::string& error) const {
  if (!PersonMgr::HasInstance()) {
    error = kNotStarted;
    return std::nullopt;
  }
  const auto id = AsIndex(args[1]);
  // A word that is no index and an index without a person both end as null here, so they share one
  // error message.
  PersonData* person = id ? PersonMgr::Instance().GetPersonData(*id) : nullptr;
  if (!person) {
    error = "no person " + args[1];
    return std::nullopt;
  }
  if (args[0] == "day") return QueryValue::Number(person->CurrentDayInfo().CurrentDay());
  if (args[0] == "unlocked") return QueryValue::Bool(person->IsUnlock());
  // The third word is read only after "day" and "unlocked" have returned, since those queries have
  // just two words.
  const auto type = EnumFromText<ExercisesType>(args[2]);
  ExerciseData* exercise = type ? person->GetExerciseData(*type) : nullptr;
  if (!exercise) {
    error = "no exercise " + args[2];
    return std::nullopt;
  }
  return QueryValue::Number(exercise->CurrentLevel());
}

std::optional<QueryValue> ScriptQuery::Reward(const std::string& type, std::string& error) const {
  // The name is checked before the manager, so a misspelt reward kind is reported as such even
  // while the game is still starting.
  const auto kind = EnumFromText<RewardType>(type);
  if (!kind) {
    error = "no reward kind " + type;
    return std::nullopt;
  }
  if (!RewardMgr::HasInstance()) {
    error = kNotStarted;
    return std::nullopt;
  }
  RewardData* data = RewardMgr::Instance().GetRewardData(*kind);
  if (!data) {
    error = kNotStarted;
    return std::nullopt;
  }
  return QueryValue::Number(data->RewardValue());
}

std::optional<QueryValue> ScriptQuery::Guide(const std::string& id, std::string& error) const {
  const auto step = EnumFromText<GuideId>(id);
  if (!step) {
    error = "no guide step " + id;
    return std::nullopt;
  }
  if (!GuideMgr::HasInstance()) {
    error = kNotStarted;
    return std::nullopt;
  }
  GuideData* data = GuideMgr::Instance().GetGuideInfo(*step);
  if (!data) {
    error = "the guide table has no step " + id;
    return std::nullopt;
  }
  // The state is reported by its enum name, so a script compares it with a word and not with a
  // number.
  return QueryValue::Text(EnumName(data->GuideState()));
}

std::optional<QueryValue> ScriptQuery::Event(const std::string& name) const {
  // During a run the live count is used. After a quit the pointer is set and the events saved from
  // the ended run are counted instead, by exact name.
  if (!endedRunEvents_) return QueryValue::Number(engine::AppEvents::Count(name));
  int count = 0;
  for (const engine::AppEvent& e : *endedRunEvents_) count += e.name == name ? 1 : 0;
  return QueryValue::Number(count);
}

// Cuts the target at each slash and goes one child deeper per segment. "Shop/#1/Label" starts at
// the root for "Shop", takes its second child, then finds "Label" under that. The first segment
// that fails stops the walk and is named in the error. The error text is left untouched on
// success.
engine::Transform* ScriptQuery::ResolveTarget(const std::string& target, std::string& error) {
  if (!engine::Scene::Active()) {
    error = "no game is running";
    return nullptr;
  }
  const std::size_t slash = target.find('/');
  const std::string windowClass = target.substr(0, slash);
  engine::Transform* node = WindowRoot(windowClass);
  if (!node) {
    error = "no window " + windowClass;
    return nullptr;
  }
  // A target without a slash leaves nothing to walk, so the window's root itself is returned.
  std::string rest = slash == std::string::npos ? "" : target.substr(slash + 1);
  while (!rest.empty()) {
    const std::size_t next = rest.find('/');
    const std::string segment = rest.substr(0, next);
    rest = next == std::string::npos ? "" : rest.substr(next + 1);
    engine::Transform* child = Child(node, segment);
    if (!child) {
      error = "no control " + segment + " in " + target;
      return nullptr;
    }
    node = child;
  }
  return node;
}
