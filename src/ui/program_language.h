// The program speaks Spanish: Qt's own Spanish translations of its standard texts ("Aceptar",
// "Cancelar", the file dialog) are compiled into the program and installed at start.
#pragma once

class QCoreApplication;

namespace visor {

// Installs the carried translations on `app`; false when this build carries none.
bool InstallSpanishTranslations(QCoreApplication& app);

}  // namespace visor
