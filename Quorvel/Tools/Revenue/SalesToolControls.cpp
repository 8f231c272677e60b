/*
 * Paints the small parts of the revenue view: text lines and figures, the sample badge, the
 * refresh button and the row of provider marks. A label passes its text through two caches on the
 * way to the screen, first fitting it to the width and then shaping the result, while rolling and
 * wrapped text take their own paths. The button's state comes in through setLoading, which also
 * drives the turning arrow. The provider row copies what it needs from the sales model in
 * refresh(), and its size, caption and tooltips then read that copy until the next refresh().
 */
#include "Quorvel/Tools/Revenue/SalesToolControls.h"
#include "Quorvel/Foundation/QtText.h"

#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/TextFit.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace Quorvel {

using QuorvelKit::SalesProvider;
using QuorvelKit::SalesProviders;
using QuorvelKit::ThemeStyle;

namespace {

QString fromView(std::string_view text) {
    // The length is passed because a string_view need not end in a null byte.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// The sample yellow of the badge.
QColor salesSampleYellow() {
    return Theme::fromHex(0xFFD60A);
}

SalesLabel* salesLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return new SalesLabel(text, font, color, parent);
}

// MARK: SalesLabel

SalesLabel::SalesLabel(QString text, QFont font, QColor color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(color), rolling_(text_) {
    // Clicks and hovers go through the label to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rolling_.setOnChange([this] { update(); });
}

// Equal text returns early, so a rebuild with the same figure neither restarts a roll nor lays out
// again.
void SalesLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text_);
    // The rolling text is kept in step even with rolling off, so a roll switched on later starts
    // from the text now shown.
    if (rollingOn_)
        rolling_.setText(text_, Motion::kAppear);
    else
        rolling_.jumpTo(text_);
    updateGeometry();
    update();
}

void SalesLabel::setRolling(bool on) {
    rollingOn_ = on;
    // Digits of equal width keep the figure from shifting sideways as they change. Switching
    // rolling off leaves this setting on.
    if (on) setTabular(true);
}

// Hands a roll over from a label that is being replaced. The old state has to be taken first and
// this label's own text set as the target second; the other way round there would be nothing to
// count up from.
void SalesLabel::continueRoll(const RollingText& shown) {
    rolling_.continueFrom(shown, Motion::kAppear);
    rolling_.setText(text_, Motion::kAppear);
    update();
}

void SalesLabel::setGlowRadius(double radius) {
    glowRadius_ = radius;
    update();
}

void SalesLabel::setTabular(bool on) {
    tabular_ = on;
    updateGeometry();
    update();
}

void SalesLabel::setWrapping(int maxLines) {
    wrapLines_ = maxLines;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Only with a line limit does the layout ask heightForWidth; at 0 lines that method would
    // answer 0.
    policy.setHeightForWidth(maxLines > 0);
    setSizePolicy(policy);
    updateGeometry();
}

QSize SalesLabel::sizeHint() const {
    const QFontMetricsF m(font_);
    const double w = tabular_ ? Fonts::tabularWidth(font_, text_) : m.horizontalAdvance(text_);
    // Rounding up and adding one pixel keeps a fractional text width from being cut or shrunk at
    // the hinted size.
    return QSize(int(std::ceil(w)) + 1, int(std::ceil(m.height())));
}

QSize SalesLabel::minimumSizeHint() const {
    // A label that may wrap or shrink can be squeezed to any width but keeps the height of one
    // line. The others insist on their full text width.
    if (wrapLines_ > 0 || minScale_ < 1) return QSize(0, sizeHint().height());
    return sizeHint();
}

int SalesLabel::heightForWidth(int width) const {
    const double lineHeight = QFontMetricsF(font_).height();
    const double h = TextFit::wrappedHeight(font_, width, text_);
    return int(std::ceil(std::min(h, lineHeight * wrapLines_)));
}

// Fitting measures the text at several sizes: done once per text, width
// and setting, not on every frame a transition redraws the label.
const TextFit::Line& SalesLabel::fittedLine() {
    const Fit fit{text_, width(), minScale_, tabular_};
    if (!fitted_ || !(fit_ == fit)) {
        fitted_ = TextFit::line(font_, text_, width(), minScale_, tabular_);
        fit_ = fit;
        ++fits_;
    }
    return *fitted_;
}

