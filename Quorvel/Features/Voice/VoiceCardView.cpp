#include "Quorvel/Features/Voice/VoiceCardView.h"

#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Features/Voice/VoiceCenter.h"
#include "Quorvel/Features/Voice/VoiceSettings.h"
#include "Quorvel/Features/Voice/VoiceSpeaker.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"

#include "QuorvelKit/Home/HomeGrid.h"

#include <QConicalGradient>
#include <QEvent>
#include <QFontMetricsF>
#include <QEnterEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Quorvel {

namespace L = VoiceLayout;
using Fonts::Weight;

namespace {

constexpr double kSide = 20;
constexpr double kChipSpacing = 6;

void drawSymbol(QPainter& p, std::string_view name, const QRectF& rect, double size, const QColor& color) {
    Icons::draw(p, Symbol::namedOrFallback(name), rect, size, color);
}

// One line of text elided in `mode`, drawn left-aligned and vertically
// centred in `rect`.
void drawLine(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
              Qt::TextElideMode mode = Qt::ElideRight, Qt::Alignment align = Qt::AlignLeft) {
    p.setFont(font);
    p.setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, mode, rect.width());
    p.drawText(rect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

double chipWidth(const VoiceChip& chip, bool busy, bool done) {
    const QFontMetricsF fm(Fonts::system(11, Weight::semibold));
    return 10 + 10 + 4 + fm.horizontalAdvance(L::chipLabel(chip, busy, done)) + 20;
}

// The clock the orb and the dots follow, in seconds since the reference
// date: keyed to the wall clock so a turning orb does not restart when it
// appears.
double wallSeconds() {
    return L::referenceSeconds(Clock::shared().now().unixSeconds);
}

} // namespace

// Keeps the store behind a widget answer's Home card fed while the card is
// on screen: the tool's Home appearance when it shows, its matching release
// when it hides or goes. The release is kept from the appearance, so it
// gives back exactly what was taken, once, even if the registry changes
// meanwhile; a tool that only refreshes once has no release to run.
class VoiceWidgetWatch : public QObject {
public:
    VoiceWidgetWatch(QWidget* view, std::function<void()> appear, std::function<void()> disappear)
        : view_(view), appear_(std::move(appear)), disappear_(std::move(disappear)) {
        view->installEventFilter(this);
        if (view->isVisible()) enter();
    }
    ~VoiceWidgetWatch() override {
        if (view_) view_->removeEventFilter(this);
        leave();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::Show) enter();
        if (watched == view_ && event->type() == QEvent::Hide) leave();
        return false;
    }

private:
    // A store that throws is logged; the card stays on screen.
    static void guarded(const std::function<void()>& step, const char* what) {
        if (!step) return;
        try {
            step();
        } catch (const std::exception& error) {
            qWarning("voice card: widget %s failed: %s", what, error.what());
        } catch (...) {
            qWarning("voice card: widget %s failed", what);
        }
    }
    void enter() {
        if (counted_) return;
        counted_ = true;
        guarded(appear_, "appear");
    }
    void leave() {
        if (!counted_) return;
        counted_ = false;
        guarded(disappear_, "disappear");
    }

    QPointer<QWidget> view_;
    std::function<void()> appear_;
    std::function<void()> disappear_;
    bool counted_ = false;
};

// Moves a turning orb or the thinking dots on, frame by frame on the one
// animation driver, repainting only when the shown time changes by a whole
// step (1/30 s for the orb, 1/20 s for the dots). It runs only while its
// view is on screen and something on it moves.
class VoiceTimeline : public Animation {
public:
    VoiceTimeline(QWidget& view, double& t) : view_(view), t_(t) {}
    void run(bool on, double stepsPerSecond) {
        steps_ = stepsPerSecond;
        if (on && !isAnimating()) {
            startTicking();
            step(0);
        } else if (!on && isAnimating()) {
            stopTicking();
        }
    }

private:
    bool step(double) override {
        const double t = std::floor(wallSeconds() * steps_) / steps_;
        if (t != t_) {
            t_ = t;
            view_.update();
        }
        return true;
    }
    void finishNow() override { stopTicking(); }

    QWidget& view_;
    double& t_;
    double steps_ = 30;
};

