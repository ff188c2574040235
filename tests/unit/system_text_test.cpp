// The system's failure texts in Spanish: the causes of files and of network connections, and an
// English text of a library taken back to its cause.
#include "platform/system_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace visor::test {
namespace {

TEST(SystemText, CommonCausesReadInSpanish) {
    struct Case {
        int errnum;
        const char* spanish;
    };
    const Case cases[] = {
        {EACCES, "Permiso denegado"},
        {ENOSPC, "No queda espacio en el dispositivo"},
        {ECONNREFUSED, "Conexión rechazada"},
        {ETIMEDOUT, "Se agotó el tiempo de espera de la conexión"},
        {EHOSTUNREACH, "No hay ruta hasta el equipo"},
        {ENETUNREACH, "La red no está accesible"},
        {ECONNRESET, "Conexión reiniciada por el otro extremo"},
        {EPIPE, "Conexión cerrada por el otro extremo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errnum);
        EXPECT_EQ(SystemErrorText(c.errnum), c.spanish);
#if !defined(_WIN32)
        // The same cause, as the C library's own English text reached the program (Windows' C
        // library has texts of its own, and no socket causes: those come as Winsock's).
        EXPECT_EQ(SpanishSystemText(std::strerror(c.errnum)), c.spanish);
#endif
    }
    EXPECT_EQ(SystemErrorText(-1), "Error del sistema");
    EXPECT_EQ(SpanishSystemText("Something else"), "Something else");
}

}  // namespace
}  // namespace visor::test
