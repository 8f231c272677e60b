#pragma once
#include <cstdint>
#include <string_view>

namespace QuorvelKit {

// 64-bit FNV-1a over the UTF-8 bytes: the same value on every launch and
// every machine, for colours and choices that must stay tied to a name.
// Composed and decomposed forms of one text hash differently.
std::uint64_t stableHash(std::string_view utf8);

} // namespace QuorvelKit
