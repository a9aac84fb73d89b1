#pragma once

// Lets templates name the input, sliding and screen-fitting components of the scene. Call before
// the first template that uses them loads.
void RegisterInputComponents();