void paintVoiceOrb(QPainter& p, const QRectF& rect, L::OrbState state, float level, double t) {
    const ThemeStyle look = Theme::current();
    const QColor accent = L::accent(look);
    const double size = rect.width();
    const double scale = L::orbScale(state, level, t);
    const QPointF c = rect.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(c);
    p.scale(scale, scale);
    if (look == ThemeStyle::neon) {
        // The glow: soft rings of the accent around the orb.
        for (int i = 3; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::withOpacity(accent, 0.08));
            const double r = size / 2 + 0.1 * size * i;
            p.drawEllipse(QPointF(), r, r);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withOpacity(accent, 0.14));
    p.drawEllipse(QPointF(), size / 2, size / 2);
    const double ring = L::orbRingWidth(size);
    QConicalGradient gradient(QPointF(), -L::orbAngle(state, t));
    gradient.setColorAt(0, accent);
    gradient.setColorAt(1.0 / 3, L::orbSecond(look));
    gradient.setColorAt(2.0 / 3, Theme::withOpacity(accent, 0.2));
    gradient.setColorAt(1, accent);
    QPen pen(QBrush(gradient), ring, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double r = size / 2 - ring / 2;
    p.drawEllipse(QPointF(), r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QPointF(), 0.15 * size, 0.15 * size);
    p.restore();
}

// ---- strip

VoiceStripView::VoiceStripView(QSizeF closed, QWidget* parent)
    : QWidget(parent), timeline_(std::make_unique<VoiceTimeline>(*this, t_)), closed_(closed) {
    const QSizeF s = L::size(VoicePhase::listening, nullptr, closed, closed);
    setFixedSize(s.toSize());
    for (Animation* a : std::initializer_list<Animation*>{&level_, &transcriptFade_, &wordFade_})
        a->setOnChange([this] { update(); });
    // A fade is not motion: the texts still cross-fade under Reduce Motion.
    transcriptFade_.setMovesUnderReduceMotion(true);
    wordFade_.setMovesUnderReduceMotion(true);
}

double VoiceStripView::transcriptFade() const {
    return std::clamp(transcriptFade_.value(), 0.0, 1.0);
}

double VoiceStripView::wordFade() const {
    return std::clamp(wordFade_.value(), 0.0, 1.0);
}

VoiceStripView::~VoiceStripView() = default;

void VoiceStripView::setPhase(VoicePhase phase) {
    if (L::stripWord(phase) != L::stripWord(phase_)) {
        previousPhase_ = phase_;
        wordFade_.setValue(0);
        if (isVisible())
            wordFade_.setTarget(1, VoiceCenter::kSharedSpring);
        else
            wordFade_.setValue(1);
    }
    phase_ = phase;
    updateTicking();
    update();
}

bool VoiceStripView::isTicking() const {
    return timeline_->isAnimating();
}

void VoiceStripView::updateTicking() {
    // Listening moves only with the level; thinking turns the orb (30 a
    // second) and pulses the dots (20 a second).
    timeline_->run(isVisible() && phase_ == VoicePhase::thinking, 30);
}

void VoiceStripView::showEvent(QShowEvent*) {
    updateTicking();
}

void VoiceStripView::hideEvent(QHideEvent*) {
    // Off screen nothing moves: every ease ends where it was going.
    level_.setValue(level_.target());
    transcriptFade_.setValue(1);
    wordFade_.setValue(1);
    updateTicking();
}
void VoiceStripView::setTranscript(const QString& transcript) {
    if (transcript == transcript_) return;
    previousTranscript_ = transcript_;
    transcript_ = transcript;
    // Off screen nothing eases: the new text is simply there.
    transcriptFade_.setValue(isVisible() ? 0 : 1);
    if (isVisible()) transcriptFade_.animateTo(1, kTranscriptEase, QuorvelKit::TimingCurve::easeOut());
    update();
}
void VoiceStripView::setLevel(float level) {
    // A level that is not a number is as quiet as silence.
    const double target = std::isfinite(level) ? double(level) : 0.0;
    // The center republishes the same level with every other change; only
    // a new level starts a new ease.
    if (target == level_.target()) return;
    if (isVisible())
        level_.animateTo(target, kLevelEase, QuorvelKit::TimingCurve::easeOut());
    else
        level_.setValue(target);
}
void VoiceStripView::setTime(double t) {
    t_ = t;
    update();
}

void VoiceStripView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor accent = L::accent(Theme::current());
    const double h = closed_.height();
    const bool thinking = phase_ == VoicePhase::thinking;

    // Left part: orb and word, 82 wide after a 16 pt inset.
    const QRectF left(16, 0, 82, h);
    const float level = float(level_.value());
    paintVoiceOrb(p, QRectF(left.left(), (h - 18) / 2, 18, 18),
                  thinking ? L::OrbState::thinking : L::OrbState::listening, level, t_);
    const QRectF wordRect(left.left() + 18 + 7, 0, left.width() - 25, h);
    const double word = wordFade();
    if (word < 1) {
        p.setOpacity(1 - word);
        drawLine(p, wordRect, L::stripWord(previousPhase_), Fonts::system(11, Weight::semibold),
                 Palette::secondary());
    }
    p.setOpacity(word);
    drawLine(p, wordRect, L::stripWord(phase_), Fonts::system(11, Weight::semibold), Palette::secondary());
    p.setOpacity(1);

    // Right part: level bars or dots, centred in 82 pt before a 16 pt inset.
    const QRectF right(16 + 82 + closed_.width(), 0, 82, h);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    if (!thinking) {
        const double total = 5 * 3 + 4 * 3;
        double x = right.center().x() - total / 2;
        for (double factor : L::kLevelShape) {
            const double bh = L::levelBarHeight(level, factor);
            const QRectF bar(x, h / 2 - bh / 2, 3, bh);
            if (Theme::isNeon()) {
                p.setBrush(Theme::withOpacity(accent, 0.35));
                p.drawRoundedRect(bar.adjusted(-2, -2, 2, 2), 3.5, 3.5);
                p.setBrush(accent);
            }
            p.drawRoundedRect(bar, 1.5, 1.5);
            x += 6;
        }
    } else {
        const double total = 3 * 5 + 2 * 4;
        double x = right.center().x() - total / 2;
        for (int i = 0; i < 3; ++i) {
            // The dots step 20 times a second, the orb 30.
            p.setBrush(Theme::withOpacity(accent, L::dotOpacity(i, std::floor(t_ * 20) / 20)));
            p.drawEllipse(QRectF(x, h / 2 - 2.5, 5, 5));
            x += 9;
        }
    }

    // The text line under the camera; a long transcript keeps its end. A
    // new transcript (or the placeholder) cross-fades over the old.
    const QRectF line(22, h, width() - 44, height() - h);
    const auto drawText = [&](const QString& text, double opacity) {
        if (opacity <= 0.001) return;
        p.setOpacity(opacity);
        if (text.isEmpty())
            drawLine(p, line, L::kPlaceholder, Fonts::system(12.5), Palette::tertiary(), Qt::ElideLeft,
                     Qt::AlignHCenter);
        else
            drawLine(p, line, text, Fonts::system(12.5, Weight::medium), Palette::text(), Qt::ElideLeft,
                     Qt::AlignHCenter);
    };
    const double fade = transcriptFade();
    if (fade < 1) drawText(previousTranscript_, 1 - fade);
    drawText(transcript_, fade);
    p.setOpacity(1);
}