// The line is shaped once, not on every frame the panel repaints it.
const ShapedText& SalesLabel::shaped(const TextFit::Line& line) {
    // Call this after fittedLine(), which brings fit_ up to date; fit_ stands for the text, width,
    // scale and digit setting here. Size and alignment are compared separately, since a change of
    // height or alignment moves the line without changing its fit. The colour is left out because
    // the painter's pen is set at each paint.
    if (!shapedValid_ || !(shapedFit_ == fit_) || shapedSize_ != size() || shapedAlign_ != align_) {
        shaped_ = ShapedText(line.font, QRectF(rect()), align_, line.text, tabular_);
        shapedFit_ = fit_;
        shapedSize_ = size();
        shapedAlign_ = align_;
        shapedValid_ = true;
        ++shapings_;
    }
    return shaped_;
}

void SalesLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (wrapLines_ > 0) {
        // The clip cuts off lines beyond the height granted. Wrapped text leaves here, so rolling,
        // glow and equal-width digits do not apply to it.
        p.setClipRect(rect());
        TextFit::drawWrapped(p, QRectF(rect()), font_, color_, text_);
        return;
    }
    const TextFit::Line& line = fittedLine();
    // While digits roll the figure is drawn without its glow (a blur per
    // frame would cost more than it shows); it glows again once settled.
    if (rollingOn_ && rolling_.isRolling()) {
        p.setPen(color_);
        rolling_.paint(p, QRectF(rect()), align_, line.font);
        return;
    }
    // Draws the line in the same place and font as the sharp text below, so the glow lines up with
    // it.
    const auto draw = [&](QPainter& painter) {
        painter.setFont(line.font);
        painter.setPen(color_);
        if (tabular_)
            Fonts::drawTabular(painter, QRectF(rect()), align_, line.text);
        else
            painter.drawText(QRectF(rect()), int(align_ | Qt::AlignVCenter) | Qt::TextSingleLine, line.text);
    };
    // The glow goes down first and the sharp line over it. Font size, width and a hash of the text
    // are passed along to tell one glow from another.
    if (glowRadius_ > 0)
        glow_.paint(p, QRectF(rect()), color_, glowRadius_,
                    {line.font.pointSizeF(), double(width()), double(qHash(line.text))}, draw);
    p.setFont(line.font);
    p.setPen(color_);
    shaped(line).paint(p);
}

// MARK: SalesSampleBadge

namespace {
QFont badgeFont() {
    return Fonts::system(9, Fonts::Weight::heavy, Fonts::Design::standard, 0.8);
}
constexpr double kBadgeSymbol = 8;
} // namespace

SalesSampleBadge::SalesSampleBadge(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Sample data, not your revenue"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor SalesSampleBadge::fillColor(ThemeStyle look) {
    // The minimal look has a white badge; the other looks share the sample yellow.
    return look == ThemeStyle::minimal ? QColor(Qt::white) : salesSampleYellow();
}

QSize SalesSampleBadge::sizeHint() const {
    const QFontMetricsF m(badgeFont());
    // From left to right: 7 of padding, the symbol of 8, a gap of 3, the word, and 7 of padding,
    // so 25 plus the width of the word. paintEvent repeats these offsets, so change both together.
    const double w = 7 + kBadgeSymbol + 3 + m.horizontalAdvance(QStringLiteral("SAMPLE")) + 7;
    return QSize(int(std::ceil(w)), int(std::ceil(m.height() + 6)));
}

void SalesSampleBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor(Theme::current()));
    p.drawPath(Shapes::capsule(QRectF(rect())));
    const QColor ink(0, 0, 0, int(std::lround(0.85 * 255)));
    Icons::draw(p, Symbol("flask.fill"), QRectF(7, 0, kBadgeSymbol, height()), kBadgeSymbol, ink);
    p.setFont(badgeFont());
    p.setPen(ink);
    p.drawText(QRectF(7 + kBadgeSymbol + 3, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SAMPLE"));
}

// MARK: SalesRefreshButton

SalesRefreshButton::SalesRefreshButton(bool loading, QColor tint, std::function<void()> action,
                                       QWidget* parent)
    : Component(parent), tint_(tint) {
    setAction(std::move(action));
    setToolTip(QStringLiteral("Refresh"));
    turn_.setOnChange([this] { update(); });
    // A turn that ends while loading starts the next one, which makes the spin endless. Once
    // loading_ is false the chain stops by itself.
    turn_.setOnSettled([this] {
        if (loading_) spin();
    });
    // Comes after both callbacks are set, so a button created in the loading state repaints and
    // keeps turning from its first spin.
    setLoading(loading);
}

void SalesRefreshButton::setLoading(bool loading) {
    const bool changed = loading != loading_;
    // Stored before any animation starts, because the settled callback reads it to choose between
    // another turn and rest.
    loading_ = loading;
    // The button sits out clicks while a refresh runs.
    setEnabled(!loading);
    setAccessibleName(loading ? QStringLiteral("Refreshing") : QStringLiteral("Refresh"));
    // A repeated call with the same state must not restart the turn in progress.
    if (!changed) return;
    if (loading) {
        spin();
    } else {
        // The arrow goes back to upright from wherever it stands: stopped at 0.25 of a turn, it
        // rotates back 90 degrees.
        turn_.animateTo(0, kSettleSeconds, QuorvelKit::TimingCurve::easeOut());
    }
    update();
}

void SalesRefreshButton::spin() {
    // Each turn starts again from rest: a steady spin without a drifting angle.
    turn_.setValue(std::fmod(turn_.value(), 1.0));
    turn_.animateTo(turn_.value() + 1, kSpinSeconds, QuorvelKit::TimingCurve::linear());
}

QColor SalesRefreshButton::arrowColor() const {
    return loading_ ? tint_ : Palette::secondary();
}

void SalesRefreshButton::paint(QPainter& p) {
    const QRectF r(0, 0, kSide, kSide);
    p.setPen(Qt::NoPen);
    // The disc's opacity runs from 0.07 at rest to 0.15 under the pointer, so half way it is 0.11.
    // The clamp holds it in that range if the hover animation overshoots.
    p.setBrush(Theme::white(0.07 + (0.15 - 0.07) * std::clamp(hoverAmount(), 0.0, 1.0)));
    p.drawEllipse(r);
    p.save();
    // Moving the origin to the centre and back makes the arrow turn in place. The disc is drawn
    // before this and stays still.
    p.translate(r.center());
    p.rotate(turn_.value() * 360.0);
    p.translate(-r.center());
    Icons::draw(p, Symbol("arrow.clockwise"), r, 10, arrowColor());
    p.restore();
}

// MARK: SalesProviderStatus

namespace {

// The failure dot over a mark's bottom-trailing corner.
class SalesErrorDot : public QWidget {
public:
    explicit SalesErrorDot(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(6, 6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The black disc of 6 under the orange one of 4 leaves a rim one pixel wide, which sets
        // the dot off from the mark.
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(0, 0, 6, 6));
        p.setBrush(Theme::fromHex(0xFF9F0A));
        p.drawEllipse(QRectF(1, 1, 4, 4));
    }
};

} // namespace

SalesProviderStatus::SalesProviderStatus(const SalesModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

// Builds one entry per connected provider, in the model's order. A provider without a result yet
// counts as having no error.
std::vector<SalesProviderStatus::Entry> SalesProviderStatus::entriesFor(const SalesModel& model) {
    std::vector<Entry> out;
    for (SalesProvider provider : model.connected()) {
        Entry e{provider, std::nullopt, {}, {}};
        const QString name = fromView(SalesProviders::title(provider));
        const auto it = model.results().find(provider);
        if (it != model.results().end()) e.error = it->second.error;
        if (e.error) {
            e.tooltip = name + QStringLiteral(": ") + *e.error;
            e.accessibleName = e.tooltip;
        } else {
            // The refresh time belongs to the whole model, so the marks without an error show the
            // same one, or a dash before the first refresh.
            const auto& last = model.lastRefreshed();
            e.tooltip = name + QStringLiteral(" \u00B7 updated ") +
                        (last ? QString::fromStdString(userCalendar().formatShortTime(*last))
                              : QStringLiteral("\u2014"));
            e.accessibleName = name;
        }
        out.push_back(std::move(e));
    }
    return out;
}

void SalesProviderStatus::refresh() {
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child)) {
            // Hidden at once because deleteLater waits for the event loop, and the old marks would
            // show among the new ones until then. Deleting directly would also change the child
            // list during this loop.
            w->hide();
            w->deleteLater();
        }
    entries_ = entriesFor(model_);
    caption_.clear();
    captionIndex_ = -1;
    // Only the first failing provider gets the caption; the others show their dot and tooltip. The
    // index is kept so that the caption can show the full text on hover.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].error) {
            caption_ = entries_[i].tooltip;
            captionIndex_ = int(i);
            break;
        }
    double x = 0;
    for (const Entry& e : entries_) {
        auto* mark = new BrandLogo(e.provider == SalesProvider::dodo ? Brand::dodo : Brand::stripe, kMark,
                                   BrandLogo::Style::tile, false, this);
        mark->setGeometry(int(x), 1, int(kMark), int(kMark));
        mark->setAccessibleName(e.accessibleName);
        // Lets tooltip events reach this widget, whose event() works out which mark is under the
        // pointer.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->show();
        if (e.error) {
            auto* dot = new SalesErrorDot(this);
            // The dot reaches 2 pixels past the mark's right and bottom edges. The extra 2 in
            // marksWidth and the 4 in the height of sizeHint leave room for it.
            dot->move(int(x + kMark - 6 + 2), int(1 + kMark - 6 + 2));
            dot->raise();
            dot->show();
        }
        x += kMark + kSpacing;
    }
    updateGeometry();
    update();
}

