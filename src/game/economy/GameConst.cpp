/*
 * Converts the two price colours from hex text once, during static initialisation.
 */
#include "game/economy/GameConst.h"

#include "game/economy/ToolMgr.h"

const engine::Color GameConst::LightTextColor = ToolMgr::HtmlToColor("008516");
const engine::Color GameConst::GrayTextColor = ToolMgr::HtmlToColor("464646");