// ---- card

VoiceAnswerCardView::VoiceAnswerCardView(const VoiceAnswer& answer, QSizeF closed, QWidget* parent,
                                         const ToolRegistry* registry)
    : QWidget(parent), timeline_(std::make_unique<VoiceTimeline>(*this, t_)), answer_(answer),
      closed_(closed) {
    const QSizeF s = L::size(VoicePhase::answer, &answer, closed, QSizeF(640, 420));
    resize(s.toSize());

    entrance_.setOnChange([this] { entranceMoved(); });
    hoverValue_.setOnChange([this] { update(dismissRect().adjusted(-3, -3, 3, 3).toAlignedRect()); });
    lineFade_.setOnChange([this] { update(); });
    // A fade is not motion: the main line still cross-fades under Reduce
    // Motion (the entrance's slide and the button's growth jump).
    lineFade_.setMovesUnderReduceMotion(true);

    if (const QuorvelKit::HomeWidget* kind = answer_.card.widgetKind()) {
        // The tool's own Home card, as the dashboard shows it, found
        // through the registry the application filled. It ignores the
        // pointer: a tap on it is a tap on the card. Without a registry, or
        // with no tool for the widget, the card keeps the widget's title.
        std::optional<std::string> place;
        if (registry)
            if (auto name = registry->homeCardTrailing(*kind)) place = name->toStdString();
        std::optional<QString> trailing;
        if (auto text = QuorvelKit::HomeGrid::trailing(*kind, place))
            trailing = QString::fromStdString(*text);
        const std::string_view title = QuorvelKit::HomeGrid::title(*kind);
        widgetCard_ =
            new WidgetCard(QuorvelKit::tool(*kind), QString::fromUtf8(title.data(), qsizetype(title.size())),
                           trailing, {}, registry ? registry->makeHomeCard(*kind, nullptr) : nullptr, this);
        widgetCard_->setObjectName(QStringLiteral("VoiceWidgetCard"));
        widgetCard_->setAttribute(Qt::WA_TransparentForMouseEvents);
        placeWidget();
        if (const ToolModule* module = registry ? registry->homeCardModule(*kind) : nullptr)
            widgetWatch_ = std::make_unique<VoiceWidgetWatch>(widgetCard_, module->homeCard->appear,
                                                              module->homeCard->disappear);
    }
}

