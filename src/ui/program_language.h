// The program speaks Spanish: Qt's own Spanish translations of its standard texts ("Aceptar",
// "Cancelar", the file dialog) are compiled into the program and installed at start.
#pragma once

class QCoreApplication;

namespace visor {

// Installs the carried translations on `app`, with the few texts Qt's Spanish catalogue lacks,
// and makes Spanish the default locale; false when this build carries no catalogue.
bool InstallSpanishTranslations(QCoreApplication& app);

// Before the application object is made: the dates Qt's dialogs show follow the system's locale,
// which the program sets to Spanish for them whatever the machine's (LC_TIME only, so the numbers
// the program reads and writes keep their form); and the characters are UTF-8 (C.UTF-8 where the
// machine's locale is not), so that the windows' titles reach X as the same text in both of its
// properties.
void UseProgramLocaleFromStart();

// True when the locale's name says its characters are UTF-8 ("C.UTF-8", "es_ES.utf8").
bool NamesUtf8(const char* locale);

}  // namespace visor
