// The EQU names as the publishing takes them: one topic per name, so a name must be that of one
// address. The table itself (files/equ_symbols.h) allows any name at any address, and the panels
// show it as it is; only the publishing refuses a name that two addresses share, since a value
// on its topic could not say which address it is of. The program without windows refuses such a
// table at start; the program with windows publishes no value under a shared name while it is
// shared (publish/publisher.h). Names are compared as published: trailing blanks cut.
#pragma once

#include <string>
#include <vector>

#include "shared/equ_names.h"

namespace visor {

// The addresses whose names are published: those a panel shows (byte addresses, below the word
// region).
constexpr int PUBLISHED_NAME_ADDRESSES = 576;

struct SharedName {
    std::string name;            // UTF-8, trailing blanks cut
    std::vector<int> addresses;  // two or more, in order
    bool operator==(const SharedName&) const = default;
};

// Every name that two or more of the addresses 0..575 share, in the order of its first address.
std::vector<SharedName> SharedNames(const EquNames& names);
// The other addresses (0..575) that have the name of `address`; none when its name is blank.
std::vector<int> OtherAddressesNamedAs(const EquNames& names, int address);
// "el nombre MODO está en las direcciones 5 y 37" (", " between more, "y" before the last).
std::string SharedNameText(const SharedName& shared);
// Why a table cannot be published, in Spanish: its shared names (the first three, and how many
// more); "" when every name is of one address.
std::string SharedNamesProblem(const EquNames& names);

}  // namespace visor
