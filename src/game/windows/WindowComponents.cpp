/*
 * Connects component names used in templates to C++ types and to the functions that copy template
 * fields into a new component. RegisterWindowFrameworkComponents makes the connections, and the
 * WindowMgr constructor calls it before any window is loaded. The readers pass a field's current
 * value as the fallback in most places, so the defaults written in the component classes stay the
 * single source for omitted fields.
 */
#include "game/windows/WindowComponents.h"

#include <optional>
#include <string>

#include "engine/res/ComponentRegistry.h"
#include "engine/res/TemplateFields.h"
#include "engine/ui/UiComponents.h"
#include "game/tables/GuideId.h"
#include "game/scene/EventPenetrateProxy.h"
#include "game/scene/FollowTarget.h"
#include "game/scene/KeyTapProxy.h"
#include "game/scene/LangProxy.h"
#include "game/scene/PositionProxy.h"
#include "game/scene/RotateSelfProxy.h"
#include "game/scene/ScaleProxy.h"
#include "game/scene/ToggleProxy.h"
#include "game/scene/UiFollowTarget.h"
#include "game/tables/EnumText.h"
#include "game/windows/UIRootTwoD.h"
#include "game/windows/WindowInfo.h"

namespace {

using engine::ComponentRegistry;
using engine::TemplateFields;

// Reads an enum written as text. A missing field silently gives the fallback, while a text that
// matches no name is logged first: "windowType": "Popup" logs that "Popup" is no WindowType, and
// the window stays Normal.
template <NamedEnum E>
E ReadEnum(const TemplateFields& fields, std::string_view key, E fallback) {
  if (!fields.Has(key)) return fallback;
  const std::string text = fields.GetString(key);
  if (std::optional<E> value = EnumFromText<E>(text)) return *value;
  fields.LogError(std::string(key) + ": \"" + text + "\" is no " + std::string(EnumTraits<E>::typeName));
  return fallback;
}

void ReadWindowInfo(WindowInfo& info, const TemplateFields& f) {
  info.windowType = ReadEnum(f, "windowType", info.windowType);
  info.animType = ReadEnum(f, "animType", info.animType);
  // Read independently of animType: a template that sets only animType to "Scale" still closes
  // with None.
  info.closeAnimType = ReadEnum(f, "closeAnimType", info.closeAnimType);
  info.animTime = f.GetFloat("animTime", info.animTime);
  info.closeOnEmpty = f.GetBool("closeOnEmpty", info.closeOnEmpty);
  info.mask = f.GetBool("mask", info.mask);
  info.defaultPos = f.GetVec3("defaultPos", info.defaultPos);
  info.openPos = f.GetVec3("openPos", info.openPos);
  info.group = f.GetInt("group", info.group);
}

void ReadScaleProxy(ScaleProxy& proxy, const TemplateFields& f) {
  proxy.maxScale = f.GetFloat("maxScale", proxy.maxScale);
  proxy.minScale = f.GetFloat("minScale", proxy.minScale);
  proxy.speed = f.GetFloat("speed", proxy.speed);
}

void ReadToggleProxy(ToggleProxy& proxy, const TemplateFields& f) {
  proxy.duration = f.GetFloat("duration", proxy.duration);
  proxy.leftPos = f.GetVec2("leftPos", proxy.leftPos);
  proxy.rightPos = f.GetVec2("rightPos", proxy.rightPos);
  proxy.onColor = f.GetColor("onColor", proxy.onColor);
  proxy.offColor = f.GetColor("offColor", proxy.offColor);
}

void ReadRotateSelfProxy(RotateSelfProxy& proxy, const TemplateFields& f) {
  // The key is capitalised like the member and read as an integer, unlike the float speed of
  // ScaleProxy.
  proxy.Speed = f.GetInt("Speed", proxy.Speed);
  proxy.Direct = f.GetVec3("Direct", proxy.Direct);
}

}  // namespace

// The strings below are what templates must write as a component's type, so changing one means
// changing the templates that use it.
void RegisterWindowFrameworkComponents() {
  // Every window template is made of interface components; a window loaded before anyone else
  // registered them would come out without its buttons and texts.
  engine::RegisterUiComponents();
  ComponentRegistry::Register<WindowInfo>("WindowInfo", ReadWindowInfo);
  // Registered without a reader: its canvases are filled by BindCanvases, not by template fields.
  ComponentRegistry::Register<UIRootTwoD>("UIRootTwoD");
  ComponentRegistry::Register<LangProxy>(
      "LangProxy", [](LangProxy& p, const TemplateFields& f) { p.key = f.GetString("key"); });
  ComponentRegistry::Register<ToggleProxy>("ToggleProxy", ReadToggleProxy);
  ComponentRegistry::Register<FollowTarget>("FollowTarget");
  // Id is written in templates as the enum's name, not its number; an unknown name is logged and
  // the default kept.
  ComponentRegistry::Register<UiFollowTarget>(
      "UiFollowTarget", [](UiFollowTarget& p, const TemplateFields& f) { p.Id = ReadEnum(f, "Id", p.Id); });
  // The template key is "target", although the member it fills is targetPath.
  ComponentRegistry::Register<EventPenetrateProxy>(
      "EventPenetrateProxy",
      [](EventPenetrateProxy& p, const TemplateFields& f) { p.targetPath = f.GetString("target"); });
  ComponentRegistry::Register<ScaleProxy>("ScaleProxy", ReadScaleProxy);
  ComponentRegistry::Register<RotateSelfProxy>("RotateSelfProxy", ReadRotateSelfProxy);
  ComponentRegistry::Register<PositionProxy>("PositionProxy");
  // The list goes through SetKeys rather than straight into a member, unlike the other readers
  // here.
  ComponentRegistry::Register<KeyTapProxy>(
      "KeyTapProxy", [](KeyTapProxy& p, const TemplateFields& f) { p.SetKeys(f.GetStringList("keys")); });
}
