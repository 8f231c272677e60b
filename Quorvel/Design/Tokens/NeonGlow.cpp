#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QPaintDevice>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <list>
#include <mutex>

namespace Quorvel {

namespace {

// A separable Gaussian blur of an alpha plane; a shadow's radius is about
// two standard deviations. Both passes walk the plane row by row, so the
// inner loops run over neighbouring floats (the compiler vectorises them):
// a glide or a breathing outline blurs again on every frame.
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
    const size_t width = size_t(w);
    std::vector<float> tmp(src.size(), 0.f), out(src.size(), 0.f);
    // Across: each output pixel takes the pixels within reach on its row
    // (the kernel is symmetric: one weight for the pixel `i` left and the
    // one `i` right); the edges see only the pixels that exist.
    for (int y = 0; y < h; ++y) {
        const float* __restrict row = &src[size_t(y) * width];
        float* __restrict dst = &tmp[size_t(y) * width];
        const float k0 = kernel[size_t(reach)];
        for (int x = 0; x < w; ++x)
            dst[x] = row[x] * k0;
        for (int i = 1; i <= reach && i < w; ++i) {
            const float k = kernel[size_t(reach + i)];
            for (int x = i; x < w - i; ++x)
                dst[x] += (row[x - i] + row[x + i]) * k;
            // Near the edges one of the two lies outside.
            for (int x = 0; x < std::min(i, w); ++x)
                if (x + i < w) dst[x] += row[x + i] * k;
            for (int x = std::max(w - i, i); x < w; ++x)
                dst[x] += row[x - i] * k;
        }
    }
    // Down: each output row adds the rows within reach, weighted.
    for (int y = 0; y < h; ++y) {
        float* __restrict dst = &out[size_t(y) * width];
        const int lo = std::max(0, y - reach), hi = std::min(h - 1, y + reach);
        for (int r = lo; r <= hi; ++r) {
            const float k = kernel[size_t(r - y + reach)];
            const float* __restrict row = &tmp[size_t(r) * width];
            for (size_t x = 0; x < width; ++x)
                dst[x] += row[x] * k;
        }
    }
    return out;
}

// The coverage of `mask` blurred for both shadows: the outer one's plane
// first, then the inner one's.
NeonGlow::Planes blurPlanes(const QImage& mask, const std::vector<NeonGlow::Shadow>& list, double ratio) {
    const int w = mask.width(), h = mask.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = float(qAlpha(line[x])) / 255.f;
    }
    NeonGlow::Planes planes;
    planes.width = w;
    planes.height = h;
    planes.outer = blur(alpha, w, h, list[1].radius / 2 * ratio);
    // A soft shadow is the pair with one radius: one blur serves both.
    planes.inner = list[0].radius == list[1].radius ? planes.outer : blur(alpha, w, h, list[0].radius / 2 * ratio);
    return planes;
}

// 0…1 (never below 0 here) to 0…255, rounded half up; the same as
// std::lround for these values, without a call per channel.
int byte(float v) {
    return int(std::min(1.f, v) * 255 + 0.5f);
}

// The two shadows in their colours, outer first and the inner one over it
// ("source over").
QImage colourPlanes(const NeonGlow::Planes& planes, const std::vector<NeonGlow::Shadow>& list) {
    const int w = planes.width, h = planes.height;
    QImage glow(w, h, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    const QColor outer = list[1].color, inner = list[0].color;
    const float oa = float(outer.alphaF()), ia = float(inner.alphaF());
    const float orr = float(outer.redF()), og = float(outer.greenF()), ob = float(outer.blueF());
    const float ir = float(inner.redF()), ig = float(inner.greenF()), ib = float(inner.blueF());
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(glow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const float ao = planes.outer[i] * oa;
            const float ai = planes.inner[i] * ia;
            const float a = ai + ao * (1 - ai);
            if (a <= 0) continue;
            const float r = ir * ai + orr * ao * (1 - ai);
            const float g = ig * ai + og * ao * (1 - ai);
            const float b = ib * ai + ob * ao * (1 - ai);
            line[x] = qRgba(byte(r), byte(g), byte(b), byte(a));
        }
    }
    return glow;
}

std::atomic<int> blurCount{0};

