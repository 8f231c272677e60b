/*
 * Shows a value typed in one unit converted to another, with a category picker, two unit menus,
 * presets, swap and copy. The state is a category string, two unit ids and the input text; units,
 * result and summary are worked out from these on demand through ConverterRules. A change from the
 * field, a menu, a preset, the picker or the swap button updates that state, then ends in sync(),
 * which refreshes the child widgets and lays them out by hand. Category and unit ids are also
 * written to user defaults, the input text is not. Focus and swap angle are animated values that
 * the cards and the swap button read by reference.
 */
#include "Quorvel/Tools/Converter/ConverterTool.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Widgets/PanelMenu.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Widgets/Retire.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace Quorvel {

using namespace QuorvelKit;
namespace Rules = QuorvelKit::ConverterRules;

namespace {

// A line of text drawn in one font and colour; `elideHead` cuts a text
// that does not fit at its start.
class TextLine : public QWidget {
public:
    TextLine(QFont font, QColor color, Qt::TextElideMode elide, QWidget* parent)
        : QWidget(parent), font_(std::move(font)), color_(color), elide_(elide) {
        // Lets a click on the text reach the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setText(const QString& text) {
        // sync() sets the texts again on each keystroke, so an unchanged one must not cost a
        // repaint.
        if (text == text_) return;
        text_ = text;
        setAccessibleName(text);
        update();
    }
    QString text() const { return text_; }
    double naturalWidth() const { return QFontMetricsF(font_).horizontalAdvance(text_); }
    // Cut to the width at the time of the call, so a resize needs no stored text brought up to
    // date.
    QString shownText() const { return QFontMetricsF(font_).elidedText(text_, elide_, width()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font_);
        p.setPen(color_);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
    }

private:
    QFont font_;
    QColor color_;
    Qt::TextElideMode elide_;
    QString text_;
};

QFont captionFont() {
    return Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.7);
}

// The surface of a converter card: the card background, for the "to" card
// a faint accent gradient, and for the "from" card a focus outline.
class ConverterCard : public QWidget {
public:
    // The focus value is the tool's own, shared by both cards and kept by reference; the card must
    // not read it once the tool's members are gone.
    ConverterCard(bool isTarget, QColor accent, const TimedValue& focus, QWidget* parent)
        : QWidget(parent), target_(isTarget), accent_(accent), focus_(focus) {}

    // What the focus glide shows now: the ring's strength under the other
    // looks, only whether it tints under neon.
    double shownFocus() const {
        // The "to" card gets the same value but reports 0, so focus in the field never changes its
        // look.
        const double focus = target_ ? 0 : focus_.value();
        // Snaps at half way: 0.4 shows as 0 and 0.6 as 1.
        if (Theme::isNeon()) return focus > 0.5 ? 1 : 0;
        return focus;
    }
    void focusMoved() {
        // Compares with what was last painted, not with the previous value, so steps of the glide
        // that look the same ask for nothing.
        if (shownFocus() != paintedFocus_) GrabbedTransition::updatePart(this, rect());
    }

protected:
    // The card stays still while the tool's entrance redraws it on every
    // frame: it is drawn once into a picture for its size, look and focus.
    void paintEvent(QPaintEvent*) override {
        const double ratio = devicePixelRatioF();
        const ThemeStyle look = Theme::current();
        // Recorded even when the picture is reused, because focusMoved() measures the next change
        // against it.
        paintedFocus_ = shownFocus();
        // Whatever paintCard() depends on has to be part of this test, or the card keeps showing
        // an old picture. A new input to the drawing needs its own field here.
        if (picture_.isNull() || pictureSize_ != size() || pictureRatio_ != ratio || pictureLook_ != look ||
            pictureFocus_ != paintedFocus_) {
            // Rounded up so that a fractional scale loses no edge: 201 wide at a ratio of 1.5 is
            // 301.5, which becomes 302 pixels.
            picture_ = QImage(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))),
                              QImage::Format_ARGB32_Premultiplied);
            // Must come before the painter is made: it lets paintCard() work in the widget's own
            // coordinates whatever the screen's scale.
            picture_.setDevicePixelRatio(ratio);
            // A new QImage holds uninitialised memory, which would show through outside the
            // rounded corners.
            picture_.fill(Qt::transparent);
            QPainter q(&picture_);
            paintCard(q);
            pictureSize_ = size();
            pictureRatio_ = ratio;
            pictureLook_ = look;
            pictureFocus_ = paintedFocus_;
        }
        QPainter p(this);
        p.drawImage(QPointF(0, 0), picture_);
    }

