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
        // Off for a fetch whose host was checked: a redirect then reads as its
        // 3xx status instead of leading somewhere else.
        bool followRedirects = true;
        // Tests hand their own manager; everything else shares network().
        QNetworkAccessManager* network = nullptr;
    };
    // The process's one network manager, made on the main thread on first use,
    // also for clients that stream or post. Replies are deleted by whoever reads them.
    static QNetworkAccessManager& network();
    // `done` runs once on the main thread, unless `context` is gone by then.
    static void get(const Request& request, QObject* context, std::function<void(WebReply)> done);
};

} // namespace Quorvel
