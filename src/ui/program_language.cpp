#include "ui/program_language.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

namespace visor {

bool InstallSpanishTranslations(QCoreApplication& app) {
    bool any = false;
    for (const char* catalogue : {"qtbase_es", "qtserialport_es"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QStringLiteral(":/visor/translations/%1.qm").arg(QLatin1String(catalogue)))) {
            app.installTranslator(translator);
            any = true;
        } else {
            delete translator;
        }
    }
    return any;
}

}  // namespace visor
