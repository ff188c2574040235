// The Qt application the end-to-end tests run in, created on first use: QSerialPort, timers and
// windows need one. Offscreen unless the environment names a platform.
#pragma once

#include <QApplication>

namespace visor::test {

inline void EnsureQtApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "visor_e2e_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: it must outlive every test's Qt objects, whatever order statics end in.
    new QApplication(argc, argv);
}

}  // namespace visor::test
