#pragma once
// Collects the warnings Qt's painting logs ("A paint device can only be
// painted by one painter at a time", "Painter not active", ...) for as long
// as it lives. Such a warning means something was not drawn, or was drawn
// into the wrong device: a view test fails on any of them.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace QuorvelTest {

class PainterWarnings {
public:
    PainterWarnings() {
        current() = this;
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (current() && isPainting(text)) current()->lines_.append(text);
                if (current() && current()->previous_) current()->previous_(type, context, text);
            });
    }
    ~PainterWarnings() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    PainterWarnings(const PainterWarnings&) = delete;
    PainterWarnings& operator=(const PainterWarnings&) = delete;

    const QStringList& lines() const { return lines_; }
    static bool isPainting(const QString& text) {
        return text.startsWith(QLatin1String("QPainter::")) ||
               text.contains(QLatin1String("Painter not active")) ||
               text.contains(QLatin1String("paint device can only be painted"));
    }

private:
    static PainterWarnings*& current() {
        static PainterWarnings* instance = nullptr;
        return instance;
    }
    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

} // namespace QuorvelTest