private:
    void paintCard(QPainter& p) const {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        // The unsnapped value is enough here: under neon it serves only the test against 0.5, the
        // same threshold shownFocus() uses, so the picture agrees with the focus it is stored
        // under.
        const double focus = target_ ? 0 : focus_.value();
        std::optional<QColor> tint;
        if (target_ || focus > 0.5) tint = accent_;
        CardBackground::paint(p, r, tint, 0);
        const QPainterPath shape = Shapes::roundedRect(r, CardBackground::kCornerRadius);
        if (target_) {
            QLinearGradient g(r.bottomLeft(), r.topRight());
            g.setColorAt(0, Theme::withOpacity(accent_, Theme::isNeon() ? 0.10 : 0.06));
            g.setColorAt(1, Qt::transparent);
            p.fillPath(shape, g);
        } else if (!Theme::isNeon() && focus > 0) {
            // The ring fades in with the glide: at a focus of 0.5 its opacity is 0.175, at 1 it is
            // 0.35.
            p.setPen(QPen(Theme::withOpacity(accent_, 0.35 * focus), 1));
            p.setBrush(Qt::NoBrush);
            // The stroke is 1 wide and centred on its path, so the path moves in by half of that;
            // otherwise the outer half would be clipped at the widget's edge.
            p.drawPath(Shapes::roundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), CardBackground::kCornerRadius));
        }
    }

private:
    bool target_;
    QColor accent_;
    const TimedValue& focus_;
    // Lies outside the 0 to 1 range of the focus, so before the first paint it equals no real
    // value.
    double paintedFocus_ = -1;
    QImage picture_;
    QSize pictureSize_;
    double pictureRatio_ = 0;
    ThemeStyle pictureLook_ = ThemeStyle::minimal;
    double pictureFocus_ = -1;
};

