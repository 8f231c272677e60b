#pragma once
// Logic from QuorvelKit speaks UTF-8 string views; the widgets speak QString.
#include <QString>

#include <string_view>

namespace Quorvel {

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The tooltip for text that comes from outside (a file name, a to-do title,
// a shortcut's name, a service's error). Qt shows any tooltip that looks like
// markup as rich text, so a name such as "<h1>URGENT" would become a
// headline: the text is escaped and shown as written, its spaces and line
// breaks too. Empty stays empty (no tooltip).
inline QString plainTooltip(const QString& text) {
    if (text.isEmpty()) return {};
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace Quorvel
