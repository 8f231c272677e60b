// The glow's tint, eight pixels at a time, against the pixel-by-pixel sum.
#include "Quorvel/Shell/GlowTint.h"

#include <QColor>
#include <gtest/gtest.h>

#include <vector>

using namespace Quorvel;

namespace {

// Qt's own rounding of a premultiplied pixel times a coverage.
QRgb reference(QRgb x, unsigned a) {
    auto channel = [&](int shift) {
        const unsigned t = ((x >> shift) & 0xFF) * a;
        return ((t + (t >> 8) + 0x80) >> 8) << shift;
    };
    return channel(0) | channel(8) | channel(16) | channel(24);
}

} // namespace

// Every coverage, a run of lengths around the eight a step takes (the
// tail is tinted one pixel at a time), colours at the ends of the range,
// with and without the opaque mask.
TEST(GlowTint, RowsMatchThePixelByPixelSum) {
    std::vector<unsigned char> coverage(256 + 15);
    for (size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = static_cast<unsigned char>((i * 37 + 11) % 256);
    for (unsigned a = 0; a < 256; ++a)
        coverage[a] = static_cast<unsigned char>(a);
    const QRgb bases[] = {qPremultiply(QColor(255, 149, 0, 26).rgba()),
                          qPremultiply(QColor(10, 132, 255, 51).rgba()),
                          0xFFFFFFFFu,
                          0x00000000u,
                          0x80FF0001u,
                          qPremultiply(QColor(255, 255, 255, 255).rgba())};
    for (const QRgb base : bases) {
        for (const QRgb mask : {0u, 0xFF000000u}) {
            for (int count : {0, 1, 7, 8, 9, 15, 16, 17, int(coverage.size())}) {
                std::vector<QRgb> out(size_t(count) + 1, 0xDEADBEEFu);
                GlowTint::row(base, coverage.data(), out.data(), count, mask);
                for (int i = 0; i < count; ++i) {
                    ASSERT_EQ(out[size_t(i)], reference(base, coverage[size_t(i)]) | mask)
                        << std::hex << base << " a=" << std::dec << int(coverage[size_t(i)]) << " i=" << i;
                    ASSERT_EQ(GlowTint::scaled(base, coverage[size_t(i)]),
                              reference(base, coverage[size_t(i)]));
                }
                EXPECT_EQ(out[size_t(count)], 0xDEADBEEFu) << "nothing written past the row";
            }
        }
    }
}
