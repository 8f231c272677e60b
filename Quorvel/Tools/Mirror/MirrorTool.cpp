/*
 * Shows the camera's state as one of two faces and swaps them as the state changes. Showing or
 * hiding MirrorTool starts or stops its MirrorCamera; each phase change comes back to syncFace(),
 * which drops the old face and builds either a MirrorStage or a StateHero panel. The stage owns
 * the video sink, so the sink is set on the backend when a stage is made and taken off before that
 * stage goes. A ring-light click travels from the button through the stage's callback to
 * MirrorTool, which saves the choice and hands it back to the stage.
 */
#include "Quorvel/Tools/Mirror/MirrorTool.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/KeptPicture.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Foundation/UserDefaults.h"

#include <QConicalGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>
#include <tuple>
#include <functional>

namespace Quorvel {

namespace {

constexpr double kCornerRadius = 20;
constexpr double kAspect = 16.0 / 9.0;

// The ring-light switch at the bottom of the stage.
class RingLightButton : public Component {
public:
    RingLightButton(bool on, QColor light, QWidget* parent) : Component(parent), on_(on), light_(light) {
        setPressStyle(PressStyle::springy(0.9));
        setToolTip(QStringLiteral("A brighter frame lights your face in a dark room"));
        setAccessibleName(QStringLiteral("Ring light"));
        setCursor(Qt::PointingHandCursor);
        set(on);
    }
    // The two titles differ in width, so the button resizes itself here; its position is the
    // stage's business, which is why setRingLight() calls placeButton() afterwards.
    void set(bool on) {
        on_ = on;
        setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
        resize(sizeHint());
        update();
    }
    QString title() const { return on_ ? QStringLiteral("Ring light on") : QStringLiteral("Ring light"); }
    static QFont font() { return Fonts::system(11, Fonts::Weight::semibold); }
    QSize sizeHint() const override {
        // Left padding, icon, gap, text and right padding, rounded up so the text is not cut: a
        // title 50.3 wide gives 89.3, so 90. paint() places the icon and text with the same
        // numbers, so change both together.
        const double w = 11 + 12 + 5 + QFontMetricsF(font()).horizontalAdvance(title()) + 11;
        return QSize(int(std::ceil(w)), int(std::ceil(QFontMetricsF(font()).height() + 12)));
    }

protected:
    void paint(QPainter& p) override {
        const QRectF r = QRectF(rect());
        p.fillPath(Shapes::capsule(r), on_ ? light_ : QColor::fromRgbF(0, 0, 0, 0.55f));
        const QColor ink = on_ ? QColor::fromRgbF(0, 0, 0, 0.85f) : QColor(Qt::white);
        Icons::draw(p, on_ ? Symbol("lightbulb.max.fill") : Symbol("lightbulb"),
                    QRectF(11, 0, 12, r.height()), 11, ink);
        p.setFont(font());
        p.setPen(ink);
        p.drawText(QRectF(11 + 12 + 5, 0, r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter, title());
    }

private:
    bool on_;
    QColor light_;
};

// The no-camera illustration: a dotted outline breathing in once around a
// screen with a struck-through lens.
class MirrorNoCameraArt : public QWidget {
public:
    explicit MirrorNoCameraArt(QColor accent, QWidget* parent = nullptr) : QWidget(parent), accent_(accent) {
        setObjectName(QStringLiteral("MirrorNoCameraArt"));
        setFixedSize(150, 150);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Repainted as a part of any moving picture around it (the tool's
        // switch-in), which is then not drawn whole again on every frame.
        breathe_.setOnChange([this] { GrabbedTransition::updatePart(this, rect()); });
    }

protected:
    void showEvent(QShowEvent*) override {
        // The breath runs on the first show only; on later shows breathe_ keeps the value it
        // reached.
        if (!breathed_) {
            breathed_ = true;
            breathe_.animateTo(1, 0.9, QuorvelKit::TimingCurve::easeOut());
        }
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double b = breathe_.value();
        // Only the glow's colour breathes: the outline keeps its shape, so
        // the blur is made once.
        glow_.paint(p, QRectF(rect()), Theme::withOpacity(accent_, 0.2 + 0.4 * b), 10, {},
                    [&](QPainter& g) { paintDots(g, Qt::white); });
        // Runs from 0.22 at rest to 0.5 when the breath is complete; halfway, at b = 0.5, it is
        // 0.36.
        const double dotsOpacity = 0.22 + (0.5 - 0.22) * b;
        // The dots and the screen keep their shapes through the breath (0.9 s,
        // the view's whole entrance), which changes only the dots' strength:
        // each is drawn once and copied, the dots at the breath's opacity,
        // while the painter lands on whole pixels.
        const std::optional<double> ratio = KeptPicture::wholePixelRatio(p);
        // Without a whole-pixel ratio a copied image would not land cleanly, so both parts are
        // drawn directly. Setting the `keepsStill` property to false forces the same path; left
        // unset, it counts as true.
        if (!ratio || (property("keepsStill").isValid() && !property("keepsStill").toBool())) {
            paintDots(p, Theme::withOpacity(accent_, dotsOpacity));
            paintStill(p);
            return;
        }
        // Everything the kept images depend on: a new size, pixel ratio, accent or theme redraws
        // both. Anything else that comes to affect paintDots() or paintStill() must join this key,
        // or a stale image stays on screen.
        const auto key = std::make_tuple(size(), *ratio, accent_.rgba(), int(Theme::current()));
        if (dots_.isNull() || key_ != key) {
            // Drawn in the plain accent, because the breath's strength is applied by the painter's
            // opacity when the image is copied.
            dots_ = KeptPicture::draw(size(), *ratio, [&](QPainter& q) { paintDots(q, accent_); });
            still_ = KeptPicture::draw(size(), *ratio, [&](QPainter& q) { paintStill(q); });
            key_ = key;
        }
        p.setOpacity(dotsOpacity);
        p.drawImage(QPointF(0, 0), dots_);
        p.setOpacity(1);
        p.drawImage(QPointF(0, 0), still_);
    }

private:
    QRectF outline() const {
        const QPointF c = QRectF(rect()).center();
        return {c.x() - 73, c.y() - 52, 146, 104};
    }
    // The dotted outline in `color`.
    void paintDots(QPainter& p, const QColor& color) {
        // Counts each drawing of the dots, for the glow as well as for the picture, in a property
        // that can be read from outside.
        setProperty("stillDraws", property("stillDraws").toInt() + 1);
        QPen dots(color, 3, Qt::CustomDashLine, Qt::RoundCap);
        // Dash lengths are in pen widths: at width 3 this is a 2 px dash and a 7 px gap. The round
        // caps add 1.5 px at each end, so a dot looks 5 px long with 4 px between dots.
        dots.setDashPattern({2.0 / 3, 7.0 / 3});
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        p.drawPath(Shapes::roundedRect(outline(), 22));
    }
    // The screen with its struck-through lens.
    void paintStill(QPainter& p) {
        const QPointF c = QRectF(rect()).center();
        const QRectF screen(c.x() - 60, c.y() - 39, 120, 78);
        QLinearGradient fill(screen.topLeft(), screen.bottomLeft());
        fill.setColorAt(0, Theme::withOpacity(accent_, 0.18));
        fill.setColorAt(1, Theme::withOpacity(accent_, 0.03));
        p.fillPath(Shapes::roundedRect(screen, 15), fill);
        p.setPen(QPen(Theme::withOpacity(accent_, 0.25), 1));
        p.setBrush(Qt::NoBrush);
        // Inset by half the 1 px pen, with the radius reduced to match, so the border stays inside
        // the filled shape.
        p.drawPath(Shapes::roundedRect(screen.adjusted(0.5, 0.5, -0.5, -0.5), 14.5));

        const QRectF lens(c.x() - 20, c.y() - 20, 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(lens);
        p.setPen(QPen(Theme::withOpacity(accent_, 0.6), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(lens.adjusted(1, 1, -1, -1));
        const QRectF shine(c.x() - 12, c.y() - 12, 24, 24);
        QRadialGradient g(shine.topLeft(), 22);
        // The gradient is centred on the top left corner with radius 22, so this stop lies one
        // pixel out; from there the shine fades to nothing.
        g.setColorAt(1.0 / 22, Theme::withOpacity(accent_, 0.5));
        g.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(shine);
        // The stroke through the lens.
        p.setPen(QPen(accent_, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() - 10, c.y() - 10), QPointF(c.x() + 10, c.y() + 10));
    }

    QColor accent_;
    bool breathed_ = false;
    TimedValue breathe_;
    NeonGlow glow_;
    QImage dots_;
    QImage still_;
    std::tuple<QSize, double, QRgb, int> key_;
};

} // namespace

// ----- Stage -----

MirrorStage::MirrorStage(std::optional<QString> deviceName, bool ringLight, QColor light,
                         std::function<void()> toggle, QWidget* parent)
    : QWidget(parent), deviceName_(std::move(deviceName)), ringLight_(ringLight), light_(light),
      sink_(new QVideoSink(this)), width_(ringLight ? 9 : 3) {
    setAccessibleName(QStringLiteral("Camera preview, mirrored"));
    connect(sink_, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { frameArrived(frame); });
    // The stage is the button's parent and so deletes it. button_ must be set before the width_
    // callback below can run, since placeButton() uses it.
    auto* button = new RingLightButton(ringLight, light, this);
    button->setAction(std::move(toggle));
    button_ = button;
    lit_.setOnChange([this] { update(); });
    // The button sits above the ring's inner edge, so it has to follow each step of the width's
    // spring.
    width_.setOnChange([this] {
        placeButton();
        update();
    });
}

MirrorStage::~MirrorStage() = default;

void MirrorStage::setRingLight(bool on) {
    ringLight_ = on;
    // The cast holds because the constructor stores nothing but a RingLightButton in button_; the
    // header knows it only as a Component, as the class is local to this file.
    static_cast<RingLightButton*>(button_)->set(on);
    width_.setTarget(on ? 9 : 3, Motion::kAppear);
    placeButton();
    update();
}

void MirrorStage::frameArrived(const QVideoFrame& frame) {
    // Only the newest picture is kept; nothing is stored or recorded.
    picture_ = frame.isValid() ? frame.toImage() : QImage();
    update();
}

// The largest 16:9 rectangle centred within a 10 px margin, or an empty one when no room is left.
// A 660 x 400 widget leaves 640 x 380, and 640 x 360 fits; at 660 x 320 only 300 of height is
// left, so the frame becomes about 533 x 300.
QRectF MirrorStage::frameRect() const {
    const QRectF area = QRectF(rect()).adjusted(10, 10, -10, -10);
    if (area.width() <= 0 || area.height() <= 0) return {};
    QSizeF size(area.width(), area.width() / kAspect);
    if (size.height() > area.height()) size = QSizeF(area.height() * kAspect, area.height());
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                  size.height());
}

void MirrorStage::placeButton() {
    const QRectF f = frameRect();
    const double w = width_.value();
    const QSize s = button_->sizeHint();
    // Keeps 12 px between the button and the ring's inner edge. With the frame's bottom at 380 and
    // a button 26 high, the top is at 339 for a ring of 3 and at 333 for a ring of 9.
    button_->setGeometry(int(std::round(f.center().x() - s.width() / 2.0)),
                         int(std::round(f.bottom() - w - 12 - s.height())), s.width(), s.height());
}

void MirrorStage::resizeEvent(QResizeEvent*) {
    placeButton();
}

void MirrorStage::showEvent(QShowEvent*) {
    // The frame draws itself once around the picture.
    lit_.setValue(0);
    lit_.animateTo(1, 0.9, QuorvelKit::TimingCurve::easeOut(), 0.1);
}

void MirrorStage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF f = frameRect();
    if (f.isEmpty()) return;
    const QPainterPath clip = Shapes::roundedRect(f, kCornerRadius);
    p.fillPath(clip, Qt::black);
    if (!picture_.isNull()) {
        p.save();
        p.setClipPath(clip);
        // Filled, never letter-boxed: the picture is cropped to the frame,
        // and flipped left to right like a looking-glass.
        const double scale = std::max(f.width() / picture_.width(), f.height() / picture_.height());
        // The larger ratio covers the frame in both directions: a 640 x 480 picture in a 640 x 360
        // frame has scale 1, and the clip cuts 60 px from the top and from the bottom.
        const QSizeF drawn(picture_.width() * scale, picture_.height() * scale);
        // The origin moves to the frame's centre before the flip, so the picture turns over in
        // place instead of landing outside the frame.
        p.translate(f.center());
        p.scale(-1, 1);
        p.drawImage(QRectF(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height()), picture_);
        p.restore();
    }

    const double w = width_.value();
    const double lit = lit_.value();
    if (lit > 0.001) {
        // A stroke is centred on its path, so the path is inset by half the width to put the
        // ring's outer edge on the frame's edge; at width 9 the corner radius becomes 15.5.
        const QPainterPath ring =
            Shapes::roundedRect(f.adjusted(w / 2, w / 2, -w / 2, -w / 2), kCornerRadius - w / 2);
        const double length = ring.length();
        // Starts at twelve o'clock. The first and last stops are the same colour, so no seam shows
        // there.
        QConicalGradient g(f.center(), 90);
        g.setColorAt(0, light_);
        g.setColorAt(0.25, Theme::withOpacity(light_, 0.7));
        g.setColorAt(0.5, light_);
        g.setColorAt(0.75, Theme::withOpacity(light_, 0.55));
        g.setColorAt(1, light_);
        QPen pen(QBrush(g), w, Qt::CustomDashLine, Qt::RoundCap);
        // The lit part is a single dash, followed by a gap longer than the whole ring so that no
        // second dash appears. Dashes count in pen widths: for a ring 1800 long, width 9 and lit
        // 0.5, the dash is 100 units (900 px) and the gap 201. Near the end a solid line closes
        // the ring.
        if (lit < 0.999)
            pen.setDashPattern({length * lit / w, length / w + 1});
        else
            pen.setStyle(Qt::SolidLine);
        if (Theme::isNeon()) {
            // The braces carry the values that shape the ring, since width, progress and frame
            // size all change what is blurred; the dotted outline above keeps its shape and passes
            // none.
            glow_.paint(p, QRectF(rect()), light_, ringLight_ ? 16 : 9, {w, lit, f.width(), f.height()},
                        [&](QPainter& gp) {
                            QPen white = pen;
                            white.setBrush(Qt::white);
                            gp.setPen(white);
                            gp.drawPath(ring);
                        });
        } else if (ringLight_) {
            // A soft glow of the light around the lit frame.
            for (int i = 3; i >= 1; --i) {
                // Translucent strokes from the widest to the narrowest, 27, 21 and 15 px for a
                // ring of 9; they overlap, so the glow is densest next to the ring.
                QPen soft = pen;
                soft.setWidthF(w + i * 6);
                soft.setBrush(Theme::withOpacity(light_, 0.6 * 0.18));
                // The dashes are worked out again for this wider pen: in the ring's own units the
                // glow would run ahead of the lit part.
                if (lit < 0.999)
                    soft.setDashPattern({length * lit / soft.widthF(), length / soft.widthF() + 1});
                p.setPen(soft);
                p.drawPath(ring);
            }
        }
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(ring);
    }

    if (deviceName_) {
        const QFont font = Fonts::system(10, Fonts::Weight::semibold);
        const QFontMetricsF m(font);
        // Takes off the ring and a 12 px margin on both sides, the chip's padding (16), and its
        // icon with gap (15). A 640 px frame with a ring of 3 leaves 579 for the name; a very
        // narrow frame gives 0 rather than a negative width.
        const double maxText = std::max(0.0, f.width() - 2 * (w + 12) - 16 - 15);
        const QString name = m.elidedText(*deviceName_, Qt::ElideRight, maxText);
        const QRectF chip(f.left() + w + 12, f.top() + w + 12, 8 + 10 + 5 + m.horizontalAdvance(name) + 8,
                          m.height() + 8);
        p.fillPath(Shapes::capsule(chip), QColor::fromRgbF(0, 0, 0, 0.55f));
        const QColor ink = Theme::white(0.9);
        Icons::draw(p, Symbol("camera.fill"), QRectF(chip.left() + 8, chip.top(), 10, chip.height()), 9.5,
                    ink);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(chip.left() + 8 + 10 + 5, chip.top(), chip.width(), chip.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, name);
    }
}

// ----- Tool -----

MirrorTool::MirrorTool(std::unique_ptr<CameraBackend> backend, UserDefaults& defaults, QColor accent,
                       QWidget* parent)
    : QWidget(parent), defaults_(defaults), accent_(accent),
      ringLight_(defaults.boolValue(QString::fromLatin1(kRingLightKey)).value_or(false)),
      camera_(std::move(backend)) {
    setAccessibleName(QStringLiteral("Mirror"));
    connect(&camera_, &MirrorCamera::phaseChanged, this, [this] { syncFace(); });
    // The camera has not started yet, so this builds the checking panel; the tool has a face
    // before its first show.
    syncFace();
}

MirrorTool::~MirrorTool() {
    // camera_ is destroyed right after this body, and the stage with its sink only later, along
    // with the other child widgets; the backend is therefore shut down with no sink set.
    camera_.backend().setVideoSink(nullptr);
}

QColor MirrorTool::lightColor(QColor accent) {
    return Theme::isMinimal() ? QColor::fromRgbF(1, 243.0f / 255, 224.0f / 255) : accent;
}

// With no stage on screen only the value changes; the next stage receives it in its constructor.
void MirrorTool::toggleRingLight() {
    ringLight_ = !ringLight_;
    defaults_.set(QString::fromLatin1(kRingLightKey), ringLight_);
    if (stage_) stage_->setRingLight(ringLight_);
}

void MirrorTool::syncFace() {
    const MirrorCamera::Phase phase = camera_.phase();
    // faceShown_ starts empty, so the first call gets through; after that a face is rebuilt only
    // for a different phase.
    if (faceShown_ == phase) return;
    faceShown_ = phase;
    if (stage_) camera_.backend().setVideoSink(nullptr);
    // The old face may be what asked ("Try again" changes the phase from
    // inside its own button's release): it goes once that has returned.
    for (QWidget* old : {static_cast<QWidget*>(hero_), static_cast<QWidget*>(stage_)}) {
        if (!old) continue;
        old->hide();
        old->deleteLater();
    }
    // Cleared at once, although the widgets live until their deferred deletion, so that a resize
    // or toggle in between does not reach a face on its way out.
    hero_ = nullptr;
    stage_ = nullptr;
    using Phase = MirrorCamera::Phase;
    if (phase == Phase::running) {
        stage_ = new MirrorStage(
            camera_.deviceName(), ringLight_, lightColor(accent_), [this] { toggleRingLight(); }, this);
        // MirrorCamera announces the running phase before it starts the backend, so the sink is
        // already in place when the session begins. It also sets the device name earlier, which
        // lets the stage take it in its constructor.
        camera_.backend().setVideoSink(stage_->videoSink());
        stage_->setGeometry(rect());
        stage_->show();
        return;
    }
    StateHeroContent c;
    c.eyebrow = QStringLiteral("Mirror");
    c.accent = accent_;
    const QString onThisComputer = QStringLiteral("The picture stays on this computer. Nothing is recorded.");
    QWidget* art = nullptr;
    switch (phase) {
    case Phase::checking:
        c.title = QStringLiteral("Starting the camera…");
        c.message = QStringLiteral("If Linux asks, allow camera access so Mirror can show you.");
        c.footnote = onThisComputer;
        c.footnoteSymbol = Symbol("lock.fill");
        art = new HeroGlyph(Symbol("camera.fill"), std::nullopt, accent_, true);
        break;
    case Phase::denied:
        // There is no settings page to open for a camera here: the message
        // says where access is given, without a button.
        c.title = QStringLiteral("Camera access is off");
        c.message = QStringLiteral("Allow Quorvel in system settings to check yourself before a call.");
        c.footnote = onThisComputer;
        c.footnoteSymbol = Symbol("lock.fill");
        art = new HeroGlyph(Symbol("camera.fill"), Symbol("lock.fill"), accent_, false);
        break;
    case Phase::noCamera:
        c.title = QStringLiteral("No camera connected");
        c.message = QStringLiteral("Plug in a USB webcam. Mirror turns on by itself.");
        c.actionTitle = QStringLiteral("Check again");
        c.actionSymbol = Symbol("arrow.clockwise");
        // A successful check changes the phase and so replaces this very panel while its button is
        // still handling the click; the deferred deletion above allows for that.
        c.action = [this] { camera_.start(); };
        c.footnote = QStringLiteral("Watching for a camera…");
        c.footnoteSymbol = Symbol("dot.radiowaves.left.and.right");
        art = new MirrorNoCameraArt(accent_);
        break;
    case Phase::failed:
        c.title = QStringLiteral("Couldn't start the camera");
        c.message = QStringLiteral("Another app may be using it. Close that app, then try again.");
        c.actionTitle = QStringLiteral("Try again");
        c.actionSymbol = Symbol("arrow.clockwise");
        // No session counts as configured after a failure, so start() lists the cameras and picks
        // one again.
        c.action = [this] { camera_.start(); };
        art = new HeroGlyph(Symbol("camera.fill"), Symbol("exclamationmark"), accent_, false);
        break;
    case Phase::running:
        break;
    }
    hero_ = new StateHero(c, art, this);
    hero_->setGeometry(rect());
    hero_->show();
}

// No layout manages the faces, so whichever exists is stretched over the tool by hand.
void MirrorTool::resizeEvent(QResizeEvent*) {
    if (hero_) hero_->setGeometry(rect());
    if (stage_) stage_->setGeometry(rect());
}

// Repeated show events do no harm: with the session running, start() finds the phase unchanged and
// does not start the backend a second time.
void MirrorTool::showEvent(QShowEvent*) {
    camera_.start();
}

// Stopping leaves the phase as it is, so the same face is there at the next show, and a session
// already configured runs again without a new choice of camera.
void MirrorTool::hideEvent(QHideEvent*) {
    camera_.stop();
}

} // namespace Quorvel
