#include "Quorvel/Foundation/WebGet.h"

#include "Quorvel/Foundation/ServiceHost.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace Quorvel {

namespace {
// No service sends a client through more hops than this.
constexpr int kMaxRedirects = 5;
constexpr const char* kRefusedRedirect = "quorvelRefusedRedirect";
} // namespace

QNetworkAccessManager& WebGet::network() {
    static auto* shared = [] {
        auto* m = new QNetworkAccessManager();
        m->setAutoDeleteReplies(false);
        return m;
    }();
    return *shared;
}

void WebGet::get(const Request& request, QObject* context, std::function<void(WebReply)> done) {
    QNetworkRequest r(request.url);
    if (!request.userAgent.isEmpty()) r.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    r.setTransferTimeout(request.timeoutMs);
    if (request.followRedirects)
        checkRedirects(r);
    else
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = (request.network ? *request.network : network()).get(r);
    if (request.followRedirects) watchRedirects(reply, false);
    QPointer<QObject> guard(context);
    const qint64 cap = request.maxBytes;
    auto tooLarge = std::make_shared<bool>(false);
    // The transfer time-out only notices silence: a server that sends a byte
    // every few seconds would hold the request for as long as it likes. The
    // limit is an overall deadline from the moment the request goes out.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] { reply->abort(); });
    deadline->start(std::max(request.timeoutMs, 0));
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, cap, tooLarge](qint64 received, qint64) {
                         if (received > cap && !*tooLarge) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, guard, done = std::move(done), tooLarge, cap] {
                         reply->deleteLater();
                         WebReply result;
                         if (const int refused = refusedRedirect(reply)) {
                             result.status = refused;
                         } else if (!*tooLarge && reply->error() != QNetworkReply::OperationCanceledError &&
                                    reply->error() != QNetworkReply::TimeoutError) {
                             const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                             if (code.isValid()) {
                                 result.status = code.toInt();
                                 result.body = reply->read(cap + 1);
                                 if (result.body.size() > cap) result = WebReply{};
                             }
                         }
                         if (guard) done(std::move(result));
                     });
}

void WebGet::checkRedirects(QNetworkRequest& request) {
    // Qt's own policies follow http to any host, and send every header
    // again, the key's too.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
}

void WebGet::watchRedirects(QNetworkReply* reply, bool carriesKey) {
    auto current = std::make_shared<QUrl>(reply->request().url());
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, current, carriesKey](const QUrl& to) {
        if (ServiceHost::mayFollow(*current, to, carriesKey)) {
            *current = to;
            Q_EMIT reply->redirectAllowed();
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->setProperty(kRefusedRedirect, status >= 300 && status <= 399 ? status : 302);
        // Ended once the redirect's own signal has returned; until then the
        // reply waits for a verdict and sends nothing.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
}

int WebGet::refusedRedirect(const QNetworkReply* reply) {
    return reply ? reply->property(kRefusedRedirect).toInt() : 0;
}

} // namespace Quorvel
