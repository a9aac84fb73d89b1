/*
 * Connects the UI components to templates: each type is registered under a name, most with a
 * function that copies template fields into its members. Readers are layered, so an image first
 * reads what all graphics share and a button what all selectables share. Most reads pass the
 * member's current value as the fallback, which lets a template list just the fields it changes.
 * Within a reader the order can matter, because some setters use fields that were read before
 * them.
 */
#include "engine/ui/UiComponents.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"
#include "engine/res/TemplateFields.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRoot.h"

namespace engine {
namespace {

// An initializer_list does not own its pairs. A braced list written in a call lives until that
// call ends, which is long enough for ReadEnum; the tables at namespace scope keep theirs for the
// whole run. Do not store a Names that was received as an argument.
template <typename E>
using Names = std::initializer_list<std::pair<std::string_view, E>>;

std::string Lower(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, and a plain char can be negative for bytes outside ASCII.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// An enumeration field by name (case does not matter); an unknown name is logged and ignored.
template <typename E>
E ReadEnum(const TemplateFields& f, const char* key, E fallback, Names<E> names) {
  // A missing key is no error and returns the fallback silently; only a value that is present but
  // matches no name gets logged.
  if (!f.Has(key)) return fallback;
  const std::string value = Lower(f.GetString(key));
  for (const auto& [name, e] : names) {
    // Both sides are lowered, so a table may spell its names in any case. The first match wins.
    if (Lower(name) == value) return e;
  }
  f.LogError("the field \"" + std::string(key) + "\" has an unknown value \"" + f.GetString(key) + "\"");
  return fallback;
}

// Holds the full names and a set of short ones for the same anchors. A short name with one side is
// centred on the other axis: "top" means UpperCenter and "left" means MiddleLeft. Text and the
// layout groups share this table, so a name added here works for both.
const Names<TextAnchor> kAnchors = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight},     {"left", TextAnchor::MiddleLeft},
    {"center", TextAnchor::MiddleCenter},       {"centre", TextAnchor::MiddleCenter},
    {"right", TextAnchor::MiddleRight},         {"top", TextAnchor::UpperCenter},
    {"bottom", TextAnchor::LowerCenter},        {"topleft", TextAnchor::UpperLeft},
    {"topright", TextAnchor::UpperRight},       {"bottomleft", TextAnchor::LowerLeft},
    {"bottomright", TextAnchor::LowerRight},
};

void ReadGraphic(Graphic& g, const TemplateFields& f) {
  g.color = f.GetColor("color", g.color);
  g.raycastTarget = f.GetBool("raycastTarget", g.raycastTarget);
}

void ReadSelectable(Selectable& s, const TemplateFields& f) {
  s.interactable = f.GetBool("interactable", s.interactable);
  // Only the path is stored here; Selectable::TargetGraphic looks the graphic up when it is first
  // needed.
  s.targetGraphicPath = f.GetString("targetGraphic", s.targetGraphicPath);
  s.transition =
      ReadEnum(f, "transition", s.transition,
               {{"None", SelectableTransition::None}, {"ColorTint", SelectableTransition::ColorTint}});
  s.normalColor = f.GetColor("normalColor", s.normalColor);
  s.pressedColor = f.GetColor("pressedColor", s.pressedColor);
  s.disabledColor = f.GetColor("disabledColor", s.disabledColor);
}

void ReadImage(Image& image, const TemplateFields& f) {
  ReadGraphic(image, f);
  // The key is checked first because ReadSpriteField returns null for an empty name. Without the
  // check, leaving the key out would clear a sprite already set, whereas an empty string in the
  // field clears it on purpose.
  if (f.Has("sprite")) image.sprite = ReadSpriteField(f, "sprite");
  if (f.Has("overrideSprite")) image.overrideSprite = ReadSpriteField(f, "overrideSprite");
  // "type" already names the component in a template entry, so the image's own type has its own key.
  image.type =
      ReadEnum(f, "imageType", image.type, {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
  image.fillMethod = ReadEnum(f, "fillMethod", image.fillMethod,
                              {{"Horizontal", FillMethod::Horizontal},
                               {"Vertical", FillMethod::Vertical},
                               {"Radial90", FillMethod::Radial90},
                               {"Radial180", FillMethod::Radial180},
                               {"Radial360", FillMethod::Radial360}});
  // The origin is the number of the side or corner, as the fill method counts them (ImageMesh.h).
  image.fillOrigin = f.GetInt("fillOrigin", image.fillOrigin);
  image.fillAmount = f.GetFloat("fillAmount", image.fillAmount);
  image.fillClockwise = f.GetBool("fillClockwise", image.fillClockwise);
  image.preserveAspect = f.GetBool("preserveAspect", image.preserveAspect);
  image.coverOutput = f.GetBool("coverOutput", image.coverOutput);
  // This is an action and not a stored setting, so it runs once the sprite and the other fields
  // are in place.
  if (f.GetBool("setNativeSize", false)) image.SetNativeSize();
}

void ReadRawImage(RawImage& image, const TemplateFields& f) {
  ReadGraphic(image, f);
  if (f.Has("texture")) image.texture = ReadSpriteField(f, "texture");
  const std::vector<float> uv = f.GetFloatList("uvRect");
  // Exactly four numbers are needed; with any other count the rect stays as it was.
  if (uv.size() == 4) image.uvRect = {uv[0], uv[1], uv[2], uv[3]};
}

void ReadText(Text& text, const TemplateFields& f) {
  ReadGraphic(text, f);
  text.text = f.GetString("text", text.text);
  text.font = f.GetString("font", text.font);
  text.fontStyle =
      ReadEnum(f, "fontStyle", text.fontStyle, {{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}});
  text.fontSize = f.GetInt("fontSize", text.fontSize);
  text.alignment = ReadEnum(f, "align", text.alignment, kAnchors);
  // The result of "align" is the fallback here, so "alignment" wins when both are given. With
  // "align" set to "left" and no "alignment", the text stays at MiddleLeft.
  text.alignment = ReadEnum(f, "alignment", text.alignment, kAnchors);
  text.wrap = f.GetBool("wrap", text.wrap);
  // Works the same way: "wrap" gives the starting value and "horizontalOverflow" overrides it.
  // With "wrap" true and "horizontalOverflow" set to "Overflow", lines do not wrap.
  text.wrap = ReadEnum(f, "horizontalOverflow", text.wrap, {{"Wrap", true}, {"Overflow", false}});
  text.truncateVertical =
      ReadEnum(f, "verticalOverflow", text.truncateVertical, {{"Truncate", true}, {"Overflow", false}});
  text.lineSpacing = f.GetFloat("lineSpacing", text.lineSpacing);
}

void ReadLayoutGroupBase(LayoutGroup& g, const TemplateFields& f) {
  if (f.Has("padding")) {
    const std::vector<float> p = f.GetFloatList("padding");
    // Four numbers set the sides one by one, and a single number sets them all, so [8] gives 8 on
    // every side. The casts drop fractions, turning 7.9 into 7. Any other count is logged and
    // keeps the old padding.
    if (p.size() == 4) {
      g.padding = {static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]),
                   static_cast<int>(p[3])};
    } else if (p.size() == 1) {
      const int all = static_cast<int>(p[0]);
      g.padding = {all, all, all, all};
    } else {
      f.LogError("the field \"padding\" should be [left, right, top, bottom]");
    }
  }
  g.childAlignment = ReadEnum(f, "childAlignment", g.childAlignment, kAnchors);
}

// Takes the common base class, so one reader serves both the vertical and the horizontal group.
void ReadLineGroup(HorizontalOrVerticalLayoutGroup& g, const TemplateFields& f) {
  ReadLayoutGroupBase(g, f);
  g.spacing = f.GetFloat("spacing", g.spacing);
  g.childControlWidth = f.GetBool("childControlWidth", g.childControlWidth);
  g.childControlHeight = f.GetBool("childControlHeight", g.childControlHeight);
  g.childForceExpandWidth = f.GetBool("childForceExpandWidth", g.childForceExpandWidth);
  g.childForceExpandHeight = f.GetBool("childForceExpandHeight", g.childForceExpandHeight);
}

// Kept outside the reader because both axes of ContentSizeFitter use it.
const Names<FitMode> kFitModes = {{"Unconstrained", FitMode::Unconstrained},
                                  {"MinSize", FitMode::MinSize},
                                  {"PreferredSize", FitMode::PreferredSize}};

// The string given to each Register call is the name a template entry writes as its "type".
// Changing one breaks the templates that use it.
void RegisterGraphics() {
  ComponentRegistry::Register<Image>("Image", ReadImage);
  ComponentRegistry::Register<RawImage>("RawImage", ReadRawImage);
  ComponentRegistry::Register<Text>("Text", ReadText);
  // Outline is a plain component and not a Graphic, so ReadGraphic does not apply and its colour
  // has its own key.
  ComponentRegistry::Register<Outline>("Outline", [](Outline& o, const TemplateFields& f) {
    o.effectColor = f.GetColor("effectColor", o.effectColor);
    o.effectDistance = f.GetVec2("effectDistance", o.effectDistance);
    o.useGraphicAlpha = f.GetBool("useGraphicAlpha", o.useGraphicAlpha);
  });
}

void RegisterControls() {
  ComponentRegistry::Register<Button>("Button", [](Button& b, const TemplateFields& f) {
    ReadSelectable(b, f);
    b.clickSound = f.GetString("clickSound", b.clickSound);
  });
  ComponentRegistry::Register<Toggle>("Toggle", [](Toggle& t, const TemplateFields& f) {
    ReadSelectable(t, f);
    t.graphicPath = f.GetString("graphic", t.graphicPath);
    // Comes after the path, because this call also tries to find the check mark and show or hide
    // it. The version without notification is used so that loading the starting state does not
    // call listeners.
    t.SetIsOnWithoutNotify(f.GetBool("isOn", t.isOn()));
  });
  ComponentRegistry::Register<Slider>("Slider", [](Slider& s, const TemplateFields& f) {
    ReadSelectable(s, f);
    s.fillRectPath = f.GetString("fillRect", s.fillRectPath);
    s.handleRectPath = f.GetString("handleRect", s.handleRectPath);
    s.direction = ReadEnum(f, "direction", s.direction,
                           {{"LeftToRight", SliderDirection::LeftToRight},
                            {"RightToLeft", SliderDirection::RightToLeft},
                            {"BottomToTop", SliderDirection::BottomToTop},
                            {"TopToBottom", SliderDirection::TopToBottom}});
    s.minValue = f.GetFloat("minValue", s.minValue);
    s.maxValue = f.GetFloat("maxValue", s.maxValue);
    s.wholeNumbers = f.GetBool("wholeNumbers", s.wholeNumbers);
    // Must stay last: the value is clamped and rounded with the fields read above, and the fill is
    // placed using the paths and direction. With a template range of 0..10 and a value of 7,
    // reading the value before maxValue would cut it to 1, the default maximum.
    s.SetValueWithoutNotify(f.GetFloat("value", s.value()));
  });
  ComponentRegistry::Register<ScrollRect>("ScrollRect", [](ScrollRect& s, const TemplateFields& f) {
    // As with the slider's rects, only paths are stored here, not the transforms they lead to.
    s.contentPath = f.GetString("content", s.contentPath);
    s.viewportPath = f.GetString("viewport", s.viewportPath);
    s.horizontal = f.GetBool("horizontal", s.horizontal);
    s.vertical = f.GetBool("vertical", s.vertical);
    s.movementType = ReadEnum(f, "movementType", s.movementType,
                              {{"Unrestricted", ScrollMovement::Unrestricted},
                               {"Elastic", ScrollMovement::Elastic},
                               {"Clamped", ScrollMovement::Clamped}});
    s.inertia = f.GetBool("inertia", s.inertia);
    s.decelerationRate = f.GetFloat("decelerationRate", s.decelerationRate);
    s.scrollSensitivity = f.GetFloat("scrollSensitivity", s.scrollSensitivity);
  });
  // Registered without a reader, so no fields are copied from the template.
  ComponentRegistry::Register<EventTrigger>("EventTrigger");
}

void RegisterLayout() {
  ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup", ReadLineGroup);
  ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup", ReadLineGroup);
  ComponentRegistry::Register<ContentSizeFitter>(
      "ContentSizeFitter", [](ContentSizeFitter& c, const TemplateFields& f) {
        c.horizontalFit = ReadEnum(f, "horizontalFit", c.horizontalFit, kFitModes);
        c.verticalFit = ReadEnum(f, "verticalFit", c.verticalFit, kFitModes);
      });
  ComponentRegistry::Register<LayoutElement>("LayoutElement", [](LayoutElement& e, const TemplateFields& f) {
    e.ignoreLayout = f.GetBool("ignoreLayout", e.ignoreLayout);
    e.minWidth = f.GetFloat("minWidth", e.minWidth);
    e.minHeight = f.GetFloat("minHeight", e.minHeight);
    e.preferredWidth = f.GetFloat("preferredWidth", e.preferredWidth);
    e.preferredHeight = f.GetFloat("preferredHeight", e.preferredHeight);
  });
}

void RegisterSurfaces() {
  ComponentRegistry::Register<Canvas>("Canvas", [](Canvas& c, const TemplateFields& f) {
    // The fallback is the Normal layer and not the canvas's current order, so a template without
    // "layer" gets the order of Normal.
    c.sortingOrder = UiRoot::SortingOrderOf(ReadEnum(f, "layer", CanvasLayer::Normal,
                                                     {{"Normal", CanvasLayer::Normal},
                                                      {"Modal", CanvasLayer::Modal},
                                                      {"Tips", CanvasLayer::Tips},
                                                      {"System", CanvasLayer::System}}));
    // An explicit number overrides the order derived from the layer, which serves as the fallback
    // here.
    c.sortingOrder = f.GetInt("sortingOrder", c.sortingOrder);
  });
  ComponentRegistry::Register<CanvasScaler>("CanvasScaler", [](CanvasScaler& c, const TemplateFields& f) {
    c.referenceResolution = f.GetVec2("referenceResolution", c.referenceResolution);
    c.matchWidthOrHeight = f.GetFloat("matchWidthOrHeight", c.matchWidthOrHeight);
  });
  ComponentRegistry::Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, const TemplateFields& f) {
    g.alpha = f.GetFloat("alpha", g.alpha);
    g.interactable = f.GetBool("interactable", g.interactable);
    g.blocksRaycasts = f.GetBool("blocksRaycasts", g.blocksRaycasts);
    g.ignoreParentGroups = f.GetBool("ignoreParentGroups", g.ignoreParentGroups);
  });
  ComponentRegistry::Register<RectMask2D>("RectMask2D");
  ComponentRegistry::Register<Mask>("Mask", [](Mask& m, const TemplateFields& f) {
    m.showMaskGraphic = f.GetBool("showMaskGraphic", m.showMaskGraphic);
  });
}

}  // namespace

// Returns null both for an empty name and for a sprite that cannot be loaded, but logs only the
// second. Callers assign the result directly, so an unknown name also leaves the field null.
const Sprite* ReadSpriteField(const TemplateFields& fields, const char* key) {
  const std::string name = fields.GetString(key);
  if (name.empty()) return nullptr;
  // The prefix is optional in templates: "star" and "Atlas/star" load the same path. The check is
  // case-sensitive, so "atlas/star" becomes "Atlas/atlas/star".
  const std::string path = name.starts_with("Atlas/") ? name : "Atlas/" + name;
  const Sprite* sprite = Resources::LoadSprite(path);
  if (!sprite) fields.LogError("the sprite \"" + name + "\" does not exist");
  return sprite;
}

// A new component joins the group it fits; a Register call without a reader, as for RectMask2D, is
// enough when it has no fields to read.
void RegisterUiComponents() {
  RegisterSurfaces();
  RegisterGraphics();
  RegisterControls();
  RegisterLayout();
}

}  // namespace engine
