/*
 * Shows a row of provider chips with a highlight that slides behind the chosen one. The switch's
 * selection_ decides everything: a click or setValues() changes it, checkSelectedChip() copies it
 * to the chips, and moveHighlight() takes its target from the chosen chip's geometry, so the chips
 * must be laid out first. The chips are child buttons that paint just their title beside a logo,
 * which lets the capsule and highlight painted by the switch show through beneath them. A new list
 * replaces the chips, whereas a new selection alone animates the highlight.
 */
#include "Quorvel/Tools/AIUsage/AIProviderSwitch.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Design/Widgets/Retire.h"

#include "Quorvel/Tools/AIUsage/AIUsageColors.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace Quorvel {

using QuorvelKit::AIProvider;

namespace {
QFont chipFont() {
    return Fonts::system(11.5, Fonts::Weight::semibold);
}
} // namespace

// MARK: Chip

AIProviderChip::AIProviderChip(AIProvider provider, QWidget* parent)
    : QAbstractButton(parent), provider_(provider) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches each chip; Space or Return picks it, as a click does.
    Keyboard::makeReachable(this, 0);
    setAccessibleName(provider == AIProvider::claude ? QStringLiteral("Claude Code")
                                                     : QStringLiteral("Codex"));
    logo_ = new BrandLogo(provider == AIProvider::claude ? Brand::claude : Brand::codex, kLogo,
                          BrandLogo::Style::glyph, false, this);
    // Lets a press on the logo land on the chip, making the whole chip one click target.
    logo_->setAttribute(Qt::WA_TransparentForMouseEvents);
    logo_->setAccessibleName(QString());
}

QString AIProviderChip::title() const {
    return provider_ == AIProvider::claude ? QStringLiteral("Claude") : QStringLiteral("Codex");
}

QSize AIProviderChip::sizeHint() const {
    // Measures with the font and spacing that paintEvent() uses; the two must change together.
    // Rounding up keeps a fractional text width from cutting off the title.
    const QFontMetricsF fm(chipFont());
    const double w = kPadX + kLogo + kGap + fm.horizontalAdvance(title()) + kPadX;
    const double h = kPadY + std::max(kLogo, fm.height()) + kPadY;
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void AIProviderChip::resizeEvent(QResizeEvent*) {
    logo_->setGeometry(int(kPadX), int((height() - kLogo) / 2), int(kLogo), int(kLogo));
}

void AIProviderChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(chipFont());
    p.setPen(isChecked() ? Palette::text() : Palette::secondary());
    const double x = kPadX + kLogo + kGap;
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, title());
}

// MARK: Switch

