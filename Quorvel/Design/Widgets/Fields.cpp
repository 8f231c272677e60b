/*
 * Two text fields, each wrapping a frameless, transparent QLineEdit that holds the text, while the
 * widget around it paints the plate, rim and symbols. Both install themselves as event filter on
 * their editor, so they see its clicks and focus changes first and can ask KeyboardFocus for the
 * keyboard and give it back. Edits by the user arrive through the editor's textEdited signal; the
 * setters change the text without that signal. SearchField also runs two springs, one for focus
 * and one for the clear button, and each repaints the field as it moves.
 */
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace Quorvel {

namespace {
// The parent owns the editor. Its background, frame and native focus ring are switched off here
// because the surrounding widget draws its own plate and ring.
QLineEdit* makeEditor(QWidget* parent, const QString& placeholder, const QString& text, const QFont& font) {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setFont(font);
    edit->setText(text);
    edit->setPlaceholderText(placeholder);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, Palette::text());
    pal.setColor(QPalette::PlaceholderText, Palette::tertiary());
    pal.setColor(QPalette::Highlight, Theme::white(0.3));
    pal.setColor(QPalette::HighlightedText, Palette::text());
    edit->setPalette(pal);
    edit->setAutoFillBackground(false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    return edit;
}

// The field was clicked: the notch window takes the keyboard, then the
// editor takes the focus.
void takeKeyboard(QLineEdit* edit) {
    KeyboardFocus::request(edit);
    edit->setFocus(Qt::MouseFocusReason);
}
} // namespace

// MARK: GlassField

GlassField::GlassField(QString placeholder, QString text, std::function<void(const QString&)> onChange,
                       std::function<void()> onSubmit, QWidget* parent)
    : Component(parent) {
    setPressStyle(PressStyle::none());
    edit_ = makeEditor(this, placeholder, text, Fonts::system(13));
    edit_->installEventFilter(this);
    // textEdited fires for the user's edits but not for setText, so text set by the caller is not
    // echoed back to it. With the editor as context object, the connection ends when the editor
    // does.
    if (onChange) QObject::connect(edit_, &QLineEdit::textEdited, edit_, std::move(onChange));
    if (onSubmit) QObject::connect(edit_, &QLineEdit::returnPressed, edit_, std::move(onSubmit));
    // Focus given to the field lands in the editor, and hasFocus() on the field answers for the
    // editor. FocusVisible relies on that to decide whether the field wears the ring.
    setFocusProxy(edit_);
    wearFocusRing(9);
    setAccessibleName(placeholder);
}

void GlassField::setText(const QString& text) {
    // Setting the same text again would still move the caret to the end and drop the selection, so
    // equal text is left alone.
    if (edit_->text() != text) edit_->setText(text);
}
QString GlassField::text() const {
    return edit_->text();
}

QSize GlassField::sizeHint() const {
    // The 7 above and below the text match the margins resizeEvent gives the editor; change them
    // together.
    return QSize(200, int(std::ceil(7 + QFontMetricsF(edit_->font()).height() + 7)));
}

void GlassField::resizeEvent(QResizeEvent*) {
    edit_->setGeometry(rect().adjusted(10, 7, -10, -7));
}

void GlassField::mousePressEvent(QMouseEvent* e) {
    // Reached by presses on the margin around the editor; those on the editor itself go through
    // eventFilter.
    takeKeyboard(edit_);
    e->accept();
}

void GlassField::selectAllForReplacing() {
    edit_->selectAll();
    // An empty field has nothing to keep selected, so its first click is treated like any other.
    replacing_ = edit_->hasSelectedText();
}

bool GlassField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        // The ring comes and goes with the editor's focus.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            KeyboardFocus::request(edit_);
            if (replacing_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // The editor took the keyboard with this press; the press
                // itself (and the moves of the same hold) would place the
                // caret.
                replacing_ = false;
                // From here until the release, the rest of this hold is kept from the editor too.
                swallowing_ = true;
                edit_->setFocus(Qt::MouseFocusReason);
                // The press never reaches the editor, so the selection is made afresh here instead
                // of being left to its own mouse handling.
                edit_->selectAll();
                return true;
            }
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick:
            if (swallowing_) return true;
            break;
        case QEvent::MouseButtonRelease:
            if (swallowing_) {
                // The hold ends here, so a double click that follows reaches the editor normally.
                swallowing_ = false;
                return true;
            }
            break;
        case QEvent::FocusIn: {
            // Tabbed to, the field selects its text itself and the user is
            // already at work in it: a click then places the caret.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::ShortcutFocusReason)
                replacing_ = false;
            break;
        }
        case QEvent::KeyPress:
            // Typed over or moved in: the selection has done its work.
            replacing_ = false;
            break;
        case QEvent::FocusOut: {
            KeyboardFocus::release(edit_);
            // The editor drops its selection when the keyboard leaves it
            // (not when only the window does).
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) replacing_ = false;
            break;
        }
        default:
            break;
        }
    }
    return Component::eventFilter(watched, event);
}

void GlassField::paint(QPainter& p) {
    p.fillPath(Shapes::roundedRect(QRectF(rect()), 9), Theme::white(0.08));
}

// MARK: SearchField

namespace {
constexpr double kSymbolPt = 11;
// 11 * 1.2 gives a box of 13.2, used for both the leading symbol and the clear button.
constexpr double kSymbolBox = kSymbolPt * 1.2;
} // namespace

