#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "game/economy/TimeSpan.h"
#include "game/frame/Singleton.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

// Number and colour helpers every screen shares. Everything here is static and keeps no state but
// the two text buffers the money and time formatters reuse (they run every frame on animated
// numbers and countdowns) and the last numbers the money formatter wrote, with their digits
// (a list refreshed on every gold change writes the same prices again).
class ToolMgr : public Singleton<ToolMgr> {
 public:
  // Money as shown: below 1000 a whole number; from 1000 on divided by 1000 as often as it takes
  // to fall below 1000, written with one decimal and the unit of the units table for that many
  // divisions ("12.3" + unit). Negative amounts are never divided.
  static std::string GetCoinString(double coin);
  static std::string GetCoinString(std::string_view prefix, double coin, std::string_view suffix);

  // `value` with `decimals` places, halves rounded away from zero ("F1" of 1.25 is "1.3").
  static std::string ToFixed(double value, int decimals);

  // Seconds as "mm:ss", or "hh:mm:ss" once the span has hours. Negative counts as 0.
  static std::string FormatTimeTwo(float time);
  static std::string FormatTwo(TimeSpan span);
  // Seconds as "hh:mm:ss", always three fields. Negative counts as 0.
  static std::string FormatTimeThree(double time);

  // Eight hex digits RRGGBBAA. Text that does not parse gives all channels 0 (logged).
  static engine::Color HexToColor(std::string_view hex);
  // An HTML colour written without its '#': RGB, RGBA, RRGGBB or RRGGBBAA. Text that does not
  // parse gives all channels 0.
  static engine::Color HtmlToColor(std::string_view str);

  static double Abs(double value);
  // a at t <= 0, b at t >= 1, straight between.
  static double Lerp(double a, double b, double t);
  static int Clamp(int value, int min, int max);
  static engine::Vec3 BezierPoint(float t, engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2,
                                  engine::Vec3 p3);

  // A screen point (reference pixels, origin bottom-left) as a position in `canvas`, whose origin
  // is its centre, scaled by the canvas rect's size.
  static engine::Vec2 WorldPositionToUiPosition(const engine::Transform& canvas, engine::Vec2 screenPoint);
  // A point of the scene world as a position in `canvas`: where `camera` shows it on the screen,
  // then the step above.
  static engine::Vec2 WorldPositionToUiPosition(const engine::Transform& canvas, const engine::Camera& camera,
                                                engine::Vec3 worldPoint);

  // Hands `object` back to the object pool after `time` seconds of game time.
  static void RecycleObj(engine::GameObject* object, float time);

 private:
  friend class Singleton<ToolMgr>;
  ToolMgr() = default;

  struct FixedText {
    std::uint64_t bits = 0;
    int decimals = -1;  // none yet
    std::string text;
  };
  static void AppendFixedRemembered(std::string& out, double value, int decimals);

  static inline std::string moneyStringBuilder;
  static inline std::string timeStringBuilder;
  static std::array<FixedText, 64> recentFixed;
  static inline std::size_t nextFixed = 0;
};
