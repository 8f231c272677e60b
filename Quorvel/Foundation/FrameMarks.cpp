#include "Quorvel/Foundation/FrameMarks.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace Quorvel::FrameMarks {

namespace {

double clockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Marks the first paint event of the widget it watches, then removes
// itself. The mark is printed before the paint runs: the frame is the one
// that event draws.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* widget, const char* what, QString detail)
        : QObject(widget), what_(what), detail_(std::move(detail)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            mark(what_, detail_);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    const char* what_;
    QString detail_;
};

} // namespace

bool enabled() {
    static const bool on = std::getenv(kEnvironment) != nullptr;
    return on;
}

void mark(const char* what, const QString& detail) {
    if (!enabled()) return;
    const double mono = clockSeconds(CLOCK_MONOTONIC);
    const double cpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const QByteArray extra = detail.isEmpty() ? QByteArray() : " " + detail.toUtf8();
    std::fprintf(stderr, "quorvel-mark %s%s mono=%.6f cpu=%.6f\n", what, extra.constData(), mono, cpu);
    std::fflush(stderr);
}

void markFirstPaint(QWidget* widget, const char* what, const QString& detail) {
    if (!enabled() || !widget) return;
    new FirstPaint(widget, what, detail);
}

} // namespace Quorvel::FrameMarks
