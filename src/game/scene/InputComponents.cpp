/*
 * Registers the scene's input, sliding and fitting components under the names templates use,
 * pairing three of them with a reader that copies template fields into the component. Each reader
 * offers a number's or flag's present value as the fallback, so a field left out of a template
 * keeps the default set in the class.
 */
#include "game/scene/InputComponents.h"

#include "engine/res/ComponentRegistry.h"
#include "engine/res/TemplateFields.h"
#include "game/scene/Camera3DScale.h"
#include "game/scene/CameraFitProxy.h"
#include "game/scene/EventTriggerMgr.h"
#include "game/scene/EventUtil.h"
#include "game/scene/GarageLerpMove.h"
#include "game/scene/IpadFit.h"
#include "game/scene/LerpMove.h"

namespace {

using engine::TemplateFields;

void ReadLerpMove(LerpMove& m, const TemplateFields& f) {
  m.MinX = f.GetFloat("MinX", m.MinX);
  m.MaxX = f.GetFloat("MaxX", m.MaxX);
  m.MinZ = f.GetFloat("MinZ", m.MinZ);
  m.MaxZ = f.GetFloat("MaxZ", m.MaxZ);
  // The comparison is exact: a missing, misspelt or differently cased name selects MainCamera
  // without an error.
  m.CameraType = f.GetString("CameraType", "MainCamera") == "GarageCamera" ? CameraType::GarageCamera
                                                                           : CameraType::MainCamera;
  m.decelerationRate = f.GetFloat("decelerationRate", m.decelerationRate);
  m.canMove = f.GetBool("canMove", m.canMove);
}

// Covers the bounds and the slowdown; the remaining members are left at their class defaults.
void ReadGarageLerpMove(GarageLerpMove& m, const TemplateFields& f) {
  m.minZ = f.GetFloat("minZ", m.minZ);
  m.maxZ = f.GetFloat("maxZ", m.maxZ);
  m.decelerationRate = f.GetFloat("decelerationRate", m.decelerationRate);
}

void ReadCamera3DScale(Camera3DScale& s, const TemplateFields& f) {
  s.designWidth = f.GetFloat("designWidth", s.designWidth);
  s.designHeight = f.GetFloat("designHeight", s.designHeight);
  s.initFieldOfView = f.GetFloat("initFieldOfView", s.initFieldOfView);
  s.initOrthographicSize = f.GetFloat("initOrthographicSize", s.initOrthographicSize);
  s.heightFactor = f.GetFloat("heightFactor", s.heightFactor);
  s.isOrthographic = f.GetBool("isOrthographic", s.isOrthographic);
}

}  // namespace

// The strings are lookup keys and must match the templates' spelling. The four types registered
// without a reader take no fields from a template here.
void RegisterInputComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<EventTriggerMgr>("EventTriggerMgr");
  ComponentRegistry::Register<LerpMove>("LerpMove", ReadLerpMove);
  ComponentRegistry::Register<GarageLerpMove>("GarageLerpMove", ReadGarageLerpMove);
  ComponentRegistry::Register<Camera3DScale>("Camera3DScale", ReadCamera3DScale);
  ComponentRegistry::Register<IpadFit>("IpadFit");
  ComponentRegistry::Register<CameraFitProxy>("CameraFitProxy");
  ComponentRegistry::Register<EventUtil>("EventUtil");
}
