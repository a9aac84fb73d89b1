/*
 * Turns JSON into animator controllers, curves, particle systems and animator settings. Small
 * parsers return an empty optional for a value they cannot use, and the readers built on them log
 * the problem through a Problems object, skip that part and go on. A controller is read from its
 * parameters down through clips, tracks and keys, then layers and states, and is normalised at the
 * end. ReadAnimator accepts such a controller inline or gets it by name from the caller's loader,
 * and starts the requested state last.
 */
#include "engine/anim/AnimationJson.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"

namespace engine {
namespace {

using nlohmann::json;

// Logs each problem at once under a common prefix and remembers that there was one. Reporting does
// not stop the reader: the caller decides whether to skip a part or return, and ok() stays false
// after the first report.
class Problems {
 public:
  Problems(std::string_view what, std::string_view source)
      : prefix_(std::string(what) + " " + std::string(source) + ": ") {}
  void Report(const std::string& text) {
    Log::Error(prefix_ + text);
    ok_ = false;
  }
  bool ok() const { return ok_; }

 private:
  std::string prefix_;
  bool ok_ = true;
};

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 text pass through
// unchanged.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// The size is checked while the value is still a double, because converting one outside float's
// range is undefined. 1e39 is therefore refused, as are booleans and numbers written as strings.
std::optional<float> Number(const json& j) {
  if (!j.is_number()) return std::nullopt;
  const double value = j.get<double>();
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(value);
}

// Letter case does not matter, and "constant" is a second word for "step".
std::optional<KeyInterpolation> ParseInterpolation(std::string_view name) {
  const std::string n = Lower(name);
  if (n == "linear") return KeyInterpolation::Linear;
  if (n == "step" || n == "constant") return KeyInterpolation::Step;
  if (n == "smooth") return KeyInterpolation::Smooth;
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts "RRGGBB", "RRGGBBAA" or a list of three or four numbers; alpha is 1 when left out. A
// leading '#' makes the length wrong and is refused. List numbers are taken as they are, without
// clamping to 0..1.
std::optional<Color> ParseColor(const json& j) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    float channel[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < s.size(); i += 2) {
      const int hi = HexDigit(s[i]);
      const int lo = HexDigit(s[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // The pair "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502. Index i steps by two, so
      // i / 2 is the channel.
      channel[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channel[0], channel[1], channel[2], channel[3]};
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float channel[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
      auto v = Number(j[i]);
      if (!v) return std::nullopt;
      channel[i] = *v;
    }
    return Color{channel[0], channel[1], channel[2], channel[3]};
  }
  return std::nullopt;
}

// A single number gives a range whose ends are equal. A pair may come in either order: [5, 2]
// becomes 2 to 5.
std::optional<FloatRange> ParseRange(const json& j) {
  if (auto v = Number(j)) return FloatRange{*v, *v};
  if (j.is_array() && j.size() == 2) {
    auto a = Number(j[0]);
    auto b = Number(j[1]);
    if (a && b) return FloatRange{std::min(*a, *b), std::max(*a, *b)};
  }
  return std::nullopt;
}

std::optional<Vec2> ParseVec2(const json& j) {
  if (j.is_array() && j.size() == 2) {
    auto a = Number(j[0]);
    auto b = Number(j[1]);
    if (a && b) return Vec2{*a, *b};
  }
  return std::nullopt;
}

// A missing key, a value that is not a string and a `j` that is not an object all give an empty
// string, so callers need only one test.
std::string Str(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// --- controller ---

void ReadKeys(const json& keys, AnimationTrack& track, const std::string& where, Problems& problems) {
  if (!keys.is_array()) {
    problems.Report(where + " has no key list");
    return;
  }
  bool first = true;
  for (const json& key : keys) {
    // A faulty key is dropped by itself; the keys after it are still read.
    if (!key.is_array() || key.size() < 2 || !Number(key[0])) {
      problems.Report(where + " has a key that is not [time, value...]");
      continue;
    }
    AnimationKey k;
    k.time = *Number(key[0]);
    const bool text = key[1].is_string();
    // [0.6, -25] has one component and [0, 1, 0, 0] has three, since the time is not counted. Text
    // counts as 0, which also keeps text and number keys from mixing in one track.
    const int components = text ? 0 : static_cast<int>(key.size()) - 1;
    if (first) {
      track.components = components;
      first = false;
    }
    // This has to come before the values are copied, because the loop below indexes k.value up to
    // `components`.
    if (components != track.components || components > 4 || (text && key.size() != 2)) {
      problems.Report(where + " has a key of another shape than its first one");
      continue;
    }
    if (text) {
      k.text = key[1].get<std::string>();
    } else {
      bool numbers = true;
      for (int i = 0; i < components; ++i) {
        auto v = Number(key[static_cast<std::size_t>(i) + 1]);
        if (!v) numbers = false;
        // The 0 only fills the slot: a key with an unreadable value is dropped after the loop.
        k.value[static_cast<std::size_t>(i)] = v.value_or(0.0f);
      }
      if (!numbers) {
        problems.Report(where + " has a key with a value that is not a number");
        continue;
      }
    }
    track.keys.push_back(std::move(k));
  }
}

void ReadClip(const json& j, AnimatorController& out, Problems& problems) {
  if (!j.is_object() || Str(j, "name").empty()) {
    problems.Report("a clip without a name");
    return;
  }
  AnimationClip clip;
  clip.name = Str(j, "name");
  if (out.FindClip(clip.name) >= 0) problems.Report("two clips named '" + clip.name + "'");
  if (auto it = j.find("length"); it != j.end()) clip.length = Number(*it).value_or(0.0f);
  if (auto it = j.find("loop"); it != j.end() && it->is_boolean()) clip.loop = it->get<bool>();
  if (auto it = j.find("tracks"); it != j.end() && it->is_array()) {
    for (const json& t : *it) {
      AnimationTrack track;
      track.path = t.is_object() ? Str(t, "path") : std::string();
      track.property = t.is_object() ? Str(t, "property") : std::string();
      const std::string where = "clip '" + clip.name + "' track '" + track.path + "' " + track.property;
      // An element that is not an object also ends here, since its property was left empty above.
      // That matters for t.value() further down, which throws on anything but an object.
      if (track.property.empty()) {
        problems.Report("clip '" + clip.name + "' has a track without a property");
        continue;
      }
      if (auto name = Str(t, "interpolation"); !name.empty()) {
        if (auto interpolation = ParseInterpolation(name)) {
          track.interpolation = *interpolation;
        } else {
          problems.Report(where + " has the unknown interpolation '" + name + "'");
        }
      }
      // Missing "keys" arrive as null, which ReadKeys reports as having no key list. The track is
      // still added, without keys.
      ReadKeys(t.value("keys", json()), track, where, problems);
      clip.tracks.push_back(std::move(track));
    }
  }
  out.clips.push_back(std::move(clip));
}

void ReadState(const json& j, AnimatorLayer& layer, Problems& problems) {
  if (!j.is_object() || Str(j, "name").empty()) {
    problems.Report("layer '" + layer.name + "' has a state without a name");
    return;
  }
  AnimatorState state;
  state.name = Str(j, "name");
  state.clip = Str(j, "clip");
  if (auto it = j.find("speed"); it != j.end()) state.speed = Number(*it).value_or(1.0f);
  if (auto it = j.find("blend"); it != j.end() && it->is_object()) {
    state.blendParameter = Str(*it, "parameter");
    // A blend without "motions" reads as an empty list, so the state simply gets no motions.
    for (const json& m : it->value("motions", json::array())) {
      if (!m.is_object() || Str(m, "clip").empty()) {
        problems.Report("state '" + state.name + "' has a blend motion without a clip");
        continue;
      }
      state.motions.push_back(
          {Str(m, "clip"), m.contains("threshold") ? Number(m["threshold"]).value_or(0.0f) : 0.0f});
    }
  }
  layer.states.push_back(std::move(state));
}

// Also called with the whole controller document when it has no "layers" list, so it must ignore
// keys it does not know.
void ReadLayer(const json& j, AnimatorController& out, Problems& problems) {
  AnimatorLayer layer;
  layer.name = Str(j, "name");
  layer.defaultState = Str(j, "defaultState");
  if (auto it = j.find("states"); it != j.end() && it->is_array()) {
    for (const json& s : *it) ReadState(s, layer, problems);
  }
  out.layers.push_back(std::move(layer));
}

// --- particle system fields ---

template <typename T, typename Parse>
void Field(const json& j, const char* key, T& target, Parse&& parse, Problems& problems) {
  auto it = j.find(key);
  // An absent field is not a problem: the target keeps the value it had.
  if (it == j.end()) return;
  if (auto v = parse(*it)) {
    // The cast lets one helper fill members of different types, such as the integer ones that
    // AsInt's 64-bit result goes into.
    target = static_cast<T>(*v);
  } else {
    problems.Report(std::string("the field '") + key + "' has an unusable value");
  }
}

// Only true and false count; 0 and 1 are refused.
auto AsBool = [](const json& j) -> std::optional<bool> {
  if (j.is_boolean()) return j.get<bool>();
  return std::nullopt;
};
// The JSON library stores 12.0 as a floating-point number, so it is refused even though it is
// whole.
auto AsInt = [](const json& j) -> std::optional<std::int64_t> {
  if (j.is_number_integer() || j.is_number_unsigned()) return j.get<std::int64_t>();
  return std::nullopt;
};

}  // namespace

bool ReadAnimatorController(const json& j, std::string_view source, AnimatorController& out) {
  Problems problems("Animator controller", source);
  if (!j.is_object()) {
    problems.Report("not a controller object");
    return false;
  }
  // Starts from an empty controller, so nothing from an earlier use of `out` is mixed in. A
  // document that is not an object returns before this and leaves `out` untouched.
  out = AnimatorController{};
  if (auto it = j.find("parameters"); it != j.end() && it->is_object()) {
    for (const auto& [name, value] : it->items()) {
      if (auto v = Number(value)) {
        out.parameters[name] = *v;
      } else {
        problems.Report("parameter '" + name + "' is not a number");
      }
    }
  }
  if (auto it = j.find("clips"); it != j.end() && it->is_array()) {
    for (const json& c : *it) ReadClip(c, out, problems);
  }
  if (auto it = j.find("layers"); it != j.end() && it->is_array()) {
    // A "layers" list wins; top-level "states" are looked at only when there is none.
    for (const json& l : *it) ReadLayer(l, out, problems);
  } else if (j.contains("states")) {
    ReadLayer(j, out, problems);
    // ReadLayer always adds one layer, so back() is the one just read. Its name came from the
    // document's own "name" and is replaced here.
    out.layers.back().name = "Base";
  }
  // Runs once all clips and layers are in. What the controller then finds wrong with itself is
  // logged under the same prefix as the reading problems.
  out.Normalize();
  for (const std::string& p : out.Problems()) problems.Report(p);
  return true;
}

std::shared_ptr<const AnimatorController> ParseAnimatorController(std::string_view text,
                                                                  std::string_view source) {
  // The `false` turns exceptions off, so invalid text comes back as a discarded value, tested
  // next.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    Log::Error("Animator controller " + std::string(source) + ": not valid JSON");
    return nullptr;
  }
  auto controller = std::make_shared<AnimatorController>();
  if (!ReadAnimatorController(j, source, *controller)) return nullptr;
  return controller;
}

// `out` is assigned only at the end, so a missing or malformed key list leaves it as it was. A
// single bad key is just dropped: the curve is still set from the others, but the result is false.
bool ReadAnimationCurve(const json& j, std::string_view source, AnimationCurve& out) {
  Problems problems("Animation curve", source);
  // Points into `j` instead of copying: at the document itself for the plain list form, or at its
  // "keys" for the object form.
  const json* keys = &j;
  CurveInterpolation interpolation = CurveInterpolation::Smooth;
  if (j.is_object()) {
    if (auto name = Lower(Str(j, "interpolation")); name == "linear") {
      interpolation = CurveInterpolation::Linear;
    } else if (!name.empty() && name != "smooth") {
      problems.Report("unknown interpolation '" + name + "'");
    }
    auto it = j.find("keys");
    if (it == j.end()) {
      problems.Report("no keys");
      return false;
    }
    keys = &*it;
  }
  if (!keys->is_array()) {
    problems.Report("the keys are not a list");
    return false;
  }
  std::vector<CurveKey> parsed;
  std::vector<bool> hasTangents;
  for (const json& k : *keys) {
    if (!k.is_array() || (k.size() != 2 && k.size() != 4)) {
      problems.Report("a key is not [time, value] or [time, value, inTangent, outTangent]");
      continue;
    }
    std::optional<float> n[4];
    for (std::size_t i = 0; i < k.size(); ++i) n[i] = Number(k[i]);
    if (!n[0] || !n[1] || (k.size() == 4 && (!n[2] || !n[3]))) {
      problems.Report("a key holds something that is not a number");
      continue;
    }
    // A key of two numbers gets 0 for both tangents as a placeholder until the smoothing step
    // below. hasTangents grows together with `parsed`, so an index means the same key in both.
    parsed.push_back({*n[0], *n[1], n[2].value_or(0.0f), n[3].value_or(0.0f)});
    hasTangents.push_back(k.size() == 4);
  }
  AnimationCurve automatic(parsed, interpolation);
  automatic.SmoothTangents();
  // Keys with their own tangents keep them; the others take the neighbours' slope.
  std::vector<CurveKey> finalKeys = automatic.keys();
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    if (!hasTangents[i]) continue;
    // Keys are matched by time and not by index, so this does not depend on the order in which the
    // curve holds them. With [0, 0], [1, 1, 0, 0] and [2, 0], only the key at time 1 is put back,
    // with its flat tangents.
    for (CurveKey& key : finalKeys) {
      if (key.time == parsed[i].time) key = parsed[i];
    }
  }
  out = AnimationCurve(std::move(finalKeys), interpolation);
  return problems.ok();
}

// The fields are independent: an unusable one is reported and makes the result false, while the
// others are still applied.
bool ReadParticleSystem(const json& j, std::string_view source, ParticleSystem& p) {
  Problems problems("Particle system", source);
  if (!j.is_object()) {
    problems.Report("the fields are not an object");
    return false;
  }
  // A new field must be added here as well as read below, otherwise templates that use it are
  // reported. "type" is listed although it is not read, because the object may carry it.
  static const std::set<std::string, std::less<>> kKnown = {
      "type",         "duration",      "looping",         "playOnAwake",   "startLifetime", "startSpeed",
      "startSize",    "startRotation", "angularVelocity", "startColor",    "gravity",       "simulationSpace",
      "maxParticles", "unscaledTime",  "randomSeed",      "rateOverTime",  "bursts",        "angle",
      "spread",       "radius",        "sizeOverLife",    "colorOverLife", "sprite"};
  for (const auto& [key, value] : j.items()) {
    if (!kKnown.contains(key)) problems.Report("unknown field '" + key + "'");
  }
  Field(j, "duration", p.duration, Number, problems);
  Field(j, "looping", p.looping, AsBool, problems);
  Field(j, "playOnAwake", p.playOnAwake, AsBool, problems);
  Field(j, "startLifetime", p.startLifetime, ParseRange, problems);
  Field(j, "startSpeed", p.startSpeed, ParseRange, problems);
  Field(j, "startSize", p.startSize, ParseRange, problems);
  Field(j, "startRotation", p.startRotation, ParseRange, problems);
  Field(j, "angularVelocity", p.angularVelocity, ParseRange, problems);
  Field(j, "startColor", p.startColor, ParseColor, problems);
  Field(j, "gravity", p.gravity, ParseVec2, problems);
  Field(j, "maxParticles", p.maxParticles, AsInt, problems);
  Field(j, "unscaledTime", p.unscaledTime, AsBool, problems);
  Field(j, "randomSeed", p.randomSeed, AsInt, problems);
  Field(j, "rateOverTime", p.rateOverTime, Number, problems);
  Field(j, "angle", p.angle, Number, problems);
  Field(j, "spread", p.spread, Number, problems);
  Field(j, "radius", p.radius, Number, problems);
  if (auto it = j.find("sprite"); it != j.end()) {
    const std::string name = it->is_string() ? it->get<std::string>() : std::string();
    const std::string path = name.starts_with("Atlas/") ? name : "Atlas/" + name;
    // A name that is empty or not a string skips the lookup and counts as a missing sprite. On
    // failure the sprite is left null, not at its earlier value.
    p.sprite = name.empty() ? nullptr : Resources::LoadSprite(path);
    if (!p.sprite) problems.Report("the sprite '" + name + "' does not exist");
  }
  Field(
      j, "simulationSpace", p.simulationSpace,
      [](const json& v) -> std::optional<SimulationSpace> {
        // Letter case counts here, unlike in interpolation names: "local" is refused.
        if (v == "Local") return SimulationSpace::Local;
        if (v == "World") return SimulationSpace::World;
        return std::nullopt;
      },
      problems);
  if (auto it = j.find("sizeOverLife"); it != j.end()) {
    // One field fills two members, so it cannot go through Field. [1, 0] shrinks a particle from
    // full size to nothing.
    if (auto v = ParseVec2(*it)) {
      p.sizeOverLifeStart = v->x;
      p.sizeOverLifeEnd = v->y;
    } else {
      problems.Report("the field 'sizeOverLife' is not [start, end]");
    }
  }
  if (auto it = j.find("colorOverLife"); it != j.end()) {
    std::optional<Color> a, b;
    if (it->is_array() && it->size() == 2) {
      a = ParseColor((*it)[0]);
      b = ParseColor((*it)[1]);
    }
    // Both colours must be readable before either is written, so a half-valid pair changes
    // nothing.
    if (a && b) {
      p.colorOverLifeStart = *a;
      p.colorOverLifeEnd = *b;
    } else {
      problems.Report("the field 'colorOverLife' is not [from, to]");
    }
  }
  if (auto it = j.find("bursts"); it != j.end()) {
    // Once the field is present its list replaces the existing bursts; without the field they are
    // kept.
    p.bursts.clear();
    if (!it->is_array()) problems.Report("the field 'bursts' is not a list");
    // Anything but a list is read as an empty one. Iterating the value directly would visit the
    // members of an object, or a lone number as if it were an element.
    for (const json& b : it->is_array() ? *it : json::array()) {
      // The time may be left out: { "count": 12 } is a burst of 12 at time 0. An element that is
      // not an object also gets time 0 here, but is refused for its missing count.
      auto time = b.is_object() && b.contains("time") ? Number(b["time"]) : std::optional<float>(0.0f);
      auto count = b.is_object() && b.contains("count") ? AsInt(b["count"]) : std::nullopt;
      if (!time || !count) {
        problems.Report("a burst is not { \"time\": seconds, \"count\": n }");
        continue;
      }
      p.bursts.push_back({*time, static_cast<int>(*count)});
    }
  }
  return problems.ok();
}

bool ReadAnimator(const json& j, std::string_view source, Animator& a, const ControllerLoader& loader) {
  Problems problems("Animator", source);
  if (!j.is_object()) {
    problems.Report("the fields are not an object");
    return false;
  }
  // As with the particle fields, a key that is read below must also be listed here.
  static const std::set<std::string, std::less<>> kKnown = {
      "type", "controller", "keepAnimatorStateOnDisable", "speed", "unscaledTime", "state"};
  for (const auto& [key, value] : j.items()) {
    if (!kKnown.contains(key)) problems.Report("unknown field '" + key + "'");
  }
  Field(j, "keepAnimatorStateOnDisable", a.keepAnimatorStateOnDisable, AsBool, problems);
  Field(j, "speed", a.speed, Number, problems);
  Field(j, "unscaledTime", a.unscaledTime, AsBool, problems);
  if (auto it = j.find("controller"); it != j.end()) {
    std::shared_ptr<const AnimatorController> controller;
    if (it->is_object()) {
      auto inline_ = std::make_shared<AnimatorController>();
      // An inline document that is not an object of the right kind leaves `controller` null, which
      // is reported below.
      if (ReadAnimatorController(*it, source, *inline_)) controller = inline_;
    } else if (it->is_string() && loader) {
      controller = loader(it->get<std::string>());
    }
    // On failure the animator keeps the controller it had.
    if (controller) {
      a.SetController(std::move(controller));
    } else {
      problems.Report("no controller could be read");
    }
  }
  // Comes after the controller is set, because the state to start belongs to that controller.
  if (auto state = Str(j, "state"); !state.empty()) {
    if (!a.Play(state, -1, 0.0f)) problems.Report("cannot start in the state '" + state + "'");
  }
  return problems.ok();
}

}  // namespace engine
