#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace Quorvel {

namespace {

// A separable Gaussian blur of an alpha plane; a shadow's radius is about
// two standard deviations.
std::vector<float> blur(const std::vector<float>& src, int w, int h, double sigma) {
    if (sigma <= 0.05) return src;
    const int reach = std::max(1, int(std::ceil(sigma * 3)));
    std::vector<float> kernel(size_t(2 * reach + 1));
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        kernel[size_t(i + reach)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        sum += kernel[size_t(i + reach)];
    }
    for (float& k : kernel)
        k /= sum;
    std::vector<float> tmp(src.size(), 0.f), out(src.size(), 0.f);
    for (int y = 0; y < h; ++y) {
        const float* row = &src[size_t(y) * size_t(w)];
        float* dst = &tmp[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            const int lo = std::max(0, x - reach), hi = std::min(w - 1, x + reach);
            for (int i = lo; i <= hi; ++i)
                acc += row[i] * kernel[size_t(i - x + reach)];
            dst[x] = acc;
        }
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            float acc = 0;
            const int lo = std::max(0, y - reach), hi = std::min(h - 1, y + reach);
            for (int i = lo; i <= hi; ++i)
                acc += tmp[size_t(i) * size_t(w) + size_t(x)] * kernel[size_t(i - y + reach)];
            out[size_t(y) * size_t(w) + size_t(x)] = acc;
        }
    }
    return out;
}

// The two shadows of what `mask` covers, outer first and the inner one over it.
QImage renderGlow(const QImage& mask, const std::vector<NeonGlow::Shadow>& list, double ratio) {
    const int w = mask.width(), h = mask.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = float(qAlpha(line[x])) / 255.f;
    }
    QImage glow(w, h, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    // Outer shadow first, then the inner one over it ("source over").
    std::vector<float> planes[2];
    for (int i = 0; i < 2; ++i)
        planes[i] = blur(alpha, w, h, list[size_t(1 - i)].radius / 2 * ratio);
    const QColor outer = list[1].color, inner = list[0].color;
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(glow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const float ao = planes[0][i] * float(outer.alphaF());
            const float ai = planes[1][i] * float(inner.alphaF());
            const float a = ai + ao * (1 - ai);
            if (a <= 0) continue;
            const float r = float(inner.redF()) * ai + float(outer.redF()) * ao * (1 - ai);
            const float g = float(inner.greenF()) * ai + float(outer.greenF()) * ao * (1 - ai);
            const float b = float(inner.blueF()) * ai + float(outer.blueF()) * ao * (1 - ai);
            line[x] =
                qRgba(int(std::lround(std::min(1.f, r) * 255)), int(std::lround(std::min(1.f, g) * 255)),
                      int(std::lround(std::min(1.f, b) * 255)), int(std::lround(std::min(1.f, a) * 255)));
        }
    }
    return glow;
}

} // namespace

std::vector<NeonGlow::Shadow> NeonGlow::shadows(const QColor& color, double radius,
                                                QuorvelKit::ThemeStyle style) {
    if (style != QuorvelKit::ThemeStyle::neon) return {};
    return {Shadow{Theme::withOpacity(color, 0.75), radius / 2},
            Shadow{Theme::withOpacity(color, 0.35), radius}};
}

QImage NeonGlow::softShadow(const QImage& mask, const QColor& color, double radius, double ratio) {
    // The pair's inner shadow is left clear, so only the one shadow shows.
    return renderGlow(mask, {Shadow{QColor(Qt::transparent), radius}, Shadow{color, radius}}, ratio);
}

void NeonGlow::paint(QPainter& painter, const QRectF& bounds, const QColor& color, double radius,
                     std::vector<double> shapeKey, const std::function<void(QPainter&)>& paintShape) {
    const auto list = shadows(color, radius, Theme::current());
    if (list.empty() || radius <= 0 || bounds.isEmpty()) return;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const bool fresh = !cached_.isNull() && cachedBounds_ == bounds && cachedColor_ == color &&
                       cachedRadius_ == radius && cachedRatio_ == ratio && cachedKey_ == shapeKey;
    const double margin = std::ceil(radius * 1.6);
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    if (!fresh) {
        const int w = std::max(1, int(std::ceil(area.width() * ratio)));
        const int h = std::max(1, int(std::ceil(area.height() * ratio)));
        QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter mp(&mask);
            mp.setRenderHint(QPainter::Antialiasing);
            mp.scale(ratio, ratio);
            mp.translate(-area.topLeft());
            paintShape(mp);
        }
        QImage glow = renderGlow(mask, list, ratio);
        glow.setDevicePixelRatio(ratio);
        cached_ = std::move(glow);
        cachedBounds_ = bounds;
        cachedColor_ = color;
        cachedRadius_ = radius;
        cachedRatio_ = ratio;
        cachedKey_ = std::move(shapeKey);
        ++renders_;
    }
    painter.drawImage(area.topLeft(), cached_);
}

double NeonPictureGlow::margin() const {
    return Theme::isNeon() ? std::ceil(radius_ * 1.6) : 0;
}

void NeonPictureGlow::paint(QPainter& painter, const QPixmap& picture, const QPointF& at,
                            const QColor& color) {
    const auto list = NeonGlow::shadows(color, radius_, Theme::current());
    if (list.empty() || picture.isNull()) return;
    const double ratio = picture.devicePixelRatio();
    const double m = margin();
    const int pad = int(std::ceil(m * ratio));
    // The picture's coverage with room around it for the blur to spread.
    QImage mask(picture.width() + 2 * pad, picture.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter mp(&mask);
        QPixmap raw = picture;
        raw.setDevicePixelRatio(1);
        mp.drawPixmap(pad, pad, raw);
    }
    // A cheap fingerprint of the drawn pixels decides whether to blur again.
    size_t hash = std::hash<double>{}(radius_) ^ (size_t(color.rgba()) << 1);
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        for (qsizetype i = 0; i < mask.bytesPerLine(); i += 4)
            hash = hash * 1099511628211ULL ^ line[i + 3];
    }
    hash ^= size_t(mask.width()) << 40 ^ size_t(mask.height()) << 20;
    if (cached_.isNull() || hash != cachedHash_) {
        cached_ = renderGlow(mask, list, ratio);
        cached_.setDevicePixelRatio(ratio);
        cachedHash_ = hash;
        ++renders_;
    }
    painter.drawImage(at - QPointF(pad / ratio, pad / ratio), cached_);
}

} // namespace Quorvel