namespace {
QFont captionFont() {
    return Fonts::system(10, Fonts::Weight::medium);
}
} // namespace

double SalesProviderStatus::marksWidth() const {
    // Three marks take three mark widths, two gaps and 2 for the last dot. The formula needs at
    // least one entry, which is why sizeHint and paintEvent turn away an empty list first.
    return double(entries_.size()) * kMark + double(entries_.size() - 1) * kSpacing + 2;
}

QString SalesProviderStatus::shownCaption() const {
    // Long errors are cut with an ellipsis here, and sizeHint measures the same cut text that is
    // painted. The tooltip keeps the full message.
    return QFontMetricsF(captionFont()).elidedText(caption_, Qt::ElideRight, kCaptionWidth);
}

QSize SalesProviderStatus::sizeHint() const {
    if (entries_.empty()) return QSize(0, 0);
    double w = marksWidth();
    if (!caption_.isEmpty())
        w += kCaptionGap + QFontMetricsF(captionFont()).horizontalAdvance(shownCaption()) + 1;
    return QSize(int(std::ceil(w)), int(kMark) + 4);
}

void SalesProviderStatus::paintEvent(QPaintEvent*) {
    if (caption_.isEmpty() || entries_.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(captionFont());
    p.setPen(Theme::fromHex(0xFF9F0A));
    const double x = marksWidth() + kCaptionGap;
    // Plain text: a provider's reply is never read as markup.
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               shownCaption());
}

bool SalesProviderStatus::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The gap after a mark counts as part of that mark, so the tooltip does not flicker
        // between neighbours.
        int index = int(help->pos().x() / (kMark + kSpacing));
        // Right of the marks the pointer is over the caption. Without an error captionIndex_ is
        // -1, and the tooltip is hidden.
        if (help->pos().x() >= marksWidth()) index = captionIndex_;
        if (index >= 0 && index < int(entries_.size())) {
            // Escaped, so a provider's error text never reads as markup.
            QToolTip::showText(help->globalPos(), plainTooltip(entries_[size_t(index)].tooltip), this);
        } else {
            QToolTip::hideText();
        }
        // Tooltip events end here even when nothing is shown, so the base class does not handle
        // them a second time.
        return true;
    }
    return QWidget::event(event);
}

} // namespace Quorvel
