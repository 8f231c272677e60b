#pragma once
// The one view of the notch window. It draws a single black body in the
// notch outline at the top centre of the window and decides from the notch
// state, the cards and the settings what that body is now: the bare closed
// notch, the notch with its ears, a card dropping out of it, the voice
// assistant's view or the open panel. Size and radii follow with springs, so
// the notch visibly grows into each of these and shrinks back. Below the
// closed notch it shows the live status's flash text as a small pill.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Shell/NotchAppearance.h"
#include "Quorvel/Shell/NotchShape.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <vector>

namespace Quorvel {

class NotchController;
class NotchState;

class NotchRootView : public QWidget {
    Q_OBJECT
public:
    using Content = NotchAppearance::Content;
    // Builds the view shown inside the body for a kind of content. The open
    // panel defaults to the tool area, the ears to the closed ears of the
    // settings' style, the voice and alert cards to their sources' views.
    using ContentFactory = std::function<QWidget*(NotchController& controller, QWidget* parent)>;
    static void setContentFactory(Content content, ContentFactory factory);

    // Springs of the watched values.
    static constexpr QuorvelKit::Spring kOpenSpring{0.4, 0.82, 0};
    static constexpr QuorvelKit::Spring kAlertSpring{0.48, 0.74, 0};
    static constexpr QuorvelKit::Spring kVoiceSpring{0.45, 0.8, 0};
    // The content's fades: the panel comes in once the body has started to
    // grow and goes almost at once; the other contents cross-fade.
    static constexpr double kPanelInsertionDelay = 0.06;
    static constexpr double kPanelInsertion = 0.18;
    static constexpr double kPanelRemoval = 0.08;
    static constexpr double kContentFade = 0.2;

    explicit NotchRootView(NotchController& controller, QWidget* parent = nullptr);
    ~NotchRootView() override;

    // What the body is now (the targets of the springs).
    const NotchAppearance& appearance() const { return appearance_; }
    NotchAppearance::Input appearanceInput() const;
    // The body's frame as drawn at this moment, in view coordinates.
    QRectF bodyRect() const;
    NotchShape shape() const;
    // The flash pill's frame while it shows.
    std::optional<QRectF> pillRect() const;
    QWidget* content() const { return content_; }
    // How often the body's antialiased outline was traced (tests).
    int outlineTraces() const { return outlineTraces_; }
    // The picture of the content that went, while it fades out.
    const LeavingPicture& leavingContent() const { return leaving_; }
    // Every pixel drawn: the body and the pill. The window follows it with
    // its X11 shapes.
    QRegion visibleRegion() const { return visibleRegion_; }
    bool isAnimating() const;

Q_SIGNALS:
    void visibleRegionChanged(const QRegion& region);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Trigger { open, voice, alert, appear, sizes };
    void refresh(Trigger trigger);
    void toolChanged();
    void flashChanged();
    void placeContent();
    void framed();
    void settledCheck();
    QColor glowColor() const;
    // The glow's colour now, in its glide from one tool's to the next.
    QColor glowNow() const;
    // The colour as a premultiplied pixel.
    static QRgb glowBase(const QColor& color);
    // The glow's shape for the panel's size, and room for its tints.
    void prepareGlow();
    // Where the glow has faded out, from the body's bottom middle.
    double glowRadius() const;
    // Tints `area` (the picture's pixels) of `into`, the tinted glow or the
    // glow over black (`orMask` opaque), for the premultiplied colour `base`.
    void tintGlow(QImage& into, QRgb base, const QRect& area, QRgb orMask);
    // The glow tinted for `color`, whole.
    const QImage& glowImage(const QColor& color);
    // Tints `pixels` of the glow over black for the premultiplied colour
    // `base`, those not tinted for it already.
    void tintOverBlack(QRgb base, const QRegion& pixels);
    // The pixels of the body that its antialiased outline cannot touch.
    QRegion bodyInterior() const;
    // The black body, the glow and the outline; only black and the glow
    // inside `interior` when the paint stays there.
    void paintBody(QPainter& p, const QRectF& body, const QPainterPath& path, std::optional<QRect> interior);
    // The hairline edge of the open body.
    void paintOutline(QPainter& p, const QPainterPath& path, double open);
    struct BodyKey;
    // The picture of the body's `area` kept in `kept` for `key`, drawn
    // afresh by `draw` when the key changed.
    const QImage& keptPicture(std::optional<std::pair<BodyKey, QImage>>& kept, const BodyKey& key,
                              const QRect& area, const std::function<void(QPainter&)>& draw);
    // The glow alone, at the body's bottom middle.
    void paintGlow(QPainter& p, const QRectF& body);
    // Where the glow can show: outside it, its colour changes no pixel.
    QRegion glowReach() const;
    void updateGlowReach();
    // Where the glow's picture lies, and the part of it that is drawn.
    std::pair<QRectF, QRectF> glowPlace(const QRectF& body, const QImage& image) const;
    // A frame of the glow's colour glide, the body otherwise at rest: the
    // edge comes from a kept picture of the body without its glow.
    void paintGliding(QPainter& p, const QRectF& body, const QPainterPath& path, const QRegion& painted);

