#pragma once

// Readers of animation data in templates. Only the template loader includes this header, so the
// JSON library stays out of everything else.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "engine/anim/AnimatorController.h"
#include "engine/tween/AnimationCurve.h"

namespace engine {

class Animator;
class ParticleSystem;

// A controller document:
//   { "parameters": { "Blend": 0 },
//     "clips": [ { "name": "SquatSlim", "length": 1.2, "loop": true,
//                  "tracks": [ { "path": "Body/ArmL", "property": "localRotation",
//                                "interpolation": "linear" | "step" | "smooth",
//                                "keys": [ [0, 10], [0.6, -25], [1.2, 10] ] },
//                              { "path": "Face", "property": "sprite", "keys": [ [0, "face_a"], [0.5,
//                              "face_b"] ] } ] } ],
//     "layers": [ { "name": "Base", "defaultState": "idle",
//                   "states": [ { "name": "idle", "clip": "Idle", "speed": 1 },
//                               { "name": "Squat", "blend": { "parameter": "Blend", "motions": [
//                                   { "clip": "SquatHeavy", "threshold": 0 }, { "clip": "SquatSlim",
//                                   "threshold": 1 } ] } } ] } ] }
// A single layer may be written as top-level "states" and "defaultState". A key is [time, v1..v4]
// or [time, "text"]. Every problem is logged as "Animator controller <source>: ..." and the faulty
// part left out; false only when the document is not a controller at all.
bool ReadAnimatorController(const nlohmann::json& json, std::string_view source, AnimatorController& out);
// Parses `text` first. nullptr (logged) when it is not JSON or not a controller.
std::shared_ptr<const AnimatorController> ParseAnimatorController(std::string_view text,
                                                                  std::string_view source);

// A curve: [ [t, v], [t, v, inTangent, outTangent], ... ] or
// { "interpolation": "linear" | "smooth", "keys": [...] }. Smooth keys written without tangents get
// them from their neighbours.
bool ReadAnimationCurve(const nlohmann::json& json, std::string_view source, AnimationCurve& out);

// Component fields of a template, named as the members (startLifetime: a number or [min, max];
// colours "RRGGBBAA" or [r, g, b, a]; gravity [x, y]; bursts [ { "time": 0, "count": 12 } ];
// sizeOverLife [start, end]; colorOverLife [from, to]; simulationSpace "Local" | "World";
// sprite "Atlas/FX/star" or "FX/star").
// Unknown fields are logged and make it return false; the known ones are still applied.
bool ReadParticleSystem(const nlohmann::json& json, std::string_view source, ParticleSystem& out);

using ControllerLoader = std::function<std::shared_ptr<const AnimatorController>(std::string_view name)>;
// { "controller": { ...inline... } | "name for the loader", "keepAnimatorStateOnDisable": true,
//   "speed": 1, "unscaledTime": false, "state": "idle" (played at once) }.
bool ReadAnimator(const nlohmann::json& json, std::string_view source, Animator& out,
                  const ControllerLoader& loader);

}  // namespace engine
