// The font faces Visor carries with it (compiled in from src/ui/fonts), so that its windows look
// the same, and keep every caption whole, whatever fonts the machine has.
#pragma once

namespace visor {

// Family names of the carried faces; the windows ask for them by these exact names.
inline constexpr char SANS_FAMILY[] = "Liberation Sans";  // for "MS Sans Serif" and "Arial"
inline constexpr char MONO_FAMILY[] = "Liberation Mono";  // for "Courier New"

// Makes the carried faces known to Qt. Call it once, after the QApplication is made and before
// any window is built. Returns false, after a warning, when a face could not be loaded.
bool RegisterProgramFonts();

}  // namespace visor
