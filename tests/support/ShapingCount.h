#pragma once
// How many times HarfBuzz has shaped a run of text in this process, on any
// thread: the test executables stand in for hb_shape_full and count the
// calls Qt's text engine makes before handing each one on. Tests that keep
// laid-out text check that repaints add nothing here.
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace QuorvelTest {

std::uint64_t shapingCalls();

// Renders `widget` alone (no children, no background) `times` times and
// returns the shaping calls each paint made.
inline std::vector<std::uint64_t> shapingPerPaint(QWidget& widget, int times) {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < times; ++i) {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        const std::uint64_t before = shapingCalls();
        widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        out.push_back(shapingCalls() - before);
    }
    return out;
}

} // namespace QuorvelTest
