#pragma once

#include "forms/controls.h"
#include "platform/desktop.h"

namespace visor {

// Places a window centred horizontally with its top at 0.85 x screen height / 2 - height / 2.
// The result is not clamped: a window larger than the screen gets a negative edge.
void CenterForm(Rect& window, Desktop& desktop);

}  // namespace visor
