#include "platform/system_text.h"

#include <cerrno>
#include <cstring>

namespace visor {

namespace {

struct Cause {
    int errnum;
    const char* spanish;
};

constexpr Cause CAUSES[] = {
    {EACCES, "Permiso denegado"},
    {EPERM, "Operación no permitida"},
    {ENOENT, "No existe el archivo o el directorio"},
    {ENODEV, "No existe el dispositivo"},
    {ENXIO, "No existe el dispositivo o la dirección"},
    {EBUSY, "Dispositivo o recurso ocupado"},
    {ENOTTY, "No es una terminal (operación inapropiada para el dispositivo)"},
    {EISDIR, "Es un directorio"},
    {ENOTDIR, "No es un directorio"},
    {ENOSPC, "No queda espacio en el dispositivo"},
    {EROFS, "Sistema de archivos de solo lectura"},
    {EFBIG, "Archivo demasiado grande"},
    {ELOOP, "Demasiados niveles de enlaces simbólicos"},
    {EMLINK, "Demasiados enlaces"},
    {EIO, "Error de entrada/salida"},
    {EEXIST, "El archivo ya existe"},
    {ENOSYS, "No disponible en este sistema"},
    {EINVAL, "Argumento inválido"},
    {ENAMETOOLONG, "Nombre de archivo demasiado largo"},
    {EMFILE, "Demasiados archivos abiertos"},
    {ENFILE, "Demasiados archivos abiertos en el sistema"},
    {ETXTBSY, "Archivo de texto ocupado"},
    {EAGAIN, "Recurso no disponible temporalmente"},
    {EINTR, "Llamada al sistema interrumpida"},
    {EXDEV, "Enlace entre dispositivos no válido"},
    {ENOTEMPTY, "El directorio no está vacío"},
    {EBADF, "Descriptor de archivo incorrecto"},
    {ENOMEM, "No hay memoria suficiente"},
#ifdef EDQUOT
    {EDQUOT, "Cuota de disco excedida"},
#endif
    // What a network connection meets (a broker that does not answer, a network that is down).
    {EPIPE, "Conexión cerrada por el otro extremo"},
#ifdef ECONNREFUSED
    {ECONNREFUSED, "Conexión rechazada"},
    {ECONNRESET, "Conexión reiniciada por el otro extremo"},
    {ECONNABORTED, "Conexión interrumpida"},
    {ETIMEDOUT, "Se agotó el tiempo de espera de la conexión"},
    {EHOSTUNREACH, "No hay ruta hasta el equipo"},
    {ENETUNREACH, "La red no está accesible"},
    {ENETDOWN, "La red no funciona"},
    {ENOTCONN, "El otro extremo no está conectado"},
    {EADDRINUSE, "La dirección ya está en uso"},
    {EADDRNOTAVAIL, "No se puede usar la dirección pedida"},
    {EAFNOSUPPORT, "Familia de direcciones no admitida"},
#endif
#ifdef EHOSTDOWN
    {EHOSTDOWN, "El equipo no está en funcionamiento"},
#endif
};

}  // namespace

std::string SystemErrorText(int errnum) {
    for (const Cause& c : CAUSES)
        if (c.errnum == errnum) return c.spanish;
    // The number is shown beside it: a rare cause still reads in the program's language.
    return "Error del sistema";
}

std::string SpanishSystemText(const std::string& text) {
    for (const Cause& c : CAUSES)
        if (text == std::strerror(c.errnum)) return c.spanish;
    return text;
}

}  // namespace visor
