/*
 * Builds the view where the script is written and its run is set up, as two cards over one shared
 * store. Typing, the chips and the step buttons write to the store; its changed signal comes back
 * through sync(), which refreshes the widgets and ends by laying them out. The clipboard takes a
 * side path: readClipboard() caches its text, then calls sync(), because the Paste chip depends on
 * it. sync() touches nearly every child widget, so it must not run until the constructor has made
 * them all.
 */
#include "Quorvel/Tools/Teleprompter/TeleprompterEditor.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "QuorvelKit/Teleprompter/TeleprompterScroll.h"
#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/SpacedText.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace Quorvel {

namespace TS = QuorvelKit::TeleprompterScroll;

namespace {

// The label lets the mouse through, so a click on it lands on the card beneath.
QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = plainTextLabel(text, font, color, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QFont captionFont() {
    return Fonts::system(9.5, Fonts::Weight::bold, Fonts::Design::standard, 0.7);
}

// The script card's header: the symbol and "SCRIPT".
class ScriptHeader : public QWidget {
public:
    ScriptHeader(QColor accent, QWidget* parent) : QWidget(parent), accent_(accent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Icons::draw(p, Symbol("text.alignleft"), QRectF(0, 0, 12, height()), 10, accent_);
        p.setFont(Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.7));
        p.setPen(Palette::secondary());
        // Text starts at 18: the symbol's 12-point box plus a gap of 6.
        p.drawText(QRectF(18, 0, width() - 18, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("SCRIPT"));
    }

private:
    QColor accent_;
};

// The capsule that starts the run; grey and disabled while there are no words.
class PresentButton : public Component {
public:
    PresentButton(QColor accent, std::function<void()> action, QWidget* parent)
        : Component(parent), accent_(accent) {
        setAction(std::move(action));
        setPressStyle(PressStyle::springy(0.9));
        setAccessibleName(QStringLiteral("Present"));
    }
    // Depends on the enabled state, so sync() asks for a repaint after setting it.
    QColor fillColor() const { return isEnabled() ? accent_ : Theme::white(0.18); }

protected:
    void paint(QPainter& p) override {
        // Six points on each side are left for the glow. layoutChildren() makes the widget larger
        // by the same amount, so the capsule, not the widget, lines up with the card's padding.
        const QRectF r(6, 6, width() - 12, height() - 12);
        const QColor fill = fillColor();
        glow_.paint(p, QRectF(rect()), isEnabled() ? accent_ : QColor(Qt::transparent), 8,
                    {r.width(), r.height(), double(isEnabled())},
                    [&](QPainter& g) { g.fillPath(Shapes::capsule(r), Qt::white); });
        p.fillPath(Shapes::capsule(r), fill);
        const QColor ink = QColor::fromRgbF(0, 0, 0, 0.88);
        const QFont font = Fonts::system(13, Fonts::Weight::bold);
        const QString title = QStringLiteral("Present");
        const double textWidth = QFontMetricsF(font).horizontalAdvance(title);
        const double symbol = 13 * 1.2;
        // Centres symbol, gap and title as one group. With the capsule's centre at 82 and a title
        // 50 wide, the group is 15.6 + 6 + 50 = 71.6, so the symbol starts at 46.2 and the title
        // at 67.8.
        const double x = r.center().x() - (symbol + 6 + textWidth) / 2;
        Icons::draw(p, Symbol("play.fill"), QRectF(x, r.top(), symbol, r.height()), 13, ink);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(x + symbol + 6, r.top(), textWidth + 2, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
    }

private:
    QColor accent_;
    NeonGlow glow_;
};

class Divider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Theme::white(0.08));
    }
};

} // namespace

const QString& TeleprompterEditor::placeholderText() {
    static const QString text = QStringLiteral("Type or paste what you want to say. It scrolls right under "
                                               "the camera, so your eyes stay on the lens.");
    return text;
}

