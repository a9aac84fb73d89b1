#pragma once

#include <array>
#include <string_view>

#include "game/tables/EnumText.h"

// The layer a window lives on: each value has its own canvas, drawn in this order.
enum class WindowType { Normal = 0, Modal = 1, Tips = 2, System = 3 };

// How a window appears and disappears (one set of values for both).
enum class OpenAnimType { None = 0, Position = 1, Scale = 2, Alpha = 3, ScaleAndAlpha = 4, Custom = 5 };

template <>
struct EnumTraits<WindowType> {
  static constexpr std::string_view typeName = "WindowType";
  static constexpr std::array<std::string_view, 4> names = {"Normal", "Modal", "Tips", "System"};
};

template <>
struct EnumTraits<OpenAnimType> {
  static constexpr std::string_view typeName = "OpenAnimType";
  static constexpr std::array<std::string_view, 6> names = {"None",  "Position",      "Scale",
                                                            "Alpha", "ScaleAndAlpha", "Custom"};
};