VoiceAnswerCardView::~VoiceAnswerCardView() {
    // The store's viewer goes with the card, before the card's children.
    widgetWatch_.reset();
    if (auto* t = GrabbedTransition::find(this)) t->setFrame(this, {});
}

QRectF VoiceAnswerCardView::widgetRect() const {
    return QRectF(kSide, bodyTop() + 10, width() - 2 * kSide, 118);
}

void VoiceAnswerCardView::placeWidget() {
    if (widgetCard_) widgetCard_->setGeometry(widgetRect().toAlignedRect());
}

double VoiceAnswerCardView::entranceOpacity() const {
    return std::clamp(entrance_.value(), 0.0, 1.0);
}

double VoiceAnswerCardView::entranceOffset() const {
    return -kEntranceRise * (1 - entrance_.value());
}

double VoiceAnswerCardView::dismissOpacity() const {
    return std::clamp(hoverValue_.value(), 0.0, 1.0);
}

double VoiceAnswerCardView::dismissScale() const {
    // The button grows from (almost) nothing about its centre.
    return std::max(hoverValue_.value(), 0.00001);
}

double VoiceAnswerCardView::lineFade() const {
    return std::clamp(lineFade_.value(), 0.0, 1.0);
}

void VoiceAnswerCardView::entranceMoved() {
    // The card and everything in it (the Home card too) fade and slide as
    // one picture; once in place it paints itself again.
    const GrabbedTransition::Frame frame{entranceOpacity(), QPointF(0, entranceOffset()), 1};
    GrabbedTransition* t = frame.atRest() ? GrabbedTransition::find(this) : GrabbedTransition::of(this);
    if (t) t->setFrame(this, frame);
}

void VoiceAnswerCardView::setFlags(bool speaking, bool undone, bool confirming) {
    speaking_ = speaking;
    confirming_ = confirming;
    if (undone != undone_) {
        // The main line (and the detail line with it) cross-fades to what
        // the undo says, on the spring that marks an answer undone.
        const QString before = L::mainLine(answer_, undone_);
        previousDetail_ = L::detailLine(answer_, undone_);
        undone_ = undone;
        previousLine_ = before;
        lineFade_.setValue(0);
        if (isVisible())
            lineFade_.setTarget(1, VoiceCenter::kSharedSpring);
        else
            lineFade_.setValue(1);
        placeWidget();
    }
    updateTicking();
    update();
}

bool VoiceAnswerCardView::isTicking() const {
    return timeline_->isAnimating();
}

void VoiceAnswerCardView::updateTicking() {
    // Only a speaking orb moves on the card.
    timeline_->run(isVisible() && speaking_, 30);
}

void VoiceAnswerCardView::showEvent(QShowEvent*) {
    if (!entered_) {
        // Once in the card's life: it fades in while it slides down into
        // place, after a short pause.
        entered_ = true;
        entrance_.animateTo(1, kEntranceDuration, QuorvelKit::TimingCurve::easeOut(), kEntranceDelay);
        entranceMoved();
    }
    updateTicking();
}

void VoiceAnswerCardView::hideEvent(QHideEvent*) {
    // Off screen nothing moves: every value ends where it was going.
    entrance_.setValue(entrance_.target());
    hoverValue_.setValue(hoverValue_.target());
    lineFade_.setValue(1);
    updateTicking();
}
void VoiceAnswerCardView::setHover(bool hover) {
    if (hover == hover_) return;
    hover_ = hover;
    if (isVisible())
        hoverValue_.setTarget(hover ? 1 : 0, Motion::kPress);
    else
        hoverValue_.setValue(hover ? 1 : 0);
    update();
}
void VoiceAnswerCardView::setOffline(bool offline) {
    offlineProbe = [offline] { return offline; };
    update();
}

