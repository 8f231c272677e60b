/*
 * Builds request addresses and sends requests as a coroutine that either returns an HTTP status
 * with its body or throws. A caller takes a base from host(), extends it with segment() and
 * address(), and passes the request to send(). HTTP error statuses come back as ordinary results,
 * so judging them is left to the caller; exceptions mean that no usable answer arrived or that the
 * work was called off.
 */
#include "Quorvel/Tools/Revenue/RevenueHttp.h"

#include "Quorvel/Foundation/ServiceHost.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Foundation/WebGet.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

namespace Quorvel {

namespace RevenueHttp {

namespace {
// Read once for each request, so a new value does not alter a request already under way.
std::atomic<int> timeoutOverride{0};
}

QNetworkAccessManager& manager() {
    return WebGet::network();
}

void setTimeoutOverride(int ms) {
    timeoutOverride = ms;
}

QCoro::Task<HttpResult> send(QNetworkRequest request, QByteArray verb, QByteArray body, int timeoutMs,
                             CancelFlag cancel) {
    throwIfCancelled(cancel);
    // The name localhost is resolved here, and refused unless it leads to
    // this computer; the request then goes to the address by number.
    const std::optional<QUrl> target = co_await ServiceHost::resolved(request.url());
    if (!target) throw TransportError(ServiceHost::refusal());
    request.setUrl(*target);
    // The flag may have been set during the wait above; checking again keeps a cancelled request
    // from being sent.
    throwIfCancelled(cancel);
    const int override = timeoutOverride.load();
    request.setTransferTimeout(override > 0 ? override : timeoutMs);
    WebGet::checkRedirects(request);
    // The pointer turns null if the reply is destroyed while the coroutine is suspended, which the
    // check after the wait relies on.
    QPointer<QNetworkReply> reply = manager().sendCustomRequest(request, verb, body);
    // Every request here carries a key or a token: it follows a redirect
    // only back to the same host.
    WebGet::watchRedirects(reply, true);
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, &tooLarge](qint64 received, qint64) {
                         // The count grows as data arrives, so an oversized body is stopped on the
                         // way and not after it has been held in full. The limit is 33,554,432
                         // bytes; exactly that many still pass.
                         if (received > kMaxBody && reply) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    co_await reply.data();
    if (!reply) throw TransportError(QStringLiteral("The request was interrupted."));
    // Every exit below releases the reply through deleteLater(), since this code may be running
    // inside one of the reply's own signals, where deleting it directly is not allowed.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply.data(), [](QNetworkReply* r) { r->deleteLater(); });
    throwIfCancelled(cancel);
    // This has to come before the error checks: abort() leaves OperationCanceledError, which would
    // otherwise be reported as a time-out.
    if (tooLarge) throw TransportError(QStringLiteral("The answer was too large."));
    if (const int refused = WebGet::refusedRedirect(reply)) co_return HttpResult{refused, {}};
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // An HTTP error status still carries its body; anything without a
    // status never reached the server's answer.
    if (!status.isValid()) {
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            throw TransportError(QStringLiteral("The request timed out."));
        throw TransportError(reply->errorString());
    }
    // The status can arrive before the body stalls. Throwing here keeps a partial body from being
    // returned as a complete one.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw TransportError(QStringLiteral("The request timed out."));
    HttpResult result;
    result.status = status.toInt();
    result.body = reply->readAll();
    co_return result;
}

QUrl host(UserDefaults& defaults, const QString& key, const char* fallback) {
    QUrl url(QString::fromUtf8(fallback));
    if (const auto stored = defaults.stringValue(key)) {
        const QUrl candidate(*stored, QUrl::StrictMode);
        // A stored address with a query is passed over, because address() appends the path to the
        // end of the base.
        if (candidate.query().isEmpty() && ServiceHost::classify(candidate) != ServiceHost::Reach::refused)
            url = candidate;
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}

QUrl address(const QUrl& base, const QByteArray& encodedPath,
             const std::vector<std::pair<QByteArray, QByteArray>>& query) {
    // Joining encoded bytes keeps an escaped "%2F" inside a segment from turning back into a
    // separator. With the items "created[gte]"=5 and "limit"=2 the text ends in
    // "?created%5Bgte%5D=5&limit=2".
    QByteArray text = base.toEncoded() + encodedPath;
    char sep = '?';
    for (const auto& [key, value] : query) {
        text += sep;
        text += QUrl::toPercentEncoding(QString::fromUtf8(key)) + '=' +
                QUrl::toPercentEncoding(QString::fromUtf8(value));
        sep = '&';
    }
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QByteArray segment(const QString& id) {
    // Percent-encoding leaves dots as they are, so these two ids would act as path steps; "a/b" is
    // harmless here, as it becomes "a%2Fb".
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")) return {};
    return QUrl::toPercentEncoding(id);
}

} // namespace RevenueHttp

} // namespace Quorvel