// The face of a unit menu: the unit's symbol and an up-down chevron on a
// faint capsule.
class UnitMenuButton : public Component {
public:
    explicit UnitMenuButton(QWidget* parent) : Component(parent) {
        setToolTip(QStringLiteral("Choose unit"));
        setCursor(Qt::PointingHandCursor);
    }
    void setUnit(const ConversionUnit& unit) {
        symbol_ = qs(unit.symbol);
        setAccessibleName(QStringLiteral("Unit: ") + qs(unit.name));
        // The face is as wide as its symbol, so a new unit means a new size. layoutChildren()
        // reads the same size hint when it places the button.
        updateGeometry();
        resize(sizeHint());
        update();
    }
    QSize sizeHint() const override {
        // Padding, symbol, gap, chevron, padding: a symbol 20 wide gives 8 + 20 + 4 + 7 + 8 = 47.
        // paint() repeats these offsets, so the two must change together.
        const double w = 8 + QFontMetricsF(font()).horizontalAdvance(symbol_) + 4 + 7 + 8;
        return QSize(int(std::ceil(w)), 22);
    }
    // Hides QWidget::font() within this class, so that measuring and drawing use the same font; a
    // mismatch would cut the symbol or misplace the chevron.
    static QFont font() { return Fonts::system(11.5, Fonts::Weight::bold, Fonts::Design::rounded); }

protected:
    void paint(QPainter& p) override {
        const QRectF r = QRectF(rect());
        p.fillPath(Shapes::capsule(r), Theme::white(0.09 + 0.05 * hoverAmount()));
        p.setFont(font());
        p.setPen(Palette::text());
        const double tw = QFontMetricsF(font()).horizontalAdvance(symbol_);
        // The extra unit of width is slack, so rounding in the measurement does not clip the last
        // glyph.
        p.drawText(QRectF(8, 0, tw + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, symbol_);
        Icons::draw(p, Symbol("chevron.up.chevron.down"), QRectF(8 + tw + 4, 0, 8, r.height()), 7.5,
                    Palette::tertiary());
    }

private:
    QString symbol_;
};

// The copy button: a check mark for a moment after a copy.
class CopyButton : public Component {
public:
    CopyButton(QColor accent, std::function<void()> action, QWidget* parent)
        : Component(parent), accent_(accent) {
        setAction(std::move(action));
        setToolTip(QStringLiteral("Copy result"));
        setAccessibleName(QStringLiteral("Copy result"));
        setFixedSize(20, 20);
    }
    // The button keeps no timer of its own; copyResult() sets the mark and later clears it.
    void setCopied(bool copied) {
        copied_ = copied;
        update();
    }

protected:
    void paint(QPainter& p) override {
        const QRectF r = QRectF(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(0.06 + 0.09 * hoverAmount()));
        p.drawEllipse(r);
        const QColor tint = copied_ ? accent_ : Palette::secondary();
        Icons::draw(p, copied_ ? Symbol("checkmark") : Symbol("doc.on.doc"), r, 9,
                    isEnabled() ? tint : Theme::withOpacity(tint, 0.4));
    }

private:
    QColor accent_;
    bool copied_ = false;
};

// The round swap button between the cards; its arrows turn by the
// accumulated half turns.
class SwapButton : public Component {
public:
    // Clear space around the circle for the glow. layoutChildren() subtracts it again, so that the
    // circle and not the widget's corner lands on the seam between the cards.
    static constexpr int kMargin = 8;
    SwapButton(QColor accent, const SpringValue& angle, std::function<void()> action, QWidget* parent)
        : Component(parent), accent_(accent), angle_(angle) {
        setAction(std::move(action));
        setPressStyle(PressStyle::pressable());
        setToolTip(QStringLiteral("Swap units"));
        setAccessibleName(QStringLiteral("Swap units"));
        // A circle 34 across with 8 on either side makes a widget 50 by 50.
        setFixedSize(34 + 2 * kMargin, 34 + 2 * kMargin);
    }

protected:
    void paint(QPainter& p) override {
        const QRectF circle(kMargin, kMargin, 34, 34);
        glow_.paint(p, QRectF(rect()), accent_, 7, {circle.x()}, [&](QPainter& g) {
            g.setPen(Qt::NoPen);
            g.setBrush(Qt::white);
            g.drawEllipse(circle);
        });
        p.setPen(Qt::NoPen);
        p.setBrush(accent_);
        p.drawEllipse(circle);
        p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.9), 3));
        p.setBrush(Qt::NoBrush);
        // Moved in by half the pen's width of 3, which keeps the dark rim inside the accent disc.
        p.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
        p.save();
        // Moving the origin to the centre and back makes the arrows turn on the spot; a bare
        // rotate() would swing them around the widget's corner.
        p.translate(circle.center());
        p.rotate(angle_.value());
        p.translate(-circle.center());
        Icons::draw(p, Symbol("arrow.left.arrow.right"), circle, 13, QColor::fromRgbF(0, 0, 0, 0.85));
        p.restore();
    }

private:
    QColor accent_;
    const SpringValue& angle_;
    NeonGlow glow_;
};

// Builds a fresh menu on each call, listing the category's units as name and symbol, with a check
// mark on the current one. The choice is handed on as a unit id.
void showUnitMenu(QWidget* anchor, UnitCategory category, const QString& current,
                  const std::function<void(const QString&)>& choose) {
    // Parented to the anchor, so the menu cannot outlive the button it belongs to.
    auto* menu = new QMenu(anchor);
    PanelMenu::style(*menu);
    for (const ConversionUnit& unit : units(category)) {
        const QString id = qs(unit.id);
        QAction* action =
            menu->addAction(qs(unit.name) + QStringLiteral(" (") + qs(unit.symbol) + QStringLiteral(")"));
        if (id == current) action->setIcon(Icons::icon(Symbol("checkmark"), 14, Palette::text()));
        // The callback and the id are captured by copy because the loop's variables are gone when
        // an entry is picked. The anchor as context drops the connection if the button is
        // destroyed first.
        QObject::connect(action, &QAction::triggered, anchor, [choose, id] { choose(id); });
    }
    popUpMenu(menu, anchor, anchor->mapToGlobal(QPoint(0, anchor->height() + 2)));
}

} // namespace

