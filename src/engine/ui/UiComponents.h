#pragma once

namespace engine {

class Sprite;
class TemplateFields;

// Registers every interface component with the template registry under its class name, with a
// reader of its fields (named as the fields are). References to other objects of the same
// template are paths below the component's object ("Viewport/Content"); sprites are resource
// paths ("Atlas/Common/btn_02", or "Common/btn_02" inside the atlas folder). Call once at start-up.
void RegisterUiComponents();

// Reads a sprite field; none (logged against the template) when the sprite does not exist.
const Sprite* ReadSpriteField(const TemplateFields& fields, const char* key);

}  // namespace engine