// The store is held by reference and must outlive the editor. The widgets are owned through their
// Qt parents, so the raw pointers are not deleted here.
TeleprompterEditor::TeleprompterEditor(TeleprompterStore& store, QColor accent, QWidget* parent)
    : QWidget(parent), store_(store), accent_(accent) {
    scriptCard_ = new CardBackground(accent, false, this);
    controlsCard_ = new CardBackground(std::nullopt, false, this);
    Entrance::appear(scriptCard_, 0);
    Entrance::appear(controlsCard_, 1);

    scriptHeader_ = new ScriptHeader(accent, scriptCard_);
    // Pastes the cached text, the same value that decides whether the chip shows.
    paste_ = new ChipButton(
        QStringLiteral("Paste"), Symbol("doc.on.clipboard"), false, Palette::text(),
        [this] { store_.setScript(clipboardText_); }, scriptCard_);
    clear_ = new ChipButton(
        QStringLiteral("Clear"), Symbol("xmark"), false, Palette::text(),
        [this] { store_.setScript(QString()); }, scriptCard_);

    edit_ = new QTextEdit(scriptCard_);
    // A plain-text editor whose layout honours the lines' spacing: pasted
    // rich text arrives as its plain text.
    edit_->setAcceptRichText(false);
    edit_->setAccessibleName(QStringLiteral("Script"));
    // Tab goes on to the panel's next control rather than into the script.
    edit_->setTabChangesFocus(true);
    Keyboard::wearRing(edit_, 10);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setFont(Fonts::system(13.5));
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport, the style sheet and the palette's base colour are all made see-through, so the
    // card shows behind the text.
    edit_->viewport()->setAutoFillBackground(false);
    edit_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Palette::text());
    pal.setColor(QPalette::Highlight, Theme::white(0.3));
    pal.setColor(QPalette::HighlightedText, Palette::text());
    edit_->setPalette(pal);
    // Loaded and spaced before textChanged is connected, so opening the editor does not write the
    // script back to the store.
    edit_->setPlainText(store.script());
    spaceLines();
    // A click anywhere on the editor asks for the keyboard and puts it in
    // the script.
    setFocusProxy(edit_);
    KeyboardFocus::followClicks(this);
    // Opened from the keyboard straight onto the editor, typing lands in
    // the script; a tool switch or Present leaves the keyboard where it is.
    Keyboard::setOpeningFocus(this, edit_);
    // Sends the whole text on each edit. When the store then holds the same text, sync() leaves
    // the editor alone, and the cursor and undo history survive typing.
    connect(edit_, &QTextEdit::textChanged, this, [this] { store_.setScript(edit_->toPlainText()); });

    // Spaced like the script it stands in for, so its lines sit where typed
    // lines will.
    placeholder_ = new SpacedText(placeholderText(), Fonts::system(13.5), Palette::tertiary(), kLineSpacing,
                                  scriptCard_);

    count_ = new BigNumber(QStringLiteral("0"), ToolID::teleprompter, 28, std::nullopt, controlsCard_);
    words_ = makeLabel(QStringLiteral("words"), Fonts::system(11, Fonts::Weight::medium),
                       Palette::secondary(), controlsCard_);
    estimate_ = makeLabel(QString(), Fonts::system(11), Palette::tertiary(), controlsCard_);
    divider_ = new Divider(controlsCard_);
    speedCaption_ = makeLabel(QStringLiteral("SPEED"), captionFont(), Palette::tertiary(), controlsCard_);
    // Both directions start out unavailable here and on the size chip; the sync() at the end of
    // the constructor sets the real limits.
    speed_ = new StepChip(
        Symbol("hare.fill"), store.speedLabel(), accent, false, false, QStringLiteral("Speed"),
        [this] { store_.stepSpeed(-TS::kSpeedStep); }, [this] { store_.stepSpeed(TS::kSpeedStep); },
        controlsCard_);
    sizeCaption_ = makeLabel(QStringLiteral("TEXT SIZE"), captionFont(), Palette::tertiary(), controlsCard_);
    size_ = new StepChip(
        Symbol("textformat.size"), QString(), accent, false, false, QStringLiteral("Text size"),
        [this] { store_.stepFontSize(-TS::kFontSizeStep); },
        [this] { store_.stepFontSize(TS::kFontSizeStep); }, controlsCard_);
    present_ = new PresentButton(
        accent, [this] { store_.play(); }, controlsCard_);
    present_->setKeyboardReachable(0);

    connect(&store_, &TeleprompterStore::changed, this, [this] { sync(); });
    // The pasteboard is read when it changes, never on a paint.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { readClipboard(); });
    // Must stay last: it runs the first sync(), which fills in the estimate, the text size and the
    // chips' limits.
    readClipboard();
}

void TeleprompterEditor::readClipboard() {
    // The text is empty when the clipboard holds none, an image for instance, and Paste then stays
    // hidden.
    clipboardText_ = QApplication::clipboard()->text();
    sync();
}

// Three points between the lines of the script. Set right after the text
// is replaced (which empties the undo history, so the format joins none of
// it); typed and pasted paragraphs take the format of the one they split.
void TeleprompterEditor::spaceLines() {
    QTextDocument* doc = edit_->document();
    const bool undo = doc->isUndoRedoEnabled();
    // Turning undo off also clears the undo stack, so calling this after ordinary typing would
    // lose the user's history.
    doc->setUndoRedoEnabled(false);
    // Even an empty document has one block, so the first paragraph typed into an empty script is
    // spaced too.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        QTextBlockFormat f;
        // LineDistanceHeight adds to the line's natural height instead of replacing it; merging
        // leaves the block's other properties as they are.
        f.setLineHeight(kLineSpacing, QTextBlockFormat::LineDistanceHeight);
        c.mergeBlockFormat(f);
    }
    doc->setUndoRedoEnabled(undo);
}