double VoiceAnswerCardView::bodyTop() const {
    double y = closed_.height() + 10 + 22;
    if (answer_.detail) y += 18;
    // The card's height kept room for a second line when either text wraps.
    const double lineWidth = L::mainLineWidth(width());
    if (L::mainLines(answer_.text, lineWidth).size() > 1 ||
        L::mainLines(answer_.undoneText, lineWidth).size() > 1)
        y += L::kMainLineStep;
    return y;
}

double VoiceAnswerCardView::buttonsTop() const {
    double y = bodyTop();
    if (const auto rows = L::shownRows(answer_); !rows.empty())
        y += 10 + 26 * double(rows.size());
    else if (answer_.card.statValue())
        y += 10 + 40;
    else if (answer_.card.widgetKind())
        y += 10 + 118;
    return y + 8;
}

QRectF VoiceAnswerCardView::dismissRect() const {
    return QRectF(width() - kSide - 14, closed_.height() + 10 + 3, 14, 14);
}

void VoiceAnswerCardView::enterEvent(QEnterEvent*) {
    setHover(true);
    if (onHover) onHover(true);
}

void VoiceAnswerCardView::leaveEvent(QEvent*) {
    setHover(false);
    if (onHover) onHover(false);
}

void VoiceAnswerCardView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    if (hover_ && dismissRect().adjusted(-4, -4, 4, 4).contains(at)) {
        if (onDismiss) onDismiss();
        return;
    }
    const auto chips = L::shownChips(answer_);
    const auto rects = chipRects();
    for (std::size_t i = 0; i < chips.size(); ++i) {
        if (!rects[i].contains(at)) continue;
        // A button takes its own taps, even while it is disabled.
        if (L::chipEnabled(chips[i], confirming_, undone_) && onChip) onChip(chips[i]);
        return;
    }
    if (onTap) onTap();
}

std::vector<QRectF> VoiceAnswerCardView::chipRects() const {
    std::vector<QRectF> rects;
    double x = kSide;
    for (const VoiceChip& chip : L::shownChips(answer_)) {
        const double w = chipWidth(chip, confirming_, undone_);
        rects.emplace_back(x, buttonsTop(), w, 24);
        x += w + kChipSpacing;
    }
    return rects;
}

void VoiceAnswerCardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const ThemeStyle look = Theme::current();
    const QColor tone = L::toneColor(answer_.tone, answer_.tool, look);
    const double top = closed_.height() + 10;

    // Header: orb, lines, marks.
    paintVoiceOrb(p, QRectF(kSide, top + 1, 22, 22), speaking_ ? L::OrbState::speaking : L::OrbState::still,
                  0, t_);
    double marksRight = width() - kSide;
    if (const double shown = dismissOpacity(); hover_ || shown > 0.001) {
        // The dismiss button comes and goes with the hover, fading while it
        // grows from its centre.
        const QRectF r = dismissRect();
        p.save();
        p.setOpacity(shown);
        p.translate(r.center());
        p.scale(dismissScale(), dismissScale());
        p.translate(-r.center());
        drawSymbol(p, "xmark", r, 8, Palette::secondary());
        p.restore();
        marksRight -= 20;
    }
    if (showsOfflineMark()) {
        drawSymbol(p, "speaker.slash.fill", QRectF(marksRight - 14, top + 3, 14, 14), 9, Palette::tertiary());
        marksRight -= 20;
    }
    if (const auto mark = L::sourceMark(answer_, look)) {
        drawSymbol(p, mark->symbol.toStdString(), QRectF(marksRight - 14, top + 3, 14, 14), 10, mark->color);
        marksRight -= 20;
    }
    const double textLeft = kSide + 22 + 10;
    // Broken where the card's size measured it, so both agree.
    const double lineWidth = L::mainLineWidth(width());
    const QRectF textRect(textLeft, top, lineWidth, 2 * L::kMainLineStep + 4);
    const auto lines = [&](const QString& text) {
        return L::mainLines(text, lineWidth).join(QLatin1Char('\n'));
    };
    // The lines as they stand, over the lines they replace while an undo
    // cross-fades them; a detail line both share stays put.
    const double fade = lineFade();
    const int flags = Qt::AlignLeft | Qt::AlignTop;
    p.setFont(L::mainLineFont());
    p.setPen(Palette::text());
    QRectF usedBefore, usedNow;
    if (fade < 1) {
        p.setOpacity(1 - fade);
        p.drawText(textRect, flags, lines(previousLine_), &usedBefore);
    }
    p.setOpacity(fade);
    p.setFont(L::mainLineFont());
    p.setPen(Palette::text());
    p.drawText(textRect, flags, lines(L::mainLine(answer_, undone_)), &usedNow);
    const auto drawDetail = [&](const QRectF& used, const QString& text, double opacity) {
        if (opacity <= 0.001) return;
        p.setOpacity(opacity);
        drawLine(p, QRectF(textLeft, used.bottom() + 3, textRect.width(), 15), text, Fonts::system(11.5),
                 Palette::secondary());
    };
    const auto detail = L::detailLine(answer_, undone_);
    if (fade >= 1 || detail == previousDetail_) {
        if (detail) drawDetail(usedNow, *detail, 1);
    } else {
        if (previousDetail_) drawDetail(usedBefore, *previousDetail_, 1 - fade);
        if (detail) drawDetail(usedNow, *detail, fade);
    }
    p.setOpacity(1);

    // Body.
    double y = bodyTop();
    if (const auto rows = L::shownRows(answer_); !rows.empty()) {
        y += 10;
        for (const VoiceRow& row : rows) {
            const QColor rowAccent = row.tool ? Theme::accent(*row.tool, look) : L::accent(look);
            double x = kSide;
            if (row.symbol) {
                drawSymbol(p, row.symbol->toStdString(), QRectF(x, y, 16, 22), 10.5, rowAccent);
                x += 16 + 8;
            }
            const QFont titleFont = Fonts::system(12.5, Weight::medium);
            const double titleW = QFontMetricsF(titleFont).horizontalAdvance(row.title);
            drawLine(p, QRectF(x, y, titleW + 1, 22), row.title, titleFont, Palette::text());
            x += titleW + 8;
            if (row.value) {
                p.setFont(Fonts::system(12.5, Weight::semibold, Fonts::Design::rounded));
                p.setPen(row.tool ? rowAccent : Palette::text());
                Fonts::drawTabular(p, QRectF(x, y, width() - kSide - x, 22), Qt::AlignRight, *row.value);
            }
            if (row.subtitle)
                drawLine(p, QRectF(x, y, width() - kSide - x - 80, 22), *row.subtitle, Fonts::system(11.5),
                         Palette::tertiary());
            y += 26;
        }
    } else if (const VoiceStat* stat = answer_.card.statValue()) {
        y += 10;
        const QColor figure = Theme::accent(answer_.tool.value_or(ToolID::converter), look);
        const QFont big = Fonts::system(30, Weight::bold, Fonts::Design::rounded);
        p.setFont(big);
        p.setPen(figure);
        Fonts::drawTabular(p, QRectF(kSide, y, width() - 2 * kSide, 40), Qt::AlignLeft, stat->value);
        if (stat->caption) {
            const double w = Fonts::tabularWidth(big, stat->value);
            drawLine(p, QRectF(kSide + w + 8, y + 10, width() - 2 * kSide - w - 8, 30), *stat->caption,
                     Fonts::system(12), Palette::secondary());
        }
    }
    // A widget answer's body is the tool's Home card, a child of its own.

    // Buttons.
    const auto chips = L::shownChips(answer_);
    const auto rects = chipRects();
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const VoiceChip& chip = chips[i];
        const QRectF r = rects[i];
        const bool filled = L::chipFilled(chip);
        const bool enabled = L::chipEnabled(chip, confirming_, undone_);
        p.save();
        if (!enabled) p.setOpacity(0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, filled ? tone : Theme::white(0.09));
        if (!filled) {
            p.setPen(QPen(Theme::white(0.06), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2 - 0.5, r.height() / 2 - 0.5);
        }
        const QColor ink = filled ? QColor(0, 0, 0, int(std::lround(0.88 * 255))) : QColor(Qt::white);
        drawSymbol(p, L::chipSymbol(chip).toStdString(), QRectF(r.left() + 10, r.top(), 10, r.height()), 9,
                   ink);
        drawLine(p, QRectF(r.left() + 24, r.top(), r.width() - 34, r.height()),
                 L::chipLabel(chip, confirming_, undone_), Fonts::system(11, Weight::semibold), ink);
        p.restore();
    }
}

