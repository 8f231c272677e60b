// Drawing the same text again, as a repaint does: QPainter::drawText, which
// lays the string out and shapes it on every call, against LaidOutText,
// which draws it from the layout kept since the first call.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/text-drawing
#include "bench/QtBenchmarkMain.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace Quorvel;

namespace {

// Short enough for one line in its 420-pixel box; kMessage has to wrap.
const QString kTitle = QStringLiteral("Nothing copied yet");
const QString kMessage = QStringLiteral(
    "Copy text, links, images or files and they appear here. Passwords marked as concealed are never kept.");
// The drawText and the kept message benchmarks share these flags, so the two do the same wrapping
// work.
constexpr int kWrapped = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

// The order of the fields matters: members are destroyed in reverse, so the painter ends while its
// image still exists. QPainter must not outlive the device it paints on.
struct Canvas {
    QImage image{420, 120, QImage::Format_ARGB32_Premultiplied};
    QPainter painter;
    Canvas() {
        // A new QImage holds uninitialised pixels, so it is filled before anything is blended onto
        // it.
        image.fill(Qt::black);
        painter.begin(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::white);
    }
};

void titleDrawText(benchmark::State& state) {
    Canvas c;
    // The font is set outside the loop, so the timing covers the drawing alone.
    c.painter.setFont(Fonts::system(14, Fonts::Weight::semibold));
    for (auto _ : state)
        c.painter.drawText(QRectF(0, 10, 420, 20), Qt::AlignCenter, kTitle);
}
void titleKept(benchmark::State& state) {
    Canvas c;
    c.painter.setFont(Fonts::system(14, Fonts::Weight::semibold));
    for (auto _ : state)
        LaidOutText::draw(c.painter, QRectF(0, 10, 420, 20), Qt::AlignCenter, kTitle);
}
void messageDrawText(benchmark::State& state) {
    Canvas c;
    c.painter.setFont(Fonts::system(12));
    for (auto _ : state)
        c.painter.drawText(QRectF(30, 40, 360, 60), kWrapped, kMessage);
}
void messageKept(benchmark::State& state) {
    Canvas c;
    c.painter.setFont(Fonts::system(12));
    for (auto _ : state)
        LaidOutText::draw(c.painter, QRectF(30, 40, 360, 60), kWrapped, kMessage);
}
// Stands alone, with no drawText twin to compare against. QStringLiteral keeps its data in the
// program, so making the string inside the loop allocates nothing.
void figuresTabular(benchmark::State& state) {
    Canvas c;
    c.painter.setFont(Fonts::system(28, Fonts::Weight::bold, Fonts::Design::rounded));
    for (auto _ : state)
        Fonts::drawTabular(c.painter, QPointF(10, 60), QStringLiteral("08:25"));
}

} // namespace

BENCHMARK(titleDrawText);
BENCHMARK(titleKept);
BENCHMARK(messageDrawText);
BENCHMARK(messageKept);
BENCHMARK(figuresTabular);

int main(int argc, char** argv) {
    return runQtBenchmarks(argc, argv);
}
