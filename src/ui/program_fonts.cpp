#include "ui/program_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include "ui/geometry.h"

namespace visor {

bool RegisterProgramFonts() {
    // Compiled in by qt_add_resources in src/CMakeLists.txt.
    static const char* const FILES[] = {":/visor/fonts/LiberationSans-Regular.ttf",
                                        ":/visor/fonts/LiberationMono-Regular.ttf"};
    bool all = true;
    for (const char* file : FILES) {
        if (QFontDatabase::addApplicationFont(QLatin1String(file)) < 0) {
            qWarning("Visor: cannot load the font %s; captions may not fit", file);
            all = false;
        }
    }
    // Message boxes, input boxes and file dialogs in the windows' own face, not the machine's.
    if (all) QGuiApplication::setFont(SansFont());
    return all;
}

}  // namespace visor
