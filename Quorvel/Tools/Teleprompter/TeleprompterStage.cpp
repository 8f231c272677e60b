#include "Quorvel/Tools/Teleprompter/TeleprompterStage.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTextLine>

#include <cmath>

namespace Quorvel {

namespace T = QuorvelKit::TeleprompterScroll;

// Asks the animation driver for a frame as long as it runs. When the
// driver stops every animation at once (a new frame source, motion
// reduced), the view asks again on the next turn of the event loop: the
// script keeps its pace whatever the motion setting.
class TeleprompterScriptView::Ticker : public Animation {
public:
    explicit Ticker(TeleprompterScriptView* view) : view_(view) {
        setOnChange([view] { view->update(); });
    }
    ~Ticker() override { stopTicking(); }
    void run(bool on) {
        wanted_ = on;
        if (on)
            startTicking();
        else
            stopTicking();
    }

private:
    bool step(double) override {
        changed();
        return true;
    }
    void finishNow() override {
        stopTicking();
        if (!wanted_) return;
        QPointer<TeleprompterScriptView> view(view_);
        QMetaObject::invokeMethod(
            view_,
            [view] {
                if (view) view->updateTicking();
            },
            Qt::QueuedConnection);
    }
    TeleprompterScriptView* view_;
    bool wanted_ = false;
};

namespace {

QFont scriptFont(double size) {
    return Fonts::system(size, Fonts::Weight::semibold, Fonts::Design::rounded);
}

// A round button of the control bar: a symbol in a 28-point circle.
class RoundIconButton : public Component {
public:
    RoundIconButton(Symbol symbol, const QString& label, std::function<void()> action, QWidget* parent)
        : Component(parent), symbol_(symbol) {
        setAction(std::move(action));
        setPressStyle(PressStyle::springy(0.86));
        setFixedSize(28, 28);
        setToolTip(label);
        setAccessibleName(label);
    }

protected:
    void paint(QPainter& p) override {
        const QRectF r(0, 0, 28, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(0.08));
        p.drawEllipse(r);
        Icons::draw(p, symbol_, r, 11, Palette::text());
    }

private:
    Symbol symbol_;
};

// Play or pause: a 32-point circle in the accent, glowing under neon. The
// widget is larger than the circle so the glow has room.
class PlayButton : public Component {
public:
    static constexpr int kMargin = 7;
    PlayButton(QColor accent, std::function<void()> action, QWidget* parent)
        : Component(parent), accent_(accent) {
        setAction(std::move(action));
        setPressStyle(PressStyle::springy(0.86));
        setFixedSize(32 + 2 * kMargin, 32 + 2 * kMargin);
        setPlaying(false);
    }
    void setPlaying(bool playing) {
        playing_ = playing;
        setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
        update();
    }

protected:
    // Around the circle, not the glow's room.
    QRectF focusRingRect() const override {
        return QRectF(kMargin, kMargin, 32, 32).adjusted(-2.5, -2.5, 2.5, 2.5);
    }
    // The stage holds the keyboard, and Space plays or pauses: while the
    // keyboard is in use the ring sits around this button, the one Space
    // stands for.
    void paintEvent(QPaintEvent* event) override {
        Component::paintEvent(event);
        const QWidget* stage = parentWidget() ? parentWidget()->parentWidget() : nullptr;
        if (ringShows() || !stage || !FocusVisible::ringShows(stage)) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintFocusRing(p, focusRingRect(), focusRingRadius());
    }
    void paint(QPainter& p) override {
        const QRectF circle(kMargin, kMargin, 32, 32);
        glow_.paint(p, QRectF(rect()), accent_, 7, {circle.x(), circle.y()}, [&](QPainter& g) {
            g.setPen(Qt::NoPen);
            g.setBrush(Qt::white);
            g.drawEllipse(circle);
        });
        p.setPen(Qt::NoPen);
        p.setBrush(accent_);
        p.drawEllipse(circle);
        Icons::draw(p, playing_ ? Symbol("pause.fill") : Symbol("play.fill"), circle, 13,
                    QColor::fromRgbF(0, 0, 0, 0.88));
    }

private:
    QColor accent_;
    bool playing_ = false;
    NeonGlow glow_;
};

class BarSeparator : public QWidget {
public:
    explicit BarSeparator(QWidget* parent) : QWidget(parent) { setFixedSize(1 + 4, 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRectF(2, 0, 1, 18), Theme::white(0.08));
    }
};

// The capsule behind the control bar's items.
class BarSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        p.fillPath(Shapes::capsule(r), QColor::fromRgbF(0.07, 0.07, 0.07, 1));
        QPen pen(Theme::white(Theme::isMinimal() ? 0.07 : 0.06), 1);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(Shapes::capsule(r.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

// Dims the control bar: the capsule in the panel's black at 1 − opacity
// over the bar's items. The bar stands where the script has faded out, so
// this reads as the bar's own opacity without a graphics effect (which
// would render the whole bar off screen on every change).
class BarDimmer : public QWidget {
public:
    explicit BarDimmer(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void setOpacity(double opacity) {
        if (opacity == opacity_) return;
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (opacity_ >= 1) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(Shapes::capsule(QRectF(rect())),
                   QColor::fromRgbF(0, 0, 0, 1 - std::clamp(opacity_, 0.0, 1.0)));
    }

private:
    double opacity_ = 1;
};

// A small filled triangle pointing right (or left) at the reading line.
void drawMarker(QPainter& p, const QPointF& tip, double size, bool pointsRight, const QColor& color) {
    QPainterPath path;
    const double back = pointsRight ? tip.x() - size * 0.8 : tip.x() + size * 0.8;
    path.moveTo(tip);
    path.lineTo(back, tip.y() - size / 2);
    path.lineTo(back, tip.y() + size / 2);
    path.closeSubpath();
    p.fillPath(path, color);
}

} // namespace

// MARK: script view

TeleprompterScriptView::TeleprompterScriptView(TeleprompterStore& store, QColor accent, QWidget* parent)
    : QWidget(parent), store_(store), accent_(accent), ticker_(std::make_unique<Ticker>(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAccessibleName(QStringLiteral("Script"));
    setToolTip(QString());
    setWhatsThis(QStringLiteral("Tap to play or pause scrolling"));
    setCursor(Qt::PointingHandCursor);
}

TeleprompterScriptView::~TeleprompterScriptView() = default;

double TeleprompterScriptView::textWidth() const {
    return std::max(double(width()) - 60, 0.0);
}

bool TeleprompterScriptView::ticking() const {
    return ticker_->isAnimating();
}

double TeleprompterScriptView::markerY() const {
    return T::kReadingLine * height() + 0.55 * store_.layoutFontSize() - 4;
}

double TeleprompterScriptView::progressWidth() const {
    return std::max(store_.progress(store_.now()) * 0.3 * width(), 3.0);
}

void TeleprompterScriptView::sync() {
    if (store_.script() != laidScript_ || store_.layoutFontSize() != laidSize_ || textWidth() != laidWidth_)
        relayout();
    setAccessibleDescription(store_.playing() ? QStringLiteral("Scrolling") : QStringLiteral("Paused"));
    updateTicking();
    update();
}

void TeleprompterScriptView::updateTicking() {
    ticker_->run(store_.playing() && isVisible());
}

void TeleprompterScriptView::relayout() {
    laidScript_ = store_.script();
    laidSize_ = store_.layoutFontSize();
    laidWidth_ = textWidth();
    ++layouts_;
    QString text = laidScript_;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout_ = std::make_unique<QTextLayout>(text, scriptFont(laidSize_));
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
    lineTops_.clear();
    const double spacing = 0.28 * laidSize_;
    double y = 0;
    layout_->beginLayout();
    for (;;) {
        QTextLine line = layout_->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(laidWidth_);
        if (!lineTops_.empty()) y += spacing;
        line.setPosition(QPointF(0, y));
        lineTops_.push_back(y);
        y += line.height();
    }
    layout_->endLayout();
    measured_ = laidScript_.isEmpty() ? 0 : y;
    store_.setContentHeight(measured_);
}

void TeleprompterScriptView::resizeEvent(QResizeEvent*) {
    store_.setViewportHeight(height());
    sync();
}

void TeleprompterScriptView::showEvent(QShowEvent*) {
    store_.setViewportHeight(height());
    sync();
}

void TeleprompterScriptView::hideEvent(QHideEvent*) {
    ticker_->run(false);
}

void TeleprompterScriptView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // The stage takes the keyboard so Space toggles too.
    KeyboardFocus::request(this);
    if (parentWidget()) parentWidget()->setFocus(Qt::MouseFocusReason);
    store_.togglePlay();
}

void TeleprompterScriptView::paintEvent(QPaintEvent*) {
    const double w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    const auto t = store_.now();
    const double offset = store_.offset(t);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(w * ratio)), int(std::ceil(h * ratio)));
    if (buffer_.size() != pixels) {
        buffer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        buffer_.setDevicePixelRatio(ratio);
    }
    buffer_.fill(Qt::transparent);
    {
        QPainter b(&buffer_);
        b.setRenderHint(QPainter::Antialiasing);
        b.setRenderHint(QPainter::TextAntialiasing);
        b.setClipRect(QRectF(0, 0, w, h));
        if (layout_ && !lineTops_.empty()) {
            b.setPen(Palette::text());
            const QPointF origin((w - laidWidth_) / 2, T::kReadingLine * h - offset);
            // Only the lines inside the viewport are drawn: a long script
            // costs no more a frame than a short one.
            auto first = std::upper_bound(lineTops_.begin(), lineTops_.end(), -origin.y() - 4 * laidSize_);
            std::size_t i = first == lineTops_.begin() ? 0 : std::size_t(first - lineTops_.begin()) - 1;
            for (; i < lineTops_.size(); ++i) {
                if (origin.y() + lineTops_[i] > h) break;
                layout_->lineAt(int(i)).draw(&b, origin);
            }
        }
        // Fade in at the top and out at the bottom.
        b.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(0, 0, 0, h);
        mask.setColorAt(0, Qt::transparent);
        mask.setColorAt(0.16, Qt::black);
        mask.setColorAt(0.72, Qt::black);
        mask.setColorAt(0.97, Qt::transparent);
        mask.setColorAt(1, Qt::transparent);
        b.fillRect(QRectF(0, 0, w, h), mask);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(QPointF(0, 0), buffer_);

    // Progress, centred 4 points below the top.
    const QRectF track((w - 0.3 * w) / 2, 4, 0.3 * w, 3);
    p.fillPath(Shapes::capsule(track), Theme::white(0.09));
    const QRectF fill(track.left(), track.top(), std::max(store_.progress(t) * 0.3 * w, 3.0), 3);
    if (Theme::isNeon()) {
        for (const auto& shadow : NeonGlow::shadows(accent_, 4, ThemeStyle::neon)) {
            // A thin bar: a soft halo drawn as widening translucent capsules.
            QColor c = shadow.color;
            c.setAlphaF(c.alphaF() * 0.35);
            p.fillPath(Shapes::capsule(fill.adjusted(-shadow.radius / 2, -shadow.radius / 2,
                                                     shadow.radius / 2, shadow.radius / 2)),
                       c);
        }
    }
    p.fillPath(Shapes::capsule(fill), accent_);

    // The reading line's markers.
    const double y = markerY();
    QColor marker = accent_;
    marker.setAlphaF(marker.alphaF() * 0.85);
    drawMarker(p, QPointF(8 + 6.4, y + 4), 8, true, marker);
    drawMarker(p, QPointF(w - 8 - 6.4, y + 4), 8, false, marker);
}

// MARK: stage

TeleprompterStage::TeleprompterStage(TeleprompterStore& store, QColor accent, QWidget* parent)
    : QWidget(parent), store_(store), accent_(accent) {
    setFocusPolicy(Qt::ClickFocus);
    // A click anywhere on the stage, its buttons included, gives it the
    // keyboard.
    KeyboardFocus::followClicks(this);
    // Space plays and pauses whenever the stage shows and the window has
    // the keyboard, wherever in the panel it is: after a tool switch from
    // the dock or the hot key too. A control the keyboard is on keeps
    // Space for itself (a button, a field), and so does the dock's button
    // of another tool.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setContext(Qt::WindowShortcut);
    space->setAutoRepeat(false);
    connect(space, &QShortcut::activated, this, [this] { store_.togglePlay(); });
    script_ = new TeleprompterScriptView(store, accent, this);
    // A click on the script plays and pauses: so do Space and Return on it.
    Keyboard::makeReachable(script_, 12, [this] { store_.togglePlay(); });
    bar_ = new BarSurface(this);
    bar_->setAttribute(Qt::WA_Hover);
    bar_->installEventFilter(this);
    auto* play = new PlayButton(
        accent, [this] { store_.togglePlay(); }, bar_);
    play_ = play;
    restart_ = new RoundIconButton(
        "backward.end.fill", QStringLiteral("Back to start"), [this] { store_.restart(); }, bar_);
    namespace TS = QuorvelKit::TeleprompterScroll;
    speed_ = new StepChip(
        Symbol("hare.fill"), store.speedLabel(), accent, TS::canDecreaseSpeed(store.speed()),
        TS::canIncreaseSpeed(store.speed()), QStringLiteral("Speed"),
        [this] { store_.stepSpeed(-TS::kSpeedStep); }, [this] { store_.stepSpeed(TS::kSpeedStep); }, bar_);
    size_ = new StepChip(
        Symbol("textformat.size"), QString::fromStdString(TS::fontSizeLabel(store.fontSize(), false)), accent,
        TS::canDecreaseFontSize(store.fontSize()), TS::canIncreaseFontSize(store.fontSize()),
        QStringLiteral("Text size"), [this] { store_.stepFontSize(-TS::kFontSizeStep); },
        [this] { store_.stepFontSize(TS::kFontSizeStep); }, bar_);
    edit_ = new RoundIconButton(
        "pencil", QStringLiteral("Edit script"), [this] { store_.editScript(); }, bar_);
    new BarSeparator(bar_);
    new BarSeparator(bar_);
    auto* dimmer = new BarDimmer(bar_);
    dimmer_ = dimmer;
    barOpacity_.setOnChange([this] { barMoved(); });
    barHover_.setOnChange([this] { barMoved(); });
    wasPlaying_ = store.playing();
    barOpacity_.setValue(barOpacityTarget());
    barHover_.setValue(barOpacityTarget());
    dimmer->setOpacity(barOpacity_.value());
    connect(&store_, &TeleprompterStore::changed, this, [this] { sync(); });
    sync();
}

double TeleprompterStage::barOpacityTarget() const {
    return store_.playing() && !hover_ ? 0.55 : 1.0;
}

void TeleprompterStage::barMoved() {
    static_cast<BarDimmer*>(dimmer_)->setOpacity(barOpacity());
}

double TeleprompterStage::barOpacity() const {
    return barSpringLast_ ? barHover_.value() : barOpacity_.value();
}

void TeleprompterStage::sync() {
    namespace TS = QuorvelKit::TeleprompterScroll;
    static_cast<PlayButton*>(play_)->setPlaying(store_.playing());
    speed_->setValue(store_.speedLabel());
    speed_->setLimits(TS::canDecreaseSpeed(store_.speed()), TS::canIncreaseSpeed(store_.speed()));
    size_->setValue(QString::fromStdString(TS::fontSizeLabel(store_.fontSize(), false)));
    size_->setLimits(TS::canDecreaseFontSize(store_.fontSize()), TS::canIncreaseFontSize(store_.fontSize()));
    if (store_.playing() != wasPlaying_) {
        wasPlaying_ = store_.playing();
        const double drawn = barOpacity();
        barSpringLast_ = false;
        barHover_.setValue(barOpacityTarget());
        barOpacity_.setValue(drawn);
        barOpacity_.animateTo(barOpacityTarget(), 0.3, QuorvelKit::TimingCurve::easeInOut());
    }
    script_->sync();
    layoutChildren();
}

void TeleprompterStage::layoutChildren() {
    script_->setGeometry(rect());
    // The bar's items in a row, 6 apart, 5 points of padding.
    const auto children = bar_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QWidget* separators[2] = {nullptr, nullptr};
    int found = 0;
    for (QWidget* child : children)
        if (dynamic_cast<BarSeparator*>(child) && found < 2) separators[found++] = child;
    // (the dimmer is laid over the items below)
    const int glow = PlayButton::kMargin;
    std::vector<QWidget*> items{play_, restart_, separators[0], speed_, size_, separators[1], edit_};
    double x = 5 - glow;
    const double barHeight = 32 + 10;
    for (QWidget* item : items) {
        if (!item) continue;
        const QSize size = item == speed_ || item == size_ ? item->sizeHint() : item->size();
        item->setGeometry(int(std::round(x)), int(std::round((barHeight - size.height()) / 2)), size.width(),
                          size.height());
        item->resize(size);
        x += size.width() + 6;
        if (item == play_) x -= glow;
    }
    const double barWidth = x - 6 + 5;
    bar_->setGeometry(int(std::round((width() - barWidth) / 2)), int(height() - 2 - barHeight),
                      int(std::round(barWidth)), int(barHeight));
    dimmer_->setGeometry(bar_->rect());
    dimmer_->raise();
    bar_->raise();
}

void TeleprompterStage::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void TeleprompterStage::keyPressEvent(QKeyEvent* event) {
    // The stage itself has the keyboard (a click on it) while its window's
    // shortcuts are not live: Space still plays and pauses.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        store_.togglePlay();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TeleprompterStage::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    play_->update();
}

void TeleprompterStage::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    play_->update();
}

bool TeleprompterStage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bar_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave ||
                            event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)) {
        const bool hover = event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter;
        if (hover != hover_) {
            hover_ = hover;
            const double drawn = barOpacity();
            barOpacity_.setValue(barOpacityTarget());
            if (!barSpringLast_) barHover_.setValue(drawn);
            barSpringLast_ = true;
            barHover_.setTarget(barOpacityTarget(), Motion::kPress);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Quorvel
