#pragma once
// One plain GET for the stores that read web services: an overall deadline, a
// cap on the body, one User-Agent header, and the answer handed back on the
// main thread. Only a status and a body come back; a transport failure,
// time-out or oversized body reads as status 0.
#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace Quorvel {

struct WebReply {
    int status = 0; // HTTP status; 0 for a transport failure, time-out or a body past the cap
    QByteArray body;
    bool ok() const { return status == 200 && !body.isEmpty(); }
};

struct WebGet {
    struct Request {
        QUrl url;
        QByteArray userAgent;
        int timeoutMs = 60'000; // from sending the request to the last byte, however it trickles
        qint64 maxBytes = 4 * 1024 * 1024;
        // A redirect is followed only to an address the service-host rule
        // allows (see ServiceHost::mayFollow); off, none is followed. A
        // redirect not followed reads as its 3xx status.
        bool followRedirects = true;
        // Tests hand their own manager; everything else shares network().
        QNetworkAccessManager* network = nullptr;
    };
    // The process's one network manager, made on the main thread on first use,
    // also for clients that stream or post. Replies are deleted by whoever reads them.
    static QNetworkAccessManager& network();
    // `done` runs once on the main thread, unless `context` is gone by then.
    static void get(const Request& request, QObject* context, std::function<void(WebReply)> done);

    // Redirects of any request to a configured host, for clients that send
    // their own: checkRedirects() on the request before it goes out, then
    // watchRedirects() on its reply. A redirect is followed only where
    // ServiceHost::mayFollow allows it; any other ends the reply, and
    // refusedRedirect() then gives its 3xx status (0 when none was refused).
    static void checkRedirects(QNetworkRequest& request);
    static void watchRedirects(QNetworkReply* reply, bool carriesKey);
    static int refusedRedirect(const QNetworkReply* reply);
};

} // namespace Quorvel
