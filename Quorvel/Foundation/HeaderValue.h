#pragma once
// Keys and tokens on their way into a request header. A value from outside
// (the keyring, a server's reply) that holds a line break would end the
// header line and start one of its own: such a value is never sent, and
// the caller fails the request with a clear error instead.
#include <QByteArray>
#include <QString>

#include <optional>

namespace Quorvel {

struct HeaderValue {
    // `prefix` (our own text, such as "Bearer ") followed by `value` in
    // UTF-8; nothing when the value holds a control character (CR, LF, NUL,
    // tab, escape, DEL).
    static std::optional<QByteArray> from(const QString& value, const QByteArray& prefix = {});

    // The key or token a pasted text holds (KeyText::key): trimmed, and
    // nothing when empty or holding a control character inside. Every key
    // and token field saves through this.
    static std::optional<QString> key(const QString& text);
    // What a key field stores for `text`: the key above in UTF-8; empty for
    // a text of nothing but white space (a stored empty key reads as none);
    // nothing for a key holding a control character, which is never stored.
    static std::optional<QByteArray> stored(const QString& text);
};

} // namespace Quorvel
