/*
 * Turns a text component into one TextRun of the draw list, merging in the settings of an enabled
 * Outline on the same object.
 */
#include "engine/ui/Text.h"

#include "engine/core/GameObject.h"

namespace engine {

void Text::Populate(DrawList& list, const UiNodeRect& node, float alpha) const {
  if (text.empty() || fontSize <= 0) return;
  const Color tint = DrawColor(alpha);
  if (tint.a <= 0.0f) return;
  // Filled in place: the list keeps the strings' storage from frame to frame.
  TextRun& run = list.TextToFill();
  run.text = text;
  run.font = font;
  run.style = fontStyle;
  run.fontSize = fontSize;
  const Vec2 scale = node.world.AxisScale();
  // The text has a single scale, taken from the vertical axis, while the outline's distance is
  // scaled per axis.
  run.scale = scale.y;
  run.color = tint;
  run.box = UiRect::Bounds(node.world, node.rect);
  run.alignment = alignment;
  run.wrap = wrap;
  run.truncateVertical = truncateVertical;
  run.lineSpacing = lineSpacing;
  if (const Outline* outline = GetComponent<Outline>(); outline && outline->enabled()) {
    Color c = outline->effectColor;
    // An effect alpha of 0.5 on text drawn at 0.5 gives 0.25, so the outline fades with the text.
    if (outline->useGraphicAlpha) c.a *= tint.a;
    run.outlineColor = c;
    run.outlineDistance = {outline->effectDistance.x * scale.x, outline->effectDistance.y * scale.y};
  }
  list.AddFilledText();
}

}  // namespace engine
