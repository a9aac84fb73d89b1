#pragma once

// Which camera a sliding scene object stands for: the main gym view keeps its lower bound at 0
// until told otherwise; the garage view applies its own at once.
enum class CameraType { MainCamera = 0, GarageCamera = 1 };

// Whether a sliding object stands for the camera or for a thing in the scene; both modes move the
// object itself.
enum class MoveMode { cam = 0, obj = 1 };