    NotchController& controller_;
    NotchState& state_;
    NotchAppearance appearance_;
    bool drawnOnce_ = false; // the controller hears of the first frame

    SpringValue width_;
    SpringValue height_;
    SpringValue topRadius_;
    SpringValue bottomRadius_;
    SpringValue openness_; // 0 closed, 1 open: the glow and the hairline edge
    SpringValue pill_;     // 0 hidden, 1 shown
    TimedValue contentOpacity_;
    TimedValue glowBlend_; // from glowFrom_ to the tool's colour
    // The glow's colour, as stored, that the glide last repainted for.
    std::optional<QRgb> glideDrawn_;
    QColor glowFrom_;
    QColor glowTo_;
    QString pillText_;
    // The glow's shape, opaque white fading out, drawn once per panel size;
    // each colour only tints it (the colour glides on every tool switch).
    QImage glowProfile_;
    std::vector<uchar> glowCoverage_;
    // The body at rest as last drawn, and what it was drawn from.
    struct BodyKey {
        QRectF body;
        NotchShape shape;
        QColor glow;
        double open = 0;
        qreal ratio = 1;
        bool operator==(const BodyKey&) const = default;
    };
    std::optional<std::pair<BodyKey, QImage>> bodyPicture_;
    // The body without its glow (black and the outline), for the frames of
    // the glow's colour glide.
    std::optional<std::pair<BodyKey, QImage>> barePicture_;
    int outlineTraces_ = 0;
    QImage glowImage_;
    // The same glow laid over black, opaque: the body's interior copies it
    // instead of blending it over a black fill.
    QImage glowOverBlack_;
    std::optional<QRgb> glowImageBase_;
    std::optional<QRgb> glowOverBlackBase_;
    QRegion overBlackTinted_; // its pixels tinted for that colour

    QPointer<QWidget> content_;
    Content contentKind_ = Content::bare;
    QString contentKey_;
    // The content before: it goes at once, its picture fades out inside
    // the body under the new content (0.08 s for the panel).
    LeavingPicture leaving_;
    QRegion visibleRegion_;

    QPoint pressAt_;
    QElapsedTimer pressTimer_;
    bool pressed_ = false;

    // QUORVEL_FRAME_STATS=1: frame intervals and paint times of each
    // change the body animates (opening, closing, a card...), printed to
    // standard error when it settles.
    struct FrameStats {
        bool enabled = false;
        bool active = false;
        QString what;
        int frames = 0;
        double firstAt = 0, lastAt = 0, maxInterval = 0, paintTotal = 0, paintMax = 0;
    } stats_;
};

} // namespace Quorvel
