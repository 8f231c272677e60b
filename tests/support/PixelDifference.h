#pragma once
// How far apart two pictures of the same size are: the largest difference
// of a red, green or blue channel over their pixels (in `area` when given).
// Kept pictures are checked against direct drawing with it.
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>

namespace QuorvelTest {

inline int largestChannelDifference(const QImage& a, const QImage& b, QRect area = QRect()) {
    if (area.isNull()) area = a.rect();
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace QuorvelTest