void TeleprompterEditor::sync() {
    // Replaces the text only when it differs, since setPlainText() resets the cursor and the undo
    // history.
    if (edit_->toPlainText() != store_.script()) {
        // Covers spaceLines() as well, because a format change also emits textChanged. Without it
        // the store would be written to while its own change is being handled.
        const QSignalBlocker block(edit_);
        edit_->setPlainText(store_.script());
        spaceLines();
    }
    const bool empty = store_.script().isEmpty();
    placeholder_->setVisible(empty);
    // Paste and Clear never show together: one needs an empty script, the other a filled one.
    paste_->setVisible(empty && !clipboardText_.isEmpty());
    clear_->setVisible(!empty);
    const auto words = store_.wordCount();
    count_->setText(QString::number(qulonglong(words)));
    count_->setAccessibleName(QStringLiteral("Words"));
    words_->setText(words == 1 ? QStringLiteral("word") : QStringLiteral("words"));
    estimate_->setText(store_.estimateText());
    speed_->setValue(store_.speedLabel());
    speed_->setLimits(TS::canDecreaseSpeed(store_.speed()), TS::canIncreaseSpeed(store_.speed()));
    size_->setValue(QString::fromStdString(TS::fontSizeLabel(store_.fontSize(), true)));
    size_->setLimits(TS::canDecreaseFontSize(store_.fontSize()), TS::canIncreaseFontSize(store_.fontSize()));
    present_->setEnabled(words > 0);
    present_->update();
    // Comes last because the count's width, the words label and the visible chips may all have
    // changed.
    layoutChildren();
}

void TeleprompterEditor::layoutChildren() {
    const double spacing = 10, pad = 12;
    const double h = height();
    const double controlsX = width() - kControlsWidth;
    // Clamped for a narrow editor. At width 600 the controls start at 424 and this card is 414
    // wide; at width 150 they start at -26 and it gets 0.
    scriptCard_->setGeometry(0, 0, int(std::max(0.0, controlsX - spacing)), int(h));
    controlsCard_->setGeometry(int(controlsX), 0, int(kControlsWidth), int(h));

    // Script card.
    const double sw = scriptCard_->width();
    scriptHeader_->setGeometry(int(pad), int(pad), 80, 24);
    double chipRight = sw - pad;
    // Placed from the right edge inwards. On a 414-wide card a 70-wide chip starts at 332, and the
    // next one would end at 326.
    for (ChipButton* chip : {clear_, paste_}) {
        // isHidden() reads the chip's own flag; isVisible() would also be false while the editor
        // itself is not yet shown.
        if (chip->isHidden()) continue;
        const QSize s = chip->sizeHint();
        chip->setGeometry(int(chipRight - s.width()), int(pad + (24 - s.height()) / 2), s.width(),
                          s.height());
        chipRight -= s.width() + 6;
    }
    const double editTop = pad + 24 + 8;
    edit_->setGeometry(int(pad), int(editTop), int(std::max(0.0, sw - 2 * pad)),
                       int(std::max(0.0, h - editTop - pad)));
    // Narrowed by the same 5 points it is shifted, so its right edge still meets the editor's.
    const int placeholderWidth = int(std::max(0.0, sw - 2 * pad - 5));
    placeholder_->setGeometry(int(pad + 5), int(editTop + 4), placeholderWidth,
                              placeholder_->heightForWidth(placeholderWidth));

    // Controls card.
    const double cw = kControlsWidth - 2 * pad;
    double y = pad;
    const QSize countSize = count_->sizeHint();
    count_->setGeometry(int(pad), int(y), countSize.width(), countSize.height());
    // Sized first, as the text switches between "word" and "words" and the next line uses the
    // height.
    words_->adjustSize();
    words_->move(int(pad + countSize.width() + 5), int(y + countSize.height() - words_->height() - 3));
    y += countSize.height() + 2;
    estimate_->setGeometry(int(pad), int(y), int(cw), 15);
    y += 15 + 10;
    divider_->setGeometry(int(pad), int(y), int(cw), 1);
    y += 1 + 10;
    speedCaption_->setGeometry(int(pad), int(y), int(cw), 12);
    y += 12 + 6;
    speed_->setGeometry(int(pad), int(y), speed_->sizeHint().width(), speed_->sizeHint().height());
    y += speed_->sizeHint().height() + 10;
    sizeCaption_->setGeometry(int(pad), int(y), int(cw), 12);
    y += 12 + 6;
    size_->setGeometry(int(pad), int(y), size_->sizeHint().width(), size_->sizeHint().height());
    y += size_->sizeHint().height() + 4;
    // The last 12 is the glow's room, 6 above and 6 below, leaving a capsule 34.9 high.
    const double buttonHeight = 13 * 1.3 + 18 + 12;
    // Sits at the bottom, with the glow's 6 points reaching into the padding: at height 300 the
    // top is 247.1 and the capsule ends at 288, 12 above the edge. On a short card y wins, so the
    // button stays below the size chip but may run past the card.
    const double buttonTop = std::max(y, h - pad - buttonHeight + 6);
    present_->setGeometry(int(pad - 6), int(buttonTop), int(cw + 12), int(buttonHeight));
}

void TeleprompterEditor::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void TeleprompterEditor::showEvent(QShowEvent*) {
    // Also runs sync(), so the view is brought up to date with the store whenever it is shown.
    readClipboard();
}

} // namespace Quorvel
