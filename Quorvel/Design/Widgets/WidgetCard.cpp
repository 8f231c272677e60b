/*
 * Lays out and paints a card: one header row above a single content widget. The header's height,
 * measured from the title font, feeds the content rectangle, both size hints and the painting, so
 * they stay in step. The constructor adopts the content, and each resize fits it into the space
 * under the header.
 */
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"

#include <QFontMetricsF>
#include <QPainter>

namespace Quorvel {

namespace {
QFont titleFont() {
    return Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.7);
}
QFont trailingFont() {
    return Fonts::system(10, Fonts::Weight::medium);
}
} // namespace

WidgetCard::WidgetCard(ToolID tool, std::optional<QString> title, std::optional<QString> trailing,
                       std::function<void()> action, QWidget* content, QWidget* parent)
    : Component(parent), tool_(tool), title_(std::move(title)), trailing_(std::move(trailing)),
      content_(content) {
    if (action) {
        setAction(std::move(action));
    } else {
        setPressStyle(PressStyle::none());
    }
    // Reparenting hands the card ownership of the content and makes it the direct parent that
    // describe() looks for.
    if (content_) content_->setParent(this);
}

void WidgetCard::describe(QWidget* content, const QString& value) {
    if (!content) return;
    // Equal text is not set again, so a caller may repeat this on every refresh without needless
    // accessibility updates.
    if (content->accessibleDescription() != value) content->setAccessibleDescription(value);
    if (auto* card = dynamic_cast<WidgetCard*>(content->parentWidget());
        card && card->accessibleDescription() != value)
        card->setAccessibleDescription(value);
}

QString WidgetCard::headerTitle() const {
    const QString t = title_ ? *title_
                             : QString::fromUtf8(QuorvelKit::title(tool_).data(),
                                                 qsizetype(QuorvelKit::title(tool_).size()));
    return t.toUpper();
}

double WidgetCard::cardScale() const {
    return (1 + (hoverScale() - 1) * hoverAmount()) * pressScale();
}

double WidgetCard::headerHeight() const {
    // Rounded up to a whole number, so the int conversions in contentRect() and the size hints cut
    // nothing off.
    return std::ceil(QFontMetricsF(titleFont()).height());
}

QRect WidgetCard::contentRect() const {
    // With a 13-high header the content starts at 12 + 13 + 8 = 33, and a card of 200 by 100
    // leaves it 176 by 55. A card too small for that gives zero, not a negative size.
    const int top = int(kPadding + headerHeight() + 8);
    return QRect(int(kPadding), top, std::max(0, width() - int(2 * kPadding)),
                 std::max(0, height() - top - int(kPadding)));
}

QSize WidgetCard::sizeHint() const {
    // A plain widget with no layout reports a hint of -1 by -1, which would shorten the card; this
    // lifts it to zero.
    const QSize c = content_ ? content_->sizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0);
    return QSize(std::max(120, c.width() + int(2 * kPadding)),
                 int(2 * kPadding + headerHeight() + 8) + c.height());
}

QSize WidgetCard::minimumSizeHint() const {
    return QSize(60, int(2 * kPadding + headerHeight()));
}

void WidgetCard::resizeEvent(QResizeEvent*) {
    if (content_) content_->setGeometry(contentRect());
}

void WidgetCard::paint(QPainter& p) {
    const QColor accent = Theme::accent(tool_);
    CardBackground::paint(p, QRectF(rect()), accent, hoverAmount());

    const double h = headerHeight();
    const QRectF header(kPadding, kPadding, width() - 2 * kPadding, h);
    double x = header.left();
    const auto sym = Symbol::namedOrFallback(QuorvelKit::symbol(tool_));
    Icons::draw(p, sym, QRectF(x, header.top(), 12, h), 10, accent);
    x += 12 + 5;

    const QFont tf = trailingFont();
    double trailingWidth = 0;
    if (trailing_) trailingWidth = LaidOutText::advance(tf, *trailing_);
    // The trailing text takes its full width first and the title elides in what is left: in a
    // 200-wide card with a 30-wide trailing text, from 29 to 154.
    const double titleRight = header.right() - (trailing_ ? trailingWidth + 4 : 0);

    p.setFont(titleFont());
    p.setPen(Palette::secondary());
    const QString title =
        LaidOutText::elided(p, headerTitle(), Qt::ElideRight, std::max(0.0, titleRight - x));
    LaidOutText::draw(p, QRectF(x, header.top(), titleRight - x, h), Qt::AlignLeft | Qt::AlignVCenter, title);

    if (trailing_) {
        p.setFont(tf);
        p.setPen(Palette::tertiary());
        LaidOutText::draw(p, QRectF(header.right() - trailingWidth, header.top(), trailingWidth, h),
                          Qt::AlignRight | Qt::AlignVCenter, *trailing_);
    }
}

} // namespace Quorvel
