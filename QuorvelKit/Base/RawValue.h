#pragma once
// Enumerations stored by a raw string (user defaults, JSON): `raw(value)`
// gives the stored text, `fromRaw<E>(text)` matches it exactly and
// case-sensitively (anything else gives no value), and `allCases<E>()` lists
// the cases in declaration order. Each enumeration's header specialises
// `allCases` and declares `raw`.
#include <optional>
#include <span>
#include <string_view>

namespace QuorvelKit {

template <class E> constexpr std::span<const E> allCases();

template <class E> constexpr std::optional<E> fromRaw(std::string_view text) {
    for (E value : allCases<E>())
        if (raw(value) == text) return value;
    return std::nullopt;
}

} // namespace QuorvelKit