// ---- the notch view

VoiceNotchView::VoiceNotchView(VoiceCenter& voice, QSizeF closed, QWidget* parent, const ToolRegistry* tools)
    : QWidget(parent), voice_(voice), closed_(closed), tools_(tools) {
    for (auto signal :
         {&VoiceCenter::transcriptChanged, &VoiceCenter::levelChanged, &VoiceCenter::answerChanged})
        connect(&voice, signal, this, [this] { rebuild(); });
    connect(&voice, &VoiceCenter::phaseChanged, this, [this] { rebuild(); });
    for (auto signal :
         {&VoiceCenter::speakingChanged, &VoiceCenter::undoneChanged, &VoiceCenter::confirmingChanged})
        connect(&voice, signal, this, [this] { rebuild(); });
    // The offline mark follows the speak switch at once.
    connect(&voice.settings(), &VoiceSettings::speakChanged, this, [this] {
        if (card_) card_->update();
    });
    rebuild();
}

VoiceNotchView::~VoiceNotchView() {
    if (offlineEnd_) offlineEnd_->cancel();
}

void VoiceNotchView::watchOfflineEnd() {
    if (offlineEnd_) offlineEnd_->cancel();
    offlineEnd_.reset();
    const VoiceSpeaking* speaker = voice_.speaker();
    const auto ends = speaker ? speaker->offlineEnds() : std::nullopt;
    if (!card_ || !ends) return;
    const double seconds = std::max(0.0, ends->secondsSince(Clock::shared().now()));
    offlineEnd_ = MainQueue::after(seconds, [view = QPointer<VoiceNotchView>(this)] {
        if (view && view->card_) view->card_->update();
    });
}

bool VoiceNotchView::offlineMark() const {
    const VoiceSpeaking* speaker = voice_.speaker();
    return L::showsOfflineMark(speaker != nullptr, speaker && speaker->isOffline(),
                               voice_.settings().speak());
}

void VoiceNotchView::rebuild() {
    const VoicePhase phase = voice_.phase();
    const bool strip = phase == VoicePhase::listening || phase == VoicePhase::thinking;
    const VoiceAnswer* answer = phase == VoicePhase::answer && voice_.answer() ? &*voice_.answer() : nullptr;
    resize(L::size(phase, answer, closed_, QSizeF(1e6, 1e6)).toSize());

    // Old parts leave after the current event: a card's own button may be
    // what ended its answer.
    if (!strip && strip_) {
        strip_->hide();
        strip_->deleteLater();
        strip_ = nullptr;
    }
    if (strip) {
        if (!strip_) {
            strip_ = new VoiceStripView(closed_, this);
            strip_->show();
        }
        strip_->setPhase(phase);
        strip_->setTranscript(voice_.transcript());
        strip_->setLevel(voice_.level());
    }

    if (card_ && (!answer || answer->id() != cardAnswer_)) {
        card_->hide();
        card_->deleteLater();
        card_ = nullptr;
        if (offlineEnd_) offlineEnd_->cancel();
        offlineEnd_.reset();
    }
    if (answer) {
        if (!card_) {
            card_ = new VoiceAnswerCardView(*answer, closed_, this, tools_);
            cardAnswer_ = answer->id();
            card_->onHover = [this](bool hover) { voice_.setHolding(hover); };
            card_->onTap = [this] { voice_.openAnswerTool(); };
            card_->onChip = [this](const VoiceChip& chip) { voice_.perform(chip); };
            card_->onDismiss = [this] { voice_.finish(); };
            // Asked each time the card is drawn, and drawn again when the
            // speaker goes offline or comes back.
            card_->offlineProbe = [this] { return offlineMark(); };
            if (auto* speaker = dynamic_cast<VoiceSpeaker*>(voice_.speaker()))
                connect(speaker, &VoiceSpeaker::offlineChanged, card_, [this] {
                    if (card_) card_->update();
                    watchOfflineEnd();
                });
            card_->show();
            watchOfflineEnd();
        }
        card_->setFlags(voice_.speaking(), voice_.undone(), voice_.confirming());
    }
}

} // namespace Quorvel
