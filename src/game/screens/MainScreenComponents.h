#pragma once

// Lets templates name the header, the main window and the rows of its lists: DataWindow,
// MainWindow, ExerciseDataCompleteItem, ExerciseDataNotCompleteItem, RequireItem,
// GroupUpgradeDataItem, PersonItem, UnlockPersonPanel, and the effect components they show.
// Registering again is harmless.
void RegisterMainScreenComponents();