ConverterTool::ConverterTool(UserDefaults& defaults, LiveStatus& live, QColor accent, QWidget* parent)
    : QWidget(parent), defaults_(defaults), live_(live), accent_(accent) {
    // With nothing stored the tool opens on length, from km to mi. Stored values are taken as they
    // are here; checkUnits() tests them at the first show.
    categoryRaw_ = defaults_.stringValue(kCategoryKey).value_or(QStringLiteral("length"));
    fromID_ = defaults_.stringValue(kFromKey).value_or(QStringLiteral("km"));
    toID_ = defaults_.stringValue(kToKey).value_or(QStringLiteral("mi"));

    std::vector<ChipPicker::Option> options;
    for (UnitCategory c : allCases<UnitCategory>())
        options.push_back({qs(raw(c)), qs(title(c))});
    picker_ = new ChipPicker(
        options, qs(raw(category())), accent,
        [this](const QString& value) { setCategory(ConverterRules::category(value.toStdString())); }, this);
    picker_->setAccessibleName(QStringLiteral("Category"));
    summary_ =
        new TextLine(Fonts::system(11, Fonts::Weight::medium), Palette::tertiary(), Qt::ElideLeft, this);

    // The cards come before their captions, menus, field, result and copy button, which are
    // created as their children and so are positioned in card coordinates.
    fromCard_ = new ConverterCard(false, accent, focusAmount_, this);
    toCard_ = new ConverterCard(true, accent, focusAmount_, this);
    fromCaption_ = new TextLine(captionFont(), Palette::secondary(), Qt::ElideRight, fromCard_);
    static_cast<TextLine*>(fromCaption_)->setText(QStringLiteral("FROM"));
    toCaption_ = new TextLine(captionFont(), Palette::secondary(), Qt::ElideRight, toCard_);
    static_cast<TextLine*>(toCaption_)->setText(QStringLiteral("TO"));
    fromName_ = new TextLine(Fonts::system(11), Palette::tertiary(), Qt::ElideRight, fromCard_);
    toName_ = new TextLine(Fonts::system(11), Palette::tertiary(), Qt::ElideRight, toCard_);

    fromMenu_ = new UnitMenuButton(fromCard_);
    // Category and unit id are read when the button is pressed, so the menu follows later changes
    // without being set up again.
    fromMenu_->setAction([this] {
        showUnitMenu(fromMenu_, category(), fromID_, [this](const QString& id) { setFromID(id); });
    });
    toMenu_ = new UnitMenuButton(toCard_);
    toMenu_->setAction(
        [this] { showUnitMenu(toMenu_, category(), toID_, [this](const QString& id) { setToID(id); }); });

    field_ = new QLineEdit(input_, fromCard_);
    field_->setFrame(false);
    field_->setPlaceholderText(QStringLiteral("0"));
    field_->setFont(Fonts::system(38, Fonts::Weight::bold, Fonts::Design::rounded));
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    QPalette pal = field_->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Palette::text());
    pal.setColor(QPalette::PlaceholderText, Palette::tertiary());
    pal.setColor(QPalette::Highlight, Theme::withOpacity(accent, 0.45));
    pal.setColor(QPalette::HighlightedText, Palette::text());
    field_->setPalette(pal);
    // Brings the field's clicks and focus changes to eventFilter(), which drives the "from" card's
    // outline.
    field_->installEventFilter(this);
    Keyboard::wearRing(field_, 8);
    // textEdited fires for typing but not for setText(), so setInput() does not come back through
    // here and sync a second time.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        input_ = text;
        sync();
    });

    result_ = new BigNumber(QString(), ToolID::converter, 38, std::nullopt, toCard_);
    copy_ = new CopyButton(
        accent, [this] { copyResult(); }, toCard_);
    swap_ = new SwapButton(
        accent, swapAngle_, [this] { swapUnits(); }, this);
    // The spring changes only a number; without this callback the arrows would not be redrawn as
    // it moves.
    swapAngle_.setOnChange([this] { swap_->update(); });
    // The unit menus, copy and swap are on the Tab path as well.
    for (Component* control : {fromMenu_, toMenu_, copy_, swap_})
        control->setKeyboardReachable(0);
    // The card repaints only when what it draws changes: under the neon
    // look the focus only tints it past half way, so the glide between
    // costs no frames (a repaint inside the panel's entrance redraws the
    // whole tool).
    focusAmount_.setOnChange([this] { static_cast<ConverterCard*>(fromCard_)->focusMoved(); });

    commonLabel_ = new SectionLabel(QStringLiteral("Common"), std::nullopt, Palette::tertiary(), this);
    // Has to stay last: it writes to the picker, menus, labels, field and buttons made above, and
    // to the "Common" label's place.
    sync();
}

ConverterTool::~ConverterTool() = default;

UnitCategory ConverterTool::category() const {
    // Worked out from the stored string on each call. The string may differ from the raw name of
    // the category it resolves to; checkUnits() looks for that case.
    return Rules::category(categoryRaw_.toStdString());
}

