#pragma once
// URLs handed to the running application: a sign-in redirect coming back
// from the browser, a link a second start of Quorvel passed on. Whoever
// handles a kind of URL connects to `received` and ignores the others.
// URLs that come before anyone listens (those of the first start's own
// command line) wait, a few, for the first listener. The application makes
// one intake and hands it to whoever hands URLs over or handles them.
#include <QList>
#include <QObject>
#include <QUrl>

namespace Quorvel {

class UrlIntake : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWaiting = 16;

    explicit UrlIntake(QObject* parent = nullptr);

    // Each URL in order, on the main thread.
    void deliver(const QList<QUrl>& urls);
    int waitingCount() const { return int(waiting_.size()); }

Q_SIGNALS:
    void received(const QUrl& url);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void flush();
    QList<QUrl> waiting_;
};

} // namespace Quorvel
