#pragma once

// Lets templates name the interface components, the window framework's components and the small
// scene behaviours:
// WindowInfo, UIRootTwoD, LangProxy, ToggleProxy, FollowTarget, UiFollowTarget,
// EventPenetrateProxy, ScaleProxy, RotateSelfProxy, PositionProxy, KeyTapProxy. Registering again is
// harmless.
void RegisterWindowFrameworkComponents();
