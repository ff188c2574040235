#include "publish/shared_names.h"

#include <string_view>

#include "shared/cp1252_text.h"

namespace visor {

namespace {
std::string_view Trimmed(const std::string& name) {
    const std::size_t end = name.find_last_not_of(' ');
    return end == std::string::npos ? std::string_view() : std::string_view(name).substr(0, end + 1);
}
}  // namespace

std::vector<int> OtherAddressesNamedAs(const EquNames& names, int address) {
    std::vector<int> others;
    if (address < 0 || address >= PUBLISHED_NAME_ADDRESSES) return others;
    const std::string_view name = Trimmed(names[address]);
    if (name.empty()) return others;
    for (int a = 0; a < PUBLISHED_NAME_ADDRESSES; ++a)
        if (a != address && Trimmed(names[a]) == name) others.push_back(a);
    return others;
}

std::vector<SharedName> SharedNames(const EquNames& names) {
    std::vector<SharedName> shared;
    std::vector<bool> taken(PUBLISHED_NAME_ADDRESSES, false);
    for (int a = 0; a < PUBLISHED_NAME_ADDRESSES; ++a) {
        if (taken[a]) continue;
        const std::vector<int> others = OtherAddressesNamedAs(names, a);
        if (others.empty()) continue;
        SharedName s{Cp1252ToUtf8(std::string(Trimmed(names[a]))), {a}};
        for (const int b : others) {
            s.addresses.push_back(b);
            taken[b] = true;
        }
        shared.push_back(std::move(s));
    }
    return shared;
}

std::string SharedNameText(const SharedName& shared) {
    std::string text = "el nombre " + shared.name + " está en las direcciones ";
    for (std::size_t i = 0; i < shared.addresses.size(); ++i) {
        if (i > 0) text += i + 1 == shared.addresses.size() ? " y " : ", ";
        text += std::to_string(shared.addresses[i]);
    }
    return text;
}

std::string SharedNamesProblem(const EquNames& names) {
    const std::vector<SharedName> shared = SharedNames(names);
    if (shared.empty()) return {};
    constexpr std::size_t SHOWN = 3;
    std::string text;
    for (std::size_t i = 0; i < shared.size() && i < SHOWN; ++i)
        text += (i ? "; " : "") + SharedNameText(shared[i]);
    if (shared.size() > SHOWN)
        text += "; y " + std::to_string(shared.size() - SHOWN) + " nombres repetidos más";
    return text +
           ". Un nombre se publica en su propio tema del broker y debe ser de una sola dirección: dé a cada "
           "dirección su propio nombre";
}

}  // namespace visor
