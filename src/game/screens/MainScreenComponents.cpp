#include "game/screens/MainScreenComponents.h"

#include "engine/res/ComponentRegistry.h"
#include "game/screens/DataWindow.h"
#include "game/screens/EffectWindow.h"
#include "game/screens/ExerciseDataCompleteItem.h"
#include "game/screens/ExerciseDataNotCompleteItem.h"
#include "game/screens/GroupUpgradeDataItem.h"
#include "game/screens/GuideWindow.h"
#include "game/screens/MainWindow.h"
#include "game/screens/PersonItem.h"
#include "game/screens/RequireItem.h"
#include "game/screens/UnlockPersonPanel.h"

void RegisterMainScreenComponents() {
  using engine::ComponentRegistry;
  // The header's gold counter and the tap popup are effect components.
  EffectWindow::RegisterComponents();
  DataWindow::RegisterWindowType();
  MainWindow::RegisterWindowType();
  // The main window starts its tutorial steps on the guide window, opened right after it.
  GuideWindow::RegisterWindowType();
  ComponentRegistry::Register<ExerciseDataCompleteItem>("ExerciseDataCompleteItem");
  ComponentRegistry::Register<ExerciseDataNotCompleteItem>("ExerciseDataNotCompleteItem");
  ComponentRegistry::Register<RequireItem>("RequireItem");
  ComponentRegistry::Register<GroupUpgradeDataItem>("GroupUpgradeDataItem");
  ComponentRegistry::Register<PersonItem>("PersonItem");
  ComponentRegistry::Register<UnlockPersonPanel>("UnlockPersonPanel");
}
