#pragma once
// The one rule for every service address the user can set (weather,
// stocks, lyrics, revenue providers, the voice): https to any host, or
// plain http only to this computer. A request over http to any other host
// would carry keys, contact addresses and personal text in clear.
//
// "This computer" is a numeric loopback address (127.0.0.0/8, ::1, or ::1's
// IPv4-mapped form) or the name localhost. The name is resolved before use
// and allowed only when every address it gives is loopback; the request
// then goes to that address by number, so a second lookup cannot lead
// elsewhere.
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace Quorvel::ServiceHost {

enum class Reach {
    https,         // any host, over TLS
    loopback,      // http to a numeric loopback address
    localhostName, // http to the name localhost: resolve() first
    refused,       // anything else: another scheme, http elsewhere, no host, a user name in the address
};

// What the rule says of `url`, without any lookup.
[[nodiscard]] Reach classify(const QUrl& url);

// Whether a numeric address (as QUrl::host() gives it) is loopback.
[[nodiscard]] bool isLoopbackAddress(const QString& host);

// Hands `done` the URL to connect to: `url` itself at once when it is https
// or numeric loopback; for localhost, after the name is resolved, the URL
// with the loopback address in its place; none when the rule refuses it
// (then also at once). `done` never runs after `context` is gone.
void resolve(const QUrl& url, QObject* context, std::function<void(std::optional<QUrl>)> done);

// Resolves the name localhost in `url` whatever its scheme (the Ask server
// may only ever be this computer, over https too): `done` gets the URL
// with a loopback address in its place, or none when the name fails or
// leads anywhere else. Any other host is handed on as it is.
void resolveLocalhost(const QUrl& url, QObject* context, std::function<void(std::optional<QUrl>)> done);

// The same, for a coroutine.
QCoro::Task<std::optional<QUrl>> resolved(QUrl url);

// Whether a request to `from` may follow its server's redirect to `to`.
// The new address must pass the rule by itself and by number (the name
// localhost is not looked up again halfway through a request), and a
// request never steps down from https to http. A request that carries a
// key (a header or an address that holds one) follows only to the same
// scheme, host and port: every hop carries the key again.
[[nodiscard]] bool mayFollow(const QUrl& from, const QUrl& to, bool carriesKey);

// The sentence for a refused address.
QString refusal();

} // namespace Quorvel::ServiceHost