AIProviderSwitch::AIProviderSwitch(std::vector<AIProvider> list, AIProvider selection,
                                   std::function<void(AIProvider)> onSelect, QWidget* parent)
    : QWidget(parent), list_(std::move(list)), selection_(selection), onSelect_(std::move(onSelect)),
      highlightX_(0, 0.05), highlightWidth_(0, 0.05) {
    highlightX_.setOnChange([this] { update(); });
    highlightWidth_.setOnChange([this] { update(); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuildChips();
}

void AIProviderSwitch::setValues(std::vector<AIProvider> list, AIProvider selection) {
    // Both comparisons must come before the assignments, which overwrite the old values and empty
    // `list`. A selection set this way is not reported through onSelect_.
    const bool listChanged = list != list_;
    const bool selectionChanged = selection != selection_;
    list_ = std::move(list);
    selection_ = selection;
    if (listChanged) {
        // The size hint is summed from the chips, so they are rebuilt before the layout is told
        // and the widget resized. The rebuild also checks the right chip and places the highlight,
        // which is why a selection changed in the same call needs no further step.
        rebuildChips();
        updateGeometry();
        adjustSize();
    } else if (selectionChanged) {
        checkSelectedChip();
        moveHighlight(true);
    }
}

void AIProviderSwitch::checkSelectedChip() {
    for (auto* chip : chips_)
        chip->setChecked(chip->provider() == selection_);
}

void AIProviderSwitch::rebuildChips() {
    // onSelect_ may lead back here through setValues() while a chip is still delivering its click,
    // so the old chips are retired and not deleted on the spot.
    for (auto* chip : chips_)
        retire(chip);
    chips_.clear();
    for (AIProvider provider : list_) {
        auto* chip = new AIProviderChip(provider, this);
        chip->setChecked(provider == selection_);
        connect(chip, &QAbstractButton::clicked, this, [this, provider] {
            if (provider != selection_) {
                selection_ = provider;
                moveHighlight(true);
            }
            // A chip is never unchecked by its own tap: the selection decides.
            checkSelectedChip();
            // Called last, when selection and chips already agree, because the callback may change
            // the list and replace the chips. It also runs for a click on the chip that was
            // already chosen.
            if (onSelect_) onSelect_(provider);
        });
        chip->show();
        chips_.push_back(chip);
    }
    // The highlight's old position belonged to the previous chips, so the next layout sets it
    // directly and does not slide it across.
    placed_ = false;
    layoutChips();
}

QSize AIProviderSwitch::sizeHint() const {
    double w = 2 * kPad;
    double h = 0;
    for (size_t i = 0; i < chips_.size(); ++i) {
        const QSize s = chips_[i]->sizeHint();
        // Spacing goes between chips and not before the first: widths 70 and 60 add up to 130 plus
        // one kSpacing, besides the padding at both ends.
        w += s.width() + (i > 0 ? kSpacing : 0);
        h = std::max<double>(h, s.height());
    }
    return QSize(int(std::ceil(w)), int(std::ceil(h + 2 * kPad)));
}

void AIProviderSwitch::layoutChips() {
    double x = kPad;
    for (auto* chip : chips_) {
        const QSize s = chip->sizeHint();
        // The clamp keeps the height from turning negative while the switch is shorter than its
        // own padding.
        chip->setGeometry(int(x), int(kPad), s.width(), std::max(0, height() - int(2 * kPad)));
        x += s.width() + kSpacing;
    }
    // The first layout after a rebuild jumps to its place; later ones, such as after a resize,
    // animate from the current position.
    moveHighlight(placed_);
    placed_ = true;
}

void AIProviderSwitch::resizeEvent(QResizeEvent*) {
    layoutChips();
}

QRectF AIProviderSwitch::chipRect(AIProvider provider) const {
    for (auto* chip : chips_)
        if (chip->provider() == provider) return QRectF(chip->geometry());
    // A selection missing from the list gives an empty rectangle, so the highlight shrinks to zero
    // width at x 0.
    return {};
}

void AIProviderSwitch::moveHighlight(bool animated) {
    const QRectF r = chipRect(selection_);
    if (animated) {
        highlightX_.setTarget(r.x(), Motion::kPress);
        highlightWidth_.setTarget(r.width(), Motion::kPress);
    } else {
        highlightX_.setValue(r.x());
        highlightWidth_.setValue(r.width());
    }
    update();
}

QRectF AIProviderSwitch::highlightRect() const {
    // Only the horizontal values are animated; the vertical extent follows the present height.
    return QRectF(highlightX_.value(), kPad, highlightWidth_.value(), std::max(0.0, height() - 2 * kPad));
}

void AIProviderSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(0.06));
    p.drawPath(Shapes::capsule(QRectF(rect())));
    if (chips_.empty()) return;
    const QRectF highlight = highlightRect();
    p.setBrush(Theme::white(0.13));
    p.drawPath(Shapes::capsule(highlight));
    if (Theme::isNeon()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Theme::withOpacity(providerAccent(selection_), 0.55), 1));
        // A stroke is centred on its path, so insetting by half of the 1-pixel pen keeps the
        // outline within the highlight.
        p.drawPath(Shapes::capsule(Shapes::inset(highlight, 0.5)));
    }
}

} // namespace Quorvel