// The blurs of the shapes drawn last, whoever drew them: each tool switch
// makes the new tool's view afresh, with glows that hold nothing yet, and
// blurring a chart's glow again cost more than the rest of its frame. A
// blur is found by the shape's drawn coverage itself (and the radii and
// pixel ratio), never by what a caller says the shape is, so two shapes
// can never share one blur by mistake. Views paint on the interface thread
// and pictures are made on workers too: the list is locked.
class KeptBlurs {
public:
    std::shared_ptr<const NeonGlow::Planes> planes(const QImage& mask, const std::vector<NeonGlow::Shadow>& list,
                                                   double ratio) {
        const double outer = list[1].radius, inner = list[0].radius;
        {
            std::lock_guard lock(mutex_);
            for (auto it = kept_.begin(); it != kept_.end(); ++it) {
                if (it->ratio == ratio && it->outer == outer && it->inner == inner && it->mask == mask) {
                    kept_.splice(kept_.begin(), kept_, it); // the newest first
                    return it->planes;
                }
            }
        }
        auto made = std::make_shared<const NeonGlow::Planes>(blurPlanes(mask, list, ratio));
        ++blurCount;
        std::lock_guard lock(mutex_);
        kept_.push_front({mask, ratio, outer, inner, made});
        bytes_ += cost(kept_.front());
        while (bytes_ > kBudget && kept_.size() > 1) {
            bytes_ -= cost(kept_.back());
            kept_.pop_back();
        }
        return made;
    }

private:
    struct Entry {
        QImage mask;
        double ratio;
        double outer;
        double inner;
        std::shared_ptr<const NeonGlow::Planes> planes;
    };
    static qsizetype cost(const Entry& e) {
        return e.mask.sizeInBytes() + qsizetype((e.planes->outer.size() + e.planes->inner.size()) * sizeof(float));
    }
    // About a dozen chart-sized glows: the tools a user goes back and forth
    // between.
    static constexpr qsizetype kBudget = 12 << 20;
    std::mutex mutex_;
    std::list<Entry> kept_;
    qsizetype bytes_ = 0;
};

KeptBlurs& keptBlurs() {
    static KeptBlurs blurs;
    return blurs;
}

// The glow of `mask`'s coverage in the shadows' colours, from the kept blur
// when the same coverage was blurred before.
QImage renderGlow(const QImage& mask, const std::vector<NeonGlow::Shadow>& list, double ratio) {
    return colourPlanes(*keptBlurs().planes(mask, list, ratio), list);
}

} // namespace

int NeonGlow::blurs() {
    return blurCount.load();
}

std::vector<NeonGlow::Shadow> NeonGlow::shadows(const QColor& color, double radius,
                                                QuorvelKit::ThemeStyle style) {
    if (style != QuorvelKit::ThemeStyle::neon) return {};
    return {Shadow{Theme::withOpacity(color, 0.75), radius / 2},
            Shadow{Theme::withOpacity(color, 0.35), radius}};
}

double NeonGlow::reach(double radius) {
    return std::ceil(radius * 1.6);
}

QLinearGradient NeonGlow::tipFade(double tipX, double radius) {
    const double reach = tipFadeReach(radius);
    QLinearGradient edge(tipX - reach, 0, tipX + reach, 0);
    edge.setColorAt(0.0, QColor(0, 0, 0, 255));
    edge.setColorAt(0.1, QColor(0, 0, 0, int(std::lround(255 * 0.977))));
    edge.setColorAt(0.3, QColor(0, 0, 0, int(std::lround(255 * 0.841))));
    edge.setColorAt(0.5, QColor(0, 0, 0, 128));
    edge.setColorAt(0.7, QColor(0, 0, 0, int(std::lround(255 * 0.159))));
    edge.setColorAt(0.9, QColor(0, 0, 0, int(std::lround(255 * 0.023))));
    edge.setColorAt(1.0, QColor(0, 0, 0, 0));
    return edge;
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
    // The shape is drawn relative to its bounds, so a shape that only moved
    // (a badge settling, a selection gliding) keeps its blur and is placed
    // anew; only a new size, radius, ratio or key blurs again.
    const bool sameShape = planes_ && cachedBounds_.size() == bounds.size() &&
                           cachedRadius_ == radius && cachedRatio_ == ratio && cachedKey_ == shapeKey;
    const double margin = reach(radius);
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    if (!sameShape) {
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
        planes_ = keptBlurs().planes(mask, list, ratio);
        cachedBounds_ = bounds;
        cachedRadius_ = radius;
        cachedRatio_ = ratio;
        cachedKey_ = std::move(shapeKey);
        cached_ = QImage();
        ++renders_;
    }
    // A new colour alone (a fade, a colour glide) only colours the blurred
    // planes again.
    if (cached_.isNull() || cachedColor_ != color) {
        QImage glow = colourPlanes(*planes_, list);
        glow.setDevicePixelRatio(ratio);
        cached_ = std::move(glow);
        cachedColor_ = color;
        if (sameShape) ++renders_;
    }
    painter.drawImage(area.topLeft(), cached_);
}

double NeonPictureGlow::margin() const {
    return Theme::isNeon() ? NeonGlow::reach(radius_) : 0;
}

void NeonPictureGlow::paint(QPainter& painter, const QPixmap& picture, const QPointF& at,
                            const QColor& color) {
    const auto list = NeonGlow::shadows(color, radius_, Theme::current());
    if (list.empty() || picture.isNull()) return;
    const double ratio = picture.devicePixelRatio();
    const double m = margin();
    const int pad = int(std::ceil(m * ratio));
    // The same picture (a component at rest, repainted because something
    // around it moved) has the same glow: no mask, no fingerprint.
    if (!cached_.isNull() && picture.cacheKey() == cachedPicture_ && color == cachedColor_) {
        painter.drawImage(at - QPointF(pad / ratio, pad / ratio), cached_);
        return;
    }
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
    ++fingerprints_;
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
    cachedPicture_ = picture.cacheKey();
    cachedColor_ = color;
    painter.drawImage(at - QPointF(pad / ratio, pad / ratio), cached_);
}

} // namespace Quorvel
