// The glide of the glow's colour tints the glow's picture, a byte of
// coverage a pixel, on each of its frames: a panel's worth of pixels
// (690 × 375) through a 256-entry table, as before, against GlowTint::row.
#include "Quorvel/Shell/GlowTint.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

constexpr int kWidth = 690, kHeight = 375;

std::vector<unsigned char> profile() {
    std::vector<unsigned char> coverage(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            coverage[size_t(y) * kWidth + size_t(x)] = static_cast<unsigned char>((x + y) & 0xFF);
    return coverage;
}

const QRgb kBase = 0x1A1A0F00u;

void table(benchmark::State& state) {
    const auto coverage = profile();
    std::vector<QRgb> out(coverage.size());
    for (auto _ : state) {
        std::array<QRgb, 256> tint;
        for (unsigned a = 0; a < 256; ++a)
            tint[a] = Quorvel::GlowTint::scaled(kBase, a);
        for (size_t i = 0; i < coverage.size(); ++i)
            out[i] = tint[coverage[i]] | 0xFF000000u;
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(table);

void rows(benchmark::State& state) {
    const auto coverage = profile();
    std::vector<QRgb> out(coverage.size());
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            Quorvel::GlowTint::row(kBase, coverage.data() + size_t(y) * kWidth,
                                   out.data() + size_t(y) * kWidth, kWidth, 0xFF000000u);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(rows);

} // namespace
