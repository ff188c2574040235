#include "ui/program_language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <QtGlobal>
#include <cctype>
#include <clocale>
#include <string>

namespace visor {

namespace {

// Texts of Qt 6 that its Spanish catalogue does not have yet (it still names them after Qt 5's
// classes), so the file dialog would show "Folder" beside "Nombre" and "Tamaño".
class MissingSpanishTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        struct Text {
            const char* context;
            const char* english;
            const char* spanish;
        };
        static const Text TEXTS[] = {
            {"QAbstractFileIconProvider", "Folder", "Carpeta"},
            {"QAbstractFileIconProvider", "File Folder", "Carpeta de archivos"},
            {"QAbstractFileIconProvider", "Drive", "Unidad"},
            {"QAbstractFileIconProvider", "Shortcut", "Acceso directo"},
            {"QAbstractFileIconProvider", "Alias", "Alias"},
            {"QAbstractFileIconProvider", "Unknown", "Desconocido"},
        };
        for (const Text& t : TEXTS)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(sourceText, t.english) == 0)
                return QString::fromUtf8(t.spanish);
        return {};
    }
};

}  // namespace

bool NamesUtf8(const char* locale) {
    if (!locale) return false;
    std::string name(locale);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

void UseProgramLocaleFromStart() {
    // The machine's locale first. Where the Spanish one is not installed, the toolkit's own
    // setlocale over all the variables fails and leaves this one in force.
    std::setlocale(LC_ALL, "");
    // Characters in UTF-8, as the toolkit hands them to X: in the plain "C" locale X takes the
    // bytes of a title for Latin-1 ("GrÃ¡fico").
    if (!NamesUtf8(std::setlocale(LC_CTYPE, nullptr)) && std::setlocale(LC_CTYPE, "C.UTF-8"))
        qputenv("LC_CTYPE", "C.UTF-8");
    qputenv("LC_TIME", "es_ES.UTF-8");
}

bool InstallSpanishTranslations(QCoreApplication& app) {
    // Dates, sizes and the file types' descriptions in Spanish too, whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    app.installTranslator(new MissingSpanishTexts(&app));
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
