#pragma once
// Logic from QuorvelKit speaks UTF-8 string views; the widgets speak QString.
#include <QString>

#include <string_view>

namespace Quorvel {

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace Quorvel
