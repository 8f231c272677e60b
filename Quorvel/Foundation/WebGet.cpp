#include "Quorvel/Foundation/WebGet.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace Quorvel {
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
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, request.followRedirects
                                                                 ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                 : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = (request.network ? *request.network : network()).get(r);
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
                         if (!*tooLarge && reply->error() != QNetworkReply::OperationCanceledError &&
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

} // namespace Quorvel
