/*
 * Converts text to UTF-8 and lets KeyText judge the bytes, with nullopt as the refusal.
 */
#include "Quorvel/Foundation/HeaderValue.h"

#include "QuorvelKit/Base/KeyText.h"

namespace Quorvel {

std::optional<QByteArray> HeaderValue::from(const QString& value, const QByteArray& prefix) {
    const QByteArray bytes = value.toUtf8();
    // The explicit length keeps an embedded NUL in the checked view; `prefix` itself goes
    // unchecked.
    if (!QuorvelKit::KeyText::fitsHeader(std::string_view(bytes.constData(), size_t(bytes.size()))))
        return std::nullopt;
    return prefix + bytes;
}

std::optional<QString> HeaderValue::key(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const auto key = QuorvelKit::KeyText::key(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!key) return std::nullopt;
    return QString::fromStdString(*key);
}

std::optional<QByteArray> HeaderValue::stored(const QString& text) {
    // Tested before key(), which also gives nothing for blank text: a cleared field would
    // otherwise look like a refused key.
    if (text.trimmed().isEmpty()) return QByteArray();
    const std::optional<QString> checked = key(text);
    if (!checked) return std::nullopt;
    return checked->toUtf8();
}

} // namespace Quorvel
