#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// A text box over the node's rect. The renderer breaks lines (wrap) and aligns them; without a
// font on the machine nothing is drawn but the text and its layout stay as they are.
class Text : public Graphic {
 public:
  std::string text;
  std::string font;  // family; empty: the default face
  FontStyle fontStyle = FontStyle::Normal;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;              // otherwise lines run past the box's sides
  bool truncateVertical = true;  // otherwise lines below the box still show
  float lineSpacing = 1.0f;

  void Populate(DrawList& list, const UiNodeRect& node, float alpha) const override;
};

// Draws an outline around the text of its object.
class Outline final : public Component {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1.0f, -1.0f};
  bool useGraphicAlpha = true;
};

}  // namespace engine