SearchField::SearchField(QString placeholder, QString text, QColor accent, Symbol symbol,
                         std::function<void(const QString&)> onChange, std::function<void()> onSubmit,
                         QWidget* parent)
    : Component(parent), accent_(accent), symbol_(symbol), onChange_(std::move(onChange)), focus_(0),
      clearShown_(text.isEmpty() ? 0 : 1) {
    setPressStyle(PressStyle::none());
    setFixedHeight(int(kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    edit_ = makeEditor(this, placeholder, text, Fonts::system(12.5));
    edit_->installEventFilter(this);
    // Edits pass through the member first, so the clear button and the editor's width are settled
    // before the caller hears of the change.
    QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString& t) { textEdited(t); });
    if (onSubmit) QObject::connect(edit_, &QLineEdit::returnPressed, edit_, std::move(onSubmit));
    focus_.setOnChange([this] { update(); });
    clearShown_.setOnChange([this] { update(); });
    setFocusProxy(edit_);
    wearFocusRing(9);
    setAccessibleName(placeholder);
}

void SearchField::setText(const QString& text) {
    if (edit_->text() == text) return;
    edit_->setText(text);
    clearShown_.setTarget(text.isEmpty() ? 0 : 1, Motion::kPress);
}

QString SearchField::text() const {
    return edit_->text();
}

// Shared by typing and clickClear. The caller's callback comes last, when the field already
// matches the new text.
void SearchField::textEdited(const QString& t) {
    clearShown_.setTarget(t.isEmpty() ? 0 : 1, Motion::kPress);
    // The editor's right margin depends on whether there is text. The handler ignores its
    // argument, so a null event will do.
    resizeEvent(nullptr);
    if (onChange_) onChange_(t);
}

bool SearchField::clearButtonShown() const {
    // Decided by the text and not by the spring: a button still fading out no longer takes clicks.
    return !edit_->text().isEmpty();
}

QRectF SearchField::clearButtonRect() const {
    // In a field of 220 by 28 the box starts at x = 220 - 9 - 13.2 = 197.8 and y = 7.4.
    return QRectF(width() - 9 - kSymbolBox, (height() - kSymbolBox) / 2, kSymbolBox, kSymbolBox);
}

void SearchField::clickClear() {
    if (edit_->text().isEmpty()) return;
    edit_->clear();
    // QLineEdit::clear does not emit textEdited, so the edit is reported by hand.
    textEdited(QString());
}

void SearchField::setFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    focus_.setTarget(focused ? 1 : 0, Motion::kPress);
}

double SearchField::fillOpacity() const {
    // Runs from 0.065 at rest to 0.1 in focus, 0.0825 halfway. The clamp holds it in that range
    // should the spring overshoot.
    return 0.065 + (0.1 - 0.065) * std::clamp(focus_.value(), 0.0, 1.0);
}

QColor SearchField::rimColor() const {
    const QColor rest = Theme::white(Theme::isMinimal() ? 0.07 : 0.06);
    return Theme::mix(rest, Theme::withOpacity(accent_, 0.55), focus_.value());
}

QColor SearchField::symbolColor() const {
    // Switches at once with the focus, while the rim's colour follows the spring.
    return focused_ ? accent_ : Palette::tertiary();
}

QSize SearchField::sizeHint() const {
    return QSize(220, int(kHeight));
}

void SearchField::resizeEvent(QResizeEvent*) {
    const double left = 9 + kSymbolBox + 6;
    const double right = clearButtonShown() ? 9 + kSymbolBox + 6 : 9;
    // At width 220 the editor starts at 28 and is int(220 - 28.2 - 28.2) = 163 wide with the clear
    // button, 182 without. A very narrow field gets width 0, not a negative one.
    edit_->setGeometry(QRect(int(left), 0, std::max(0, int(width() - left - right)), height()));
}

void SearchField::mousePressEvent(QMouseEvent* e) {
    // Accepting the press makes this widget receive the release, where the choice between clearing
    // and focusing is made.
    e->accept();
}

void SearchField::mouseReleaseEvent(QMouseEvent* e) {
    // The target reaches 3 beyond the drawn symbol on each side, which makes the small button
    // easier to hit.
    if (clearButtonShown() && clearButtonRect().adjusted(-3, -3, 3, 3).contains(e->position())) {
        clickClear();
    } else {
        takeKeyboard(edit_);
    }
    e->accept();
}

// Only observes: no event is consumed here, and Component has the last word on each.
bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            KeyboardFocus::request(edit_);
            break;
        case QEvent::FocusIn:
            setFocused(true);
            update();
            break;
        case QEvent::FocusOut:
            setFocused(false);
            KeyboardFocus::release(edit_);
            update();
            break;
        default:
            break;
        }
    }
    return Component::eventFilter(watched, event);
}

void SearchField::paint(QPainter& p) {
    const QRectF r(rect());
    p.fillPath(Shapes::roundedRect(r, 9), Theme::white(fillOpacity()));
    p.setPen(QPen(rimColor(), 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inwards keeps the 1-wide stroke inside the widget; the radius shrinks by the
    // same half, from 9 to 8.5.
    p.drawPath(Shapes::roundedRect(Shapes::inset(r, 0.5), 8.5));
    Icons::draw(p, symbol_, QRectF(9, (height() - kSymbolBox) / 2, kSymbolBox, kSymbolBox), kSymbolPt,
                symbolColor());
    const double shown = std::clamp(clearShown_.value(), 0.0, 1.0);
    if (shown > 0.001) {
        const QRectF c = clearButtonRect();
        p.save();
        p.setOpacity(p.opacity() * shown);
        // Scaled about its own centre, hence the translations around the scale call. At shown 0.4
        // the symbol is drawn at 0.7 of its size and 0.4 of the opacity.
        const double s = 0.5 + 0.5 * shown;
        p.translate(c.center());
        p.scale(s, s);
        p.translate(-c.center());
        Icons::draw(p, Symbol("xmark.circle.fill"), c, kSymbolPt, Palette::tertiary());
        p.restore();
    }
}

} // namespace Quorvel
