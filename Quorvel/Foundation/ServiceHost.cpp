/*
 * Sorts a URL by its scheme and host alone, then turns an allowed one into the URL to connect to.
 * resolve() and resolved() act on what classify() returns, and only the localhost name costs a
 * lookup, which resolveLocalhost() makes. mayFollow() puts redirects through the same
 * classification. No state is kept between calls.
 */
#include "Quorvel/Foundation/ServiceHost.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace Quorvel::ServiceHost {

bool isLoopbackAddress(const QString& host) {
    QHostAddress address;
    // setAddress() parses numeric addresses and looks nothing up, so a name such as localhost
    // gives false here.
    if (host.isEmpty() || !address.setAddress(host)) return false;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        bool mapped = false;
        const quint32 v4 = address.toIPv4Address(&mapped);
        if (mapped) return (v4 >> 24) == 127;
    }
    return address.isLoopback();
}

Reach classify(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return Reach::refused;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return Reach::https;
    if (scheme != QLatin1String("http")) return Reach::refused;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost") || host == QLatin1String("localhost."))
        return Reach::localhostName;
    return isLoopbackAddress(host) ? Reach::loopback : Reach::refused;
}

namespace {
int portOf(const QUrl& url) {
    // Filling in the default port lets mayFollow() treat an https URL without a port as equal to
    // one that states 443.
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}
} // namespace

bool mayFollow(const QUrl& from, const QUrl& to, bool carriesKey) {
    const Reach reach = classify(to);
    if (reach != Reach::https && reach != Reach::loopback) return false;
    if (classify(from) == Reach::https && reach != Reach::https) return false;
    if (!carriesKey) return true;
    return from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0 &&
           from.host().compare(to.host(), Qt::CaseInsensitive) == 0 && portOf(from) == portOf(to);
}

void resolve(const QUrl& url, QObject* context, std::function<void(std::optional<QUrl>)> done) {
    switch (classify(url)) {
    case Reach::https:
    case Reach::loopback:
        // `done` runs before resolve() returns here, so a caller must have its own state ready
        // before the call.
        done(url);
        return;
    case Reach::refused:
        done(std::nullopt);
        return;
    case Reach::localhostName:
        break;
    }
    resolveLocalhost(url, context, std::move(done));
}

void resolveLocalhost(const QUrl& url, QObject* context, std::function<void(std::optional<QUrl>)> done) {
    const QString host = url.host().toLower();
    if (host != QLatin1String("localhost") && host != QLatin1String("localhost.")) {
        done(url);
        return;
    }
    QHostInfo::lookupHost(QStringLiteral("localhost"), context, [url, done](const QHostInfo& info) {
        const auto addresses = info.addresses();
        if (info.error() != QHostInfo::NoError || addresses.isEmpty()) return done(std::nullopt);
        std::optional<QHostAddress> chosen;
        for (const QHostAddress& ip : addresses) {
            // One address outside loopback refuses the whole name, even when a good one was
            // already chosen.
            if (!isLoopbackAddress(ip.toString())) return done(std::nullopt);
            // IPv4 first: local servers listen there most often.
            if (!chosen || (ip.protocol() == QAbstractSocket::IPv4Protocol &&
                            chosen->protocol() != QAbstractSocket::IPv4Protocol))
                chosen = ip;
        }
        QUrl target = url;
        target.setHost(chosen->toString());
        done(target);
    });
}

QCoro::Task<std::optional<QUrl>> resolved(QUrl url) {
    const Reach reach = classify(url);
    if (reach == Reach::https || reach == Reach::loopback) co_return url;
    if (reach == Reach::refused) co_return std::nullopt;
    // std::function needs a callable it can copy and QPromise can only be moved, so the callback
    // shares ownership of it through a pointer.
    auto promise = std::make_shared<QPromise<std::optional<QUrl>>>();
    QFuture<std::optional<QUrl>> future = promise->future();
    promise->start();
    resolve(url, QCoreApplication::instance(), [promise](std::optional<QUrl> target) {
        promise->addResult(std::move(target));
        promise->finish();
    });
    co_return co_await future;
}

QString refusal() {
    return QStringLiteral("This address isn't allowed: use https, or http only to this computer.");
}

} // namespace Quorvel::ServiceHost
