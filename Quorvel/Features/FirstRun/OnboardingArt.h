#pragma once
// The small scene several onboarding steps draw: a stretch of desktop with a
// menu bar, and at its top the black notch growing into a miniature of the
// open panel (header, three dashboard cards with fixed sample figures, a
// dock). Everything here is stateless painting from the values a host
// passes, so the host owns the timing and tests can paint any moment.
//
// ArtSequence runs a host's timed steps on the main queue; cancelling it
// applies the steps still to come at once, so a picture never stays half
// way and a new run always starts from its own reset.
#include "Quorvel/Features/FirstRun/OnboardingKit.h"
#include "Quorvel/Foundation/Clock.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QPainter;
class QPainterPath;

namespace Quorvel {

// A blurred shadow or glow of a shape, drawn as soft rings around it.
void paintSoftShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius,
                     QPointF offset = {});

struct DesktopStrip {
    double corner = 18;
    QColor tint;
    // Fills `rect`: the tinted gradient, the 14-high menu band, the border.
    void paint(QPainter& painter, const QRectF& rect) const;
};

// The miniature panel and its parts.
struct MiniPanel {
    static constexpr double kRamp = 0.35;
    // An element's entrance progress for a `reveal` (clamped to 0…1).
    static double progress(double reveal, double start);
    static double cardStart(int card) { return 0.10 * (card + 1); }
    static double iconStart(int index) { return 0.45 + 0.02 * index; }

    struct Layout {
        QRectF header;
        std::array<QRectF, 3> cards; // at rest (not lowered)
        QRectF dock;                 // the capsule
        std::vector<QRectF> icons;   // 12 × 12, at rest
    };
    static Layout layout(const QRectF& rect, int iconCount);

    LookPalette palette;
    double reveal = 1;
    int dockCount = 20;
    std::vector<QuorvelKit::ToolID> tools;

    void paint(QPainter& painter, const QRectF& rect) const;
};

struct MiniRing {
    double value = 0;
    QColor color;
    bool glow = false;
    void paint(QPainter& painter, const QRectF& rect) const;
};

struct MiniSpark {
    std::vector<double> values;
    QColor color;
    // The points of the line in `rect`.
    std::vector<QPointF> points(const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};

// The notch, closed or open, with the miniature panel inside. `open` is the
// host's animated fraction: 0 closed, 1 open (a spring may overshoot).
struct NotchOpeningArt {
    LookPalette palette;
    QSizeF closed{104, 20};
    QSizeF panel{380, 150};
    double open = 0;
    double reveal = 0;

    struct Frame {
        QSizeF notch;
        double topRadius, bottomRadius;
        double outline; // white opacity of the edge
        double shadowRadius, shadowOffset;
        double contentOpacity, contentScale;
    };
    Frame frame() const;
    // Draws into a panel-sized frame whose top centre is `topCentre`.
    void paint(QPainter& painter, QPointF topCentre) const;
    // The notch body's rectangle for a frame at `topCentre`.
    QRectF notchRect(QPointF topCentre) const;
};

// The Welcome step's illustration, which the welcome film is also made of:
// the desktop strip with the notch opening into its miniature panel in the
// neon look, its lower edge fading out.
struct WelcomeScene {
    static constexpr QSize kSize{520, 200};
    double open = 0;
    double reveal = 0;
    // Into a kSize frame at the painter's origin.
    void paint(QPainter& painter) const;
    QRectF notchRect() const;
};

// Any screen reporting a top inset (a camera notch) counts. The window
// system here reports none, so the floating notch is the one drawn.
bool screenHasNotch(std::span<const double> topInsets);
bool screenHasNotch();

class ArtSequence {
public:
    struct Step {
        double pause = 0; // wait before applying, from the previous step
        std::function<void()> apply;
    };
    ArtSequence() = default;
    ArtSequence(const ArtSequence&) = delete;
    ArtSequence& operator=(const ArtSequence&) = delete;
    // Drops the pending steps without applying them: their owner is going.
    ~ArtSequence();

    // Finishes a running sequence first, then runs `steps` in order.
    void run(std::vector<Step> steps);
    // An art's entrance: `steps` as run() does, or, when motion is reduced,
    // no steps but the running ones finished and `still` (the end state) set.
    void play(std::vector<Step> steps, const std::function<void()>& still);
    // Applies every remaining step now, without its pause.
    void cancel();
    bool running() const { return next_ < steps_.size(); }

private:
    void schedule();
    void fire(std::uint64_t generation);
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::uint64_t generation_ = 0;
    WorkHandle pending_;
};

} // namespace Quorvel
