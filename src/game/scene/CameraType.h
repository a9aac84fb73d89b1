#pragma once

// Which camera a sliding scene object stands for: the main gym view keeps its lower bound at 0
// until told otherwise; the garage view applies its own at once.
enum class CameraType { MainCamera = 0, GarageCamera = 1 };

// How a sliding object was meant to move; both modes move the object the same way.
enum class MoveMode { cam = 0, obj = 1 };
