// The failures of the EQU operations, with the numbers and texts their message boxes show
// ("Error Nº" + number + ". " + description). The numbers are those the program has always shown
// for these failures.
#pragma once

#include <string>

namespace visor {

enum class EquError {
    CannotOpen,    // the program or EQU file cannot be opened or read
    ShortEquFile,  // the EQU file ended before its 577th name
    AddressRange,  // an EQU line's value is outside 0..580
    ShortEquLine,  // an EQU line has fewer than three characters after its name
    CannotWrite,   // the EQU file could not be written
};

struct EquErrorText {
    EquError error;
    int number;
    const char* description;
};

inline constexpr EquErrorText EQU_ERROR_TEXTS[] = {
    {EquError::CannotOpen, 53, "No se puede abrir el archivo"},
    {EquError::ShortEquFile, 62, "El archivo de EQUs termina antes de los 577 nombres"},
    {EquError::AddressRange, 9, "Dirección fuera del rango 0 a 580"},
    {EquError::ShortEquLine, 5, "Línea EQU incompleta: faltan caracteres después del nombre"},
    {EquError::CannotWrite, 75, "No se pudo escribir el archivo"},
};

// "Error Nº" + number + ". " + description + detail (the line or file concerned, may be empty).
std::string EquErrorMessage(EquError error, const std::string& detail);

}  // namespace visor
