#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for integration tests: the network
// clients under test point their base-URL settings at it and it answers
// from routes the test sets up, recording every request it reads. It can
// also misbehave on purpose: answer late, stream a body in timed chunks,
// start a reply and never finish it, or never answer at all.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <vector>

namespace QuorvelTest {

struct HttpRequest {
    QByteArray method;
    QString path;      // decoded path, without the query
    QByteArray target; // the request target exactly as sent
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased
    // The head as it came, cut only at CRLF: the request line, then each
    // header line with whatever bare CR or LF it holds, untrimmed. A value
    // that smuggled a line break shows here as a line holding one, and in
    // `headers` (which also cuts at a bare LF) as a header of its own.
    QList<QByteArray> rawLines;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
};

struct HttpChunk {
    QByteArray data;
    int delayMs = 0; // after the previous chunk (or the head)
};

struct HttpReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;               // before anything is sent
    std::vector<HttpChunk> chunks; // when set: chunked transfer, `body` unused
    bool neverEnds = false;        // send the head and what body there is, then hold the connection
    bool neverAnswers = false;     // read the request and send nothing
    bool dropConnection = false;   // close the connection without a reply

    static HttpReply json(QByteArray body, int status = 200);
    static HttpReply text(QByteArray body, int status = 200, QByteArray type = "text/plain; charset=utf-8");
    static HttpReply withStatus(int code, QByteArray body = {});
    // A slow drip: `body` one byte at a time, `everyMs` apart, so the line is
    // never silent long enough for a transfer time-out to notice.
    static HttpReply drip(const QByteArray& body, int everyMs, QByteArray type = "application/json");
    // A recorded reply from tests/fixtures (path relative to it).
    static HttpReply fixture(const QString& relativePath, int status = 200,
                             QByteArray type = "application/json");
};

class LocalHttpServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    explicit LocalHttpServer(QObject* parent = nullptr);
    ~LocalHttpServer() override;

    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    // "http://127.0.0.1:<port>" plus `path`.
    QUrl url(const QString& path = {}) const;
    QString baseUrl() const { return url().toString(); }

    // Routes match the method ("*" for any) and the exact decoded path;
    // the last route added for a pair wins. Unrouted requests get 404.
    void route(const QByteArray& method, const QString& path, Handler handler);
    void route(const QByteArray& method, const QString& path, HttpReply reply);
    void setFallback(Handler handler);

    const std::vector<HttpRequest>& requests() const { return requests_; }
    int countFor(const QString& path) const;
    void clearRequests() { requests_.clear(); }
    // Spins the event loop until `count` requests have been read in all.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // How many chunked replies have reached the moment of their last chunk,
    // whether or not the client was still there to take it: the event a
    // test waits for before it says a late piece never arrived.
    int chunkedRepliesDue() const { return chunkedRepliesDue_; }

Q_SIGNALS:
    void requestRead(const QuorvelTest::HttpRequest& request);

private:
    struct Route {
        QByteArray method;
        QString path;
        Handler handler;
    };

    void accept();
    void serve(class QTcpSocket* socket, const HttpRequest& request);
    HttpReply answerFor(const HttpRequest& request) const;

    QTcpServer server_;
    std::vector<Route> routes_;
    Handler fallback_;
    std::vector<HttpRequest> requests_;
    int chunkedRepliesDue_ = 0;
};

} // namespace QuorvelTest