ConversionUnit ConverterTool::fromUnit() const {
    // The id is resolved within the current category, so category and ids have to change together,
    // as they do in setCategory().
    return Rules::fromUnit(category(), fromID_.toStdString());
}

ConversionUnit ConverterTool::toUnit() const {
    return Rules::toUnit(category(), toID_.toStdString());
}

QString ConverterTool::resultText() const {
    // A lone "—" is treated as no result: copyResult() refuses it and sync() disables the copy
    // button for it.
    return QString::fromStdString(Rules::resultText(input_.toStdString(), fromUnit(), toUnit()));
}

QString ConverterTool::summaryText() const {
    return QString::fromStdString(Rules::summary(input_.toStdString(), fromUnit(), toUnit()));
}

bool ConverterTool::inputFocused() const {
    return field_->hasFocus();
}

void ConverterTool::setInput(const QString& text) {
    input_ = text;
    // Setting even the same text would move the cursor to the end and clear the field's undo
    // history, so the field is left alone when it already matches.
    if (field_->text() != text) field_->setText(text);
    sync();
}

void ConverterTool::store(const char* key, const QString& value) {
    defaults_.set(QString::fromLatin1(key), value);
}

void ConverterTool::setCategory(UnitCategory category) {
    // The old ids belong to the old category, so both are replaced by the new category's default
    // pair. All three keys are written, which keeps the stored set consistent for the next start.
    const UnitPair pair = defaultPair(category);
    categoryRaw_ = qs(raw(category));
    fromID_ = qs(pair.from);
    toID_ = qs(pair.to);
    store(kCategoryKey, categoryRaw_);
    store(kFromKey, fromID_);
    store(kToKey, toID_);
    sync();
}

void ConverterTool::setFromID(const QString& id) {
    // The id is not checked here; it must name a unit of the current category, as the entries of
    // the unit menu do.
    fromID_ = id;
    store(kFromKey, id);
    sync();
}

void ConverterTool::setToID(const QString& id) {
    toID_ = id;
    store(kToKey, id);
    sync();
}

void ConverterTool::swapUnits() {
    // The angle keeps growing, 180, 360, 540, so each swap turns the arrows onward; going back to
    // 0 would turn them in reverse.
    swapTurns_ += 180;
    swapAngle_.setTarget(swapTurns_, QuorvelKit::Spring{0.45, 0.62, 0});
    // Only the units trade places and the typed value stays: 5 km to mi becomes 5 mi to km.
    const QString from = fromID_;
    fromID_ = toID_;
    toID_ = from;
    store(kFromKey, fromID_);
    store(kToKey, toID_);
    sync();
}

void ConverterTool::copyResult() {
    const QString result = resultText();
    // Holds for callers that do not go through the button as well, so the placeholder dash never
    // replaces what is on the clipboard.
    if (result == QStringLiteral("—")) return;
    QApplication::clipboard()->setText(result, QClipboard::Clipboard);
    live_.showFlash(QString::fromStdString(Rules::copiedFlash(result.toStdString(), toUnit())));
    copied_ = true;
    static_cast<CopyButton*>(copy_)->setCopied(true);
    // Each copy clears the mark 1.2 s later; a view the tool switch has
    // already destroyed is left alone.
    QPointer<ConverterTool> self(this);
    MainQueue::after(kCopiedSeconds, [self] {
        if (!self) return;
        self->copied_ = false;
        static_cast<CopyButton*>(self->copy_)->setCopied(false);
    });
}

void ConverterTool::checkUnits() {
    const UnitCategory c = category();
    // Resets when the rules reject the stored pair for this category, or when the stored category
    // string is not the raw name of the category it resolved to. setCategory() also writes the
    // defaults, so the same mismatch is not read back next time.
    if (Rules::needsReset(c, fromID_.toStdString(), toID_.toStdString()) || categoryRaw_ != qs(raw(c)))
        setCategory(c);
}

void ConverterTool::applyPreset(const Rules::Preset& preset) {
    // Both ids are set directly and not through setFromID() and setToID(), which would each sync
    // with the preset half applied. setInput() at the end syncs once, with units and value in
    // place.
    fromID_ = qs(preset.from);
    toID_ = qs(preset.to);
    store(kFromKey, fromID_);
    store(kToKey, toID_);
    setInput(QString::fromStdString(UnitConversion::format(preset.value)));
}

