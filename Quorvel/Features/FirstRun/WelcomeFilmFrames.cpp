#include "Quorvel/Features/FirstRun/WelcomeFilmFrames.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Features/FirstRun/OnboardingKit.h"
#include "Quorvel/Features/FirstRun/OnboardingArt.h"
#include "QuorvelKit/Base/Motion.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Quorvel::WelcomeFilmFrames {

namespace {

// The drawn welcome's own timing: the notch opens after 0.45 s with its
// spring, the panel's content fades in 0.26 s later over 1.1 s.
constexpr double kOpenAt = 0.45;
constexpr QuorvelKit::Spring kOpenSpring{0.62, 0.8, 0};
constexpr double kRevealAt = kOpenAt + 0.26;
constexpr double kRevealFor = 1.1;
// The title and subtitle come in once the panel is full.
constexpr double kTitleAt = kRevealAt + kRevealFor + 0.1;
constexpr double kSubtitleAt = kTitleAt + 0.2;
constexpr double kTextFor = 0.55;
constexpr double kTextRise = 10;

double openAt(double t) {
    if (t <= kOpenAt) return 0;
    return 1 - kOpenSpring.evaluate(1, 0, t - kOpenAt).displacement;
}

double revealAt(double t) {
    if (t <= kRevealAt) return 0;
    return QuorvelKit::TimingCurve::easeOut().progress((t - kRevealAt) / kRevealFor);
}

// 0 … 1 entrance of a text starting at `start`.
double textAt(double t, double start) {
    if (t <= start) return 0;
    return QuorvelKit::TimingCurve::easeOut().progress((t - start) / kTextFor);
}

void centredText(QPainter& p, const QString& text, const QFont& font, QColor color, double top, double height,
                 double entrance) {
    if (entrance <= 0) return;
    p.save();
    p.setOpacity(entrance);
    p.setFont(font);
    p.setPen(color);
    const double rise = kTextRise * (1 - entrance);
    p.drawText(QRectF(0, top + rise, kSize.width(), height), Qt::AlignHCenter | Qt::AlignTop, text);
    p.restore();
}

} // namespace

int frameCount() {
    return int(std::lround(kDuration * kFramesPerSecond));
}

void paint(QPainter& p, double seconds) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(kSize)), OB::background());
    // The welcome's art spans the film's width.
    const double scale = double(kSize.width()) / WelcomeScene::kSize.width();
    p.save();
    p.scale(scale, scale);
    WelcomeScene{openAt(seconds), revealAt(seconds)}.paint(p);
    p.restore();
    const double artBottom = WelcomeScene::kSize.height() * scale;
    centredText(p, QStringLiteral("Welcome to Quorvel"), Fonts::system(32, Fonts::Weight::bold),
                OB::primaryText(), artBottom + 6, 44, textAt(seconds, kTitleAt));
    centredText(p, QStringLiteral("Twenty tools, right in your notch."), Fonts::system(15.5),
                OB::secondaryText(), artBottom + 56, 24, textAt(seconds, kSubtitleAt));
    p.restore();
}

QByteArray sound() {
    // One bell-like note: a sine with a quieter octave, a short attack and
    // an exponential fade, placed a little left or right.
    struct Note {
        double at;
        double hz;
        double gain;
        double fade; // seconds to fall to 1/e
        double pan;  // -1 left … 1 right
    };
    static constexpr Note notes[] = {
        {kOpenAt, 659.26, 0.22, 0.35, -0.3},         // E5 as the notch opens
        {kRevealAt, 830.61, 0.18, 0.30, 0.0},        // G#5 as the panel fills
        {kRevealAt + 0.22, 987.77, 0.16, 0.30, 0.3}, // B5
        {kTitleAt, 1318.51, 0.16, 0.9, 0.0},         // E6 with the title
        {kTitleAt, 659.26, 0.12, 1.1, 0.0},          // under it, the first note again
    };
    constexpr double kAttack = 0.008;
    // The last 0.2 s fade to silence, so the film never ends on a click.
    constexpr double kTail = 0.2;
    const int frames = int(std::lround(kDuration * kSampleRate));
    QByteArray out(qsizetype(frames) * kChannels * 2, Qt::Uninitialized);
    auto* samples = reinterpret_cast<unsigned char*>(out.data());
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / kSampleRate;
        double left = 0, right = 0;
        for (const Note& n : notes) {
            const double s = t - n.at;
            if (s < 0) continue;
            const double envelope = std::min(1.0, s / kAttack) * std::exp(-s / n.fade);
            const double phase = 2 * M_PI * n.hz * s;
            const double v = n.gain * envelope * (std::sin(phase) + 0.25 * std::sin(2 * phase));
            left += v * (1 - std::max(0.0, n.pan));
            right += v * (1 + std::min(0.0, n.pan));
        }
        const double end = std::clamp((kDuration - t) / kTail, 0.0, 1.0);
        for (const double v : {left * end, right * end}) {
            const auto q = static_cast<qint16>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
            *samples++ = static_cast<unsigned char>(q & 0xFF);
            *samples++ = static_cast<unsigned char>((q >> 8) & 0xFF);
        }
    }
    return out;
}

QImage frame(int index) {
    QImage image(kSize, QImage::Format_RGB32);
    QPainter p(&image);
    paint(p, double(std::clamp(index, 0, frameCount() - 1)) / kFramesPerSecond);
    return image;
}

} // namespace Quorvel::WelcomeFilmFrames
