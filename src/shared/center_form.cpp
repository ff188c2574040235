#include "shared/center_form.h"

namespace visor {

void CenterForm(Rect& window, Desktop& desktop) {
    desktop.setBusyCursor(true);
    const ScreenSize screen = desktop.screenSize();
    window.top = static_cast<int>(0.85 * screen.height / 2 - window.height / 2.0);
    window.left = static_cast<int>(screen.width / 2.0 - window.width / 2.0);
    desktop.setBusyCursor(false);
}

}  // namespace visor