std::vector<ChipButton*> ConverterTool::visiblePresetChips() const {
    std::vector<ChipButton*> shown;
    for (ChipButton* chip : presets_)
        if (!chip->isHidden()) shown.push_back(chip);
    return shown;
}

void ConverterTool::rebuildPresets() {
    const UnitCategory c = category();
    // sync() comes here on each keystroke and also from a preset chip's own action. Stopping early
    // keeps the chips in place while typing and avoids retiring the chip whose click is still
    // being handled. The flag lets the first call build whatever category the field starts with.
    if (presetsBuilt_ && c == presetCategory_) return;
    presetsBuilt_ = true;
    presetCategory_ = c;
    for (ChipButton* chip : presets_)
        retire(chip);
    // Cleared at once, so layoutChildren() does not measure or place chips that have been retired.
    presets_.clear();
    for (const Rules::Preset& preset : Rules::presets(c)) {
        const auto title = Rules::presetTitle(c, preset);
        // A preset without a title gets no chip, so there can be fewer chips than presets, or
        // none.
        if (!title) continue;
        auto* chip = new ChipButton(
            QString::fromStdString(*title), std::nullopt, false, Palette::text(),
            [this, preset] { applyPreset(preset); }, this);
        // A child added to a parent that is already on screen stays hidden until shown.
        // layoutChildren() then hides the chips that do not fit.
        chip->show();
        presets_.push_back(chip);
    }
}

// The one place where state reaches the widgets. It reads state and does not store it, so callers
// must finish their changes first. The order at the end matters: the chips must exist before
// layoutChildren() measures them, and the unit buttons must have their new symbols because their
// widths decide the room for the captions.
void ConverterTool::sync() {
    picker_->setSelection(qs(raw(category())));
    const ConversionUnit from = fromUnit(), to = toUnit();
    static_cast<UnitMenuButton*>(fromMenu_)->setUnit(from);
    static_cast<UnitMenuButton*>(toMenu_)->setUnit(to);
    static_cast<TextLine*>(fromName_)->setText(qs(from.name));
    static_cast<TextLine*>(toName_)->setText(qs(to.name));
    static_cast<TextLine*>(summary_)->setText(summaryText());
    const QString result = resultText();
    result_->setText(result);
    result_->setAccessibleName(QStringLiteral("Result: ") + result + QStringLiteral(" ") + qs(to.name));
    field_->setAccessibleName(QStringLiteral("Value in ") + qs(from.name));
    copy_->setEnabled(result != QStringLiteral("—"));
    rebuildPresets();
    layoutChildren();
}

