#pragma once
// The revenue service's HTTP: one network manager for the process, a
// request with a time-out, a body cap and a cancel flag, awaited as a
// coroutine on the main thread. Hosts are settings with the public host as
// default, so tests point them at a local server.
#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

class QNetworkAccessManager;

namespace Quorvel {

class UserDefaults;

// A request that never got an HTTP answer: no network, a time-out, a
// dropped connection, a body over the cap.
class TransportError : public std::exception {
public:
    explicit TransportError(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}
    const QString& description() const { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString text_;
    std::string utf8_;
};

// The work was called off (a newer refresh, a disconnect, the app ending).
class CancelledError : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled"; }
};

// Shared between whoever may call work off and the work itself.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;
inline CancelFlag makeCancelFlag() {
    return std::make_shared<std::atomic<bool>>(false);
}
inline void throwIfCancelled(const CancelFlag& flag) {
    if (flag && flag->load()) throw CancelledError();
}

struct HttpResult {
    int status = 0; // 0: not an HTTP reply
    QByteArray body;
};

namespace RevenueHttp {

// Replies larger than this are refused: no list page or token reply comes
// near it.
inline constexpr qint64 kMaxBody = 32 * 1024 * 1024;

QNetworkAccessManager& manager();

// Sends and waits; throws TransportError or CancelledError. `timeoutMs` is
// the longest silence allowed.
QCoro::Task<HttpResult> send(QNetworkRequest request, QByteArray verb, QByteArray body, int timeoutMs,
                             CancelFlag cancel = {});

// Tests shorten every time-out to this many milliseconds (0: off).
void setTimeoutOverride(int ms);

// The base address stored under `key`, when it is an https address or an
// http address on this computer (a key never travels in clear); the
// default otherwise. Without a trailing slash.
QUrl host(UserDefaults& defaults, const QString& key, const char* fallback);

// `base` + `path` (already encoded) + "?" + the items, each key and value
// percent-encoded so that no outside value can change the address's shape.
QUrl address(const QUrl& base, const QByteArray& encodedPath,
             const std::vector<std::pair<QByteArray, QByteArray>>& query = {});
// One path segment from an outside id: every byte but letters, digits and
// "-._~" encoded; empty for an id that cannot be one segment ("", ".", "..").
QByteArray segment(const QString& id);

// A reply body as the parsers read it (no copy; lives as long as `body`).
inline std::string_view bodyText(const QByteArray& body) {
    return std::string_view(body.constData(), std::size_t(body.size()));
}

} // namespace RevenueHttp

} // namespace Quorvel
