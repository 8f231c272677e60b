/*
 * Passes URLs straight to the listeners of received(), or holds them in waiting_ until a
 * connection makes connectNotify() queue a flush().
 */
#include "Quorvel/Foundation/UrlIntake.h"

#include <QMetaMethod>

#include <utility>

namespace Quorvel {

UrlIntake::UrlIntake(QObject* parent) : QObject(parent) {}

void UrlIntake::deliver(const QList<QUrl>& urls) {
    if (isSignalConnected(QMetaMethod::fromSignal(&UrlIntake::received))) {
        for (const QUrl& url : urls)
            Q_EMIT received(url);
        return;
    }
    // Once kMaxWaiting URLs are held, further ones are dropped.
    for (const QUrl& url : urls)
        if (waiting_.size() < kMaxWaiting) waiting_.push_back(url);
}

void UrlIntake::connectNotify(const QMetaMethod& signal) {
    // After the connection is made, so the new listener hears them.
    if (signal == QMetaMethod::fromSignal(&UrlIntake::received) && !waiting_.isEmpty())
        QMetaObject::invokeMethod(this, &UrlIntake::flush, Qt::QueuedConnection);
}

void UrlIntake::flush() {
    if (!isSignalConnected(QMetaMethod::fromSignal(&UrlIntake::received))) return; // gone again: keep them
    // The list is emptied before emitting, so a slot that calls back into this object cannot
    // change the one being looped over.
    const QList<QUrl> urls = std::exchange(waiting_, {});
    for (const QUrl& url : urls)
        Q_EMIT received(url);
}

} // namespace Quorvel