// Works from the outside in: header at the top, presets at the bottom, and the two cards take the
// height that is left. It runs after each sync() as well as on resize, since a new unit or
// category changes widths.
void ConverterTool::layoutChildren() {
    const double w = width(), h = height();
    const double gap = 9;
    // Header: the chips, then the summary in what is left.
    const QSize chips = picker_->sizeHint();
    picker_->setGeometry(0, 0, chips.width(), chips.height());
    const double headerH = chips.height();
    const double summaryX = chips.width() + 8 + 6;
    // On a narrow panel the chips can use up the whole width; the summary then gets zero and not a
    // negative width.
    summary_->setGeometry(int(summaryX), 0, int(std::max(0.0, w - summaryX)), int(headerH));

    // The common row at the bottom: as many presets as fit (4, 3 or 2).
    const QSize label = commonLabel_->sizeHint();
    // The first chip's height stands for the row, and an empty list falls back to the label's
    // height.
    const double rowH =
        std::max<double>(label.height(), presets_.empty() ? 0 : presets_[0]->sizeHint().height());
    const double rowY = h - rowH;
    commonLabel_->setGeometry(0, int(rowY + (rowH - label.height()) / 2), label.width(), label.height());
    const double chipsX = label.width() + 2 + 6;
    // Width of the first so many chips with 6 between neighbours: three chips of 50, 60 and 70
    // take 180 + 12 = 192.
    auto widthOf = [&](std::size_t count) {
        double total = 0;
        for (std::size_t i = 0; i < count && i < presets_.size(); ++i)
            total += presets_[i]->sizeHint().width() + (i ? 6 : 0);
        return total;
    };
    // Two chips are the floor and are shown without a width test; four and then three are tried
    // against the width. With chips starting at 70, a width of 300 and chips 60 wide, four end at
    // 328 and fail, three end at 262 and fit.
    std::size_t fit = std::min<std::size_t>(2, presets_.size());
    for (std::size_t count : {std::size_t(4), std::size_t(3)}) {
        if (count <= presets_.size() && chipsX + widthOf(count) <= w) {
            fit = count;
            break;
        }
    }
    double x = chipsX;
    for (std::size_t i = 0; i < presets_.size(); ++i) {
        ChipButton* chip = presets_[i];
        // Set for each chip on each pass, so chips hidden in a narrow panel come back when it
        // widens.
        chip->setVisible(i < fit);
        const QSize s = chip->sizeHint();
        chip->setGeometry(int(x), int(rowY + (rowH - s.height()) / 2), s.width(), s.height());
        x += s.width() + 6;
    }

    // The converter row between them; the swap button overlaps both cards
    // by 6 points.
    const double top = headerH + gap;
    const double rowHeight = std::max(0.0, rowY - gap - top);
    const double swapW = 34;
    // Two cards and the 34 wide circle share the width with 6 of overlap on either side. At a
    // width of 400 each card is 189 wide, the right one starts at 211, and the circle spans 183 to
    // 217.
    const double cardW = std::max(0.0, (w - swapW + 12) / 2);
    fromCard_->setGeometry(0, int(top), int(cardW), int(rowHeight));
    toCard_->setGeometry(int(w - cardW), int(top), int(cardW), int(rowHeight));
    // The margin is taken off because move() places the widget's corner, not the circle; 17 is
    // half the circle.
    swap_->move(int(std::round(cardW - 6 - SwapButton::kMargin)),
                int(std::round(top + rowHeight / 2 - 17 - SwapButton::kMargin)));
    // The button lies across the edges of both cards, so it must be above them to be drawn and
    // clicked whole.
    swap_->raise();

    const double pad = 12;
    for (bool target : {false, true}) {
        QWidget* card = target ? toCard_ : fromCard_;
        QWidget* caption = target ? toCaption_ : fromCaption_;
        Component* menu = target ? toMenu_ : fromMenu_;
        QWidget* name = target ? toName_ : fromName_;
        const double cw = card->width(), ch = card->height();
        const QSize m = menu->sizeHint();
        // The top row is filled from the right: copy button on the "to" card, then the unit menu,
        // and the caption gets what remains. This holds the right edge still free.
        double right = cw - pad;
        if (target) {
            copy_->move(int(right - copy_->width()), int(pad + (m.height() - copy_->height()) / 2));
            right -= copy_->width() + 6;
        }
        menu->setGeometry(int(right - m.width()), int(pad), m.width(), m.height());
        caption->setGeometry(int(pad), int(pad), int(std::max(0.0, right - m.width() - 4 - pad)), m.height());
        // The figure and the unit's name, centred in the space below the row.
        const double figureH = 48, nameH = 14;
        const double block = figureH + 4 + nameH;
        const double spaceTop = pad + m.height() + 4;
        // In a card 140 high with a menu 22 high, the space starts at 38 and the block takes 66,
        // which leaves 24 above the bottom padding and puts the figure at 50. In a card too short
        // for the block it stays at the top of the space.
        const double y = spaceTop + std::max(0.0, (ch - pad - spaceTop - block) / 2);
        QWidget* figure = target ? static_cast<QWidget*>(result_) : static_cast<QWidget*>(field_);
        figure->setGeometry(int(pad), int(y), int(std::max(0.0, cw - 2 * pad)), int(figureH));
        name->setGeometry(int(pad), int(y + figureH + 4), int(std::max(0.0, cw - 2 * pad)), int(nameH));
    }
}

void ConverterTool::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void ConverterTool::showEvent(QShowEvent*) {
    // The stored units are tested at the first show only; showing the tool again keeps the current
    // choice without another check.
    if (checked_) return;
    checked_ = true;
    checkUnits();
}

bool ConverterTool::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The notch window takes the keyboard first, then the field.
            KeyboardFocus::request(field_);
            break;
        case QEvent::FocusIn:
            // The glide reaches the screen through the change callback set in the constructor,
            // which asks the "from" card whether it looks different.
            focusAmount_.animateTo(1, 0.2);
            break;
        case QEvent::FocusOut:
            focusAmount_.animateTo(0, 0.2);
            break;
        default:
            break;
        }
    }
    // The events are only observed: the base class's answer is returned, so the field still
    // handles its own clicks and focus.
    return QWidget::eventFilter(watched, event);
}

} // namespace Quorvel
