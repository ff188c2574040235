/*
 * Looks up the fixed RGB value behind a control's colour number.
 */
#include "forms/controls.h"

namespace visor {

unsigned PaletteRgb(int n) {
    static constexpr unsigned palette[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                             0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                             0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    // Numbers outside 0..15, such as COLOUR_BACKGROUND (-1), get entry 7's light grey, never an
    // out-of-bounds read.
    return n >= 0 && n < 16 ? palette[n] : 0xC0C0C0;
}

}  // namespace visor
