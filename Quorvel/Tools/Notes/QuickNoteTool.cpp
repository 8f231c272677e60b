#include "Quorvel/Tools/Notes/QuickNoteTool.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Foundation/ArmedAction.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Foundation/SerialQueue.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"

#include <QPaintDevice>
#include <QPainter>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Quorvel {

using QuorvelKit::QuickNoteText;

namespace {

void setColor(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

void fade(QWidget* w, double opacity) {
    if (opacity >= 1) {
        w->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace

QuickNoteTool::QuickNoteTool(QuickNoteFile& file, UserDefaults& defaults, LiveStatus& live, QWidget* parent)
    : QWidget(parent), file_(file), defaults_(defaults), live_(live),
      accent_(Theme::accent(ToolID::quickNote)), clearArm_(new ArmedAction(this)) {
    monospaced_ = defaults_.boolValue(QString::fromLatin1(kMonospacedKey)).value_or(false);
    focusRing_.setOnChange([this] {
        // The ring is the card's edge: only the strips along it change,
        // and the tool's picture (its glow, its switch-in) keeps the rest.
        const QRect all = rect();
        const int edge = kRingEdge;
        for (const QRect& strip :
             {QRect(0, 0, all.width(), edge), QRect(0, all.height() - edge, all.width(), edge),
              QRect(0, edge, edge, all.height() - 2 * edge),
              QRect(all.width() - edge, edge, edge, all.height() - 2 * edge)})
            if (strip.isValid()) GrabbedTransition::updatePart(this, strip);
        focusGlowChanged();
    });
    // The glow reaches outside the card, so it is drawn under the tool's
    // picture by its transition, which also gives it room to spread.
    if (auto* t = GrabbedTransition::of(this))
        t->setBackdrop([this](QPainter& p, const QPixmap&, const QPointF&) { paintFocusGlow(p); },
                       [this] { return focusGlowOpacity() > 0 ? kFocusGlowMargin : 0.0; });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 9, 12, 2);
    header->setSpacing(6);
    auto* symbol = new QLabel(this);
    symbol->setFont(Icons::font(10));
    symbol->setText(Symbol::namedOrFallback(QuorvelKit::symbol(ToolID::quickNote)).glyph());
    setColor(symbol, accent_);
    header->addWidget(symbol);
    header->addWidget(plainTextLabel(QStringLiteral("NOTE"),
                                     Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.7),
                                     Palette::secondary(), this));
    indicator_ = new QuickNoteSaveIndicator(accent_, this);
    header->addSpacing(4);
    header->addWidget(indicator_);
    header->addStretch(1);
    fontButton_ = new IconButton(
        "chevron.left.forwardslash.chevron.right", 10, Palette::secondary(),
        QStringLiteral("Monospaced font"), [this] { toggleFont(); }, this);
    header->addWidget(fontButton_);
    copyButton_ = new IconButton(
        "doc.on.doc", 10, Palette::secondary(), QStringLiteral("Copy note"), [this] { copy(); }, this);
    copyButton_->setAccessibleName(QStringLiteral("Copy note"));
    header->addWidget(copyButton_);
    trashButton_ = new IconButton(
        "trash", 10, Palette::secondary(), QStringLiteral("Clear note"), [this] { armClear(); }, this);
    trashButton_->setAccessibleName(QStringLiteral("Clear note"));
    header->addWidget(trashButton_);
    clearChip_ = new ChipButton(
        QStringLiteral("Clear?"), Symbol("trash"), true, Palette::down(), [this] { confirmClear(); }, this);
    clearChip_->setAccessibleName(QStringLiteral("Clear?"));
    clearChip_->hide();
    header->addWidget(clearChip_);
    column->addLayout(header);
    connect(clearArm_, &ArmedAction::armedChanged, this, [this] { refreshChrome(); });

    // Editor with its placeholder.
    auto* editorHost = new QWidget(this);
    auto* editorLayout = new QVBoxLayout(editorHost);
    editorLayout->setContentsMargins(7, 0, 7, 0);
    editor_ = new QPlainTextEdit(editorHost);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; }"));
    QPalette ep = editor_->palette();
    ep.setColor(QPalette::Text, Palette::text());
    ep.setColor(QPalette::Highlight, Theme::withOpacity(accent_, 0.45));
    editor_->setPalette(ep);
    editor_->setAccessibleName(QStringLiteral("Note"));
    // Tab goes on to the panel's next control rather than into the note.
    editor_->setTabChangesFocus(true);
    Keyboard::wearRing(editor_, 10);
    // Opened from the keyboard straight onto the note, typing lands in it.
    Keyboard::setOpeningFocus(this, editor_);
    editor_->installEventFilter(this);
    editor_->viewport()->installEventFilter(this);
    editorLayout->addWidget(editor_);
    placeholder_ = plainTextLabel(QStringLiteral("Jot something down\u2026"), Fonts::system(14),
                                  Palette::tertiary(), editorHost);
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder_->move(7 + 5, 4);
    column->addWidget(editorHost, 1);

    // Footer.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 4, 12, 9);
    footer->setSpacing(14);
    for (int i = 0; i < 3; ++i) {
        auto* stat = plainTextLabel(QString(), Fonts::system(10.5), Palette::tertiary(), this);
        stat->setTextFormat(Qt::RichText); // our own markup of two numbers; the note itself never goes here
        footer->addWidget(stat);
        stats_ << stat;
    }
    footer->addStretch(1);
    footer->addWidget(
        plainTextLabel(QStringLiteral("Autosaves"), Fonts::system(10), Palette::tertiary(), this));
    column->addLayout(footer);

    counter_ = std::make_unique<SerialQueue>("quorvel-notecount");
    applyFont();
    // A long note is read and made ready on a worker; the view shows at
    // once and takes it when it comes.
    const bool large = file_.sizeOnDisk() > kReadInPlaceBytes;
    loading_ = true;
    const QString note = large ? QString() : file_.read();
    if (const QString kept = file_.keptNotice(); !kept.isEmpty()) {
        // A note whose file could not be read says where its bytes went, in
        // the empty note's own place.
        placeholder_->setText(kept);
        placeholder_->setWordWrap(true);
    }
    if (!large) {
        editor_->setPlainText(note);
        // The caret opens at the end, where a note is usually added to.
        editor_->moveCursor(QTextCursor::End);
        synced_ = note;
        syncedModified_ = file_.modified();
    }
    loading_ = false;
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] { textChanged(); });
    connect(&file_, &QuickNoteFile::changedOutside, this, [this] { reload(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { flush(); });
    wasEmpty_ = !note.isEmpty(); // so the first refresh sets the buttons
    if (large)
        loadInBackground(false);
    else
        recount();
    refreshChrome();
}

// What the worker makes of a long note: the editor's document (laid out
// as far as it can be without a paint device), and the counts.
struct QuickNoteTool::LoadedNote {
    std::unique_ptr<QTextDocument> document;
    QString text;
    QDateTime modified;
    QuickNoteText::Counts counts;
};

void QuickNoteTool::loadInBackground(bool outside) {
    loadingNote_ = true;
    const int tick = ++loadTick_;
    editor_->setReadOnly(true);
    // The new document is set up as the editor set up its own.
    const QTextDocument* shown = editor_->document();
    const QFont font = shown->defaultFont();
    const QTextOption option = shown->defaultTextOption();
    const double margin = shown->documentMargin();
    QThread* mainThread = thread();
    file_.readInBackground(
        this,
        [font, option, margin, mainThread](QuickNoteFile::Contents contents) {
            LoadedNote note;
            note.counts = QuickNoteText::counts(
                std::string_view(contents.utf8.constData(), std::size_t(contents.utf8.size())));
            auto document = std::make_unique<QTextDocument>();
            document->setDefaultFont(font);
            document->setDefaultTextOption(option);
            document->setDocumentMargin(margin);
            document->setPlainText(contents.text);
            // The editor's layout lays out only what it shows, on the main
            // thread; given a document of one paragraph it lays that out
            // at once, so such a document gets its layout there. For any
            // other, the layout only notes the paragraphs here, and every
            // paragraph gets the layout object the editor gives it the
            // first time it lays the document out: made here, they cost the
            // main thread nothing.
            if (document->blockCount() > 1) {
                document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
                for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
                    (void)block.layout();
            }
            document->setModified(false);
            document->moveToThread(mainThread);
            note.document = std::move(document);
            note.text = std::move(contents.text);
            note.modified = contents.modified;
            return note;
        },
        [this, tick, outside](LoadedNote note) {
            if (tick == loadTick_) adopt(std::move(note), outside);
        });
}

void QuickNoteTool::adopt(LoadedNote note, bool outside) {
    QTextDocument* document = note.document.release();
    document->setParent(this);
    if (!qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout()))
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->documentLayout()->setPaintDevice(editor_->viewport());
    if (document->defaultFont() != editor_->font()) document->setDefaultFont(editor_->font());
    QTextDocument* previous = adopted_;
    adopted_ = document;
    adopting_ = true;
    editor_->setDocument(document);
    editor_->moveCursor(QTextCursor::End);
    adopting_ = false;
    delete previous;
    loadingNote_ = false;
    editor_->setReadOnly(false);
    if (const QString kept = file_.keptNotice(); !kept.isEmpty()) {
        placeholder_->setText(kept);
        placeholder_->setWordWrap(true);
        fitPlaceholder();
    }
    // A change made elsewhere is written back, as a reload does.
    const bool changed = note.text != synced_;
    synced_ = std::move(note.text);
    syncedModified_ = note.modified;
    showCounts(note.counts);
    refreshChrome();
    if (outside && changed) scheduleSave();
}

void QuickNoteTool::waitUntilLoaded() {
    for (int i = 0; i < 100 && loadingNote_; ++i) {
        file_.waitForReads();
        QCoreApplication::sendPostedEvents();
    }
}

QuickNoteTool::~QuickNoteTool() {
    if (saveTask_) saveTask_->cancel();
    counter_.reset(); // a count in flight ends before the view's parts go
    // QWidget's destructor still hides and repaints this widget through its
    // transition, after this class is gone: the backdrop, which reads the
    // focus ring, must not outlive it.
    if (auto* t = GrabbedTransition::find(this)) t->setBackdrop({}, {});
}

QString QuickNoteTool::text() const {
    return editor_->toPlainText();
}

void QuickNoteTool::setText(const QString& text) {
    editor_->setPlainText(text);
    editor_->document()->setModified(true);
}

QuickNoteText::Counts QuickNoteTool::counts() const {
    return QuickNoteText::counts(text().toStdString());
}

QStringList QuickNoteTool::footerTexts() const {
    const auto c = counts();
    return {QString::number(c.words) + QLatin1Char(' ') +
                QString::fromLatin1(QuickNoteText::unit(c.words, "word", "words").data()),
            QString::number(c.characters) + QLatin1Char(' ') +
                QString::fromLatin1(QuickNoteText::unit(c.characters, "character", "characters").data()),
            QString::number(c.lines) + QLatin1Char(' ') +
                QString::fromLatin1(QuickNoteText::unit(c.lines, "line", "lines").data())};
}

QString QuickNoteTool::indicatorText() const {
    switch (state_) {
    case SaveState::idle:
        return {};
    case SaveState::editing:
        return QStringLiteral("Editing");
    case SaveState::saved:
        return QStringLiteral("Saved");
    case SaveState::failed:
        return QStringLiteral("Not saved");
    }
    return {};
}

QString QuickNoteTool::placeholderText() const {
    return placeholder_->text();
}

void QuickNoteTool::textChanged() {
    // A document made on the worker came with its counts, and nobody typed.
    if (adopting_) return;
    // A key in a long note must stay cheap: nothing here reads the whole
    // text; the counts follow off the main thread.
    recount();
    if (loading_) {
        refreshChrome();
        return;
    }
    lastEditUptime_ = Clock::shared().uptime();
    scheduleSave();
}

void QuickNoteTool::recount() {
    if (counting_) {
        countAgain_ = true;
        return;
    }
    counting_ = true;
    countAgain_ = false;
    const std::string utf8 = text().toStdString();
    counter_->async([utf8] { return QuickNoteText::counts(utf8); }, this,
                    [this](QuickNoteText::Counts counts) {
                        counting_ = false;
                        if (countAgain_)
                            recount();
                        else
                            showCounts(counts);
                    });
}

void QuickNoteTool::waitForCounts() {
    for (int i = 0; i < 100 && (counting_ || !shownCounts_); ++i) {
        counter_->waitUntilIdle();
        QCoreApplication::sendPostedEvents();
    }
}

QStringList QuickNoteTool::shownCounts() const {
    QStringList out;
    for (QLabel* stat : stats_)
        out << stat->accessibleName();
    return out;
}

void QuickNoteTool::scheduleSave() {
    if (saveTask_) saveTask_->cancel();
    if (state_ != SaveState::editing) state_ = SaveState::editing;
    QPointer<QuickNoteTool> self(this);
    // The text is taken when the save runs: any change before then cancels
    // this task, so it is the text as it was at the last change.
    saveTask_ = Clock::shared().after(kSaveDelay, [self] {
        if (!self) return;
        if (self->writeNote(self->text()))
            self->markSaved();
        else
            self->markFailed();
    });
    refreshChrome();
}

bool QuickNoteTool::writeNote(const QString& wanted) {
    // Every caller writes the text shown; once written (or found written),
    // the document is unmodified again.
    const bool written = writeShown(wanted);
    if (written) editor_->document()->setModified(false);
    return written;
}

bool QuickNoteTool::writeShown(const QString& wanted) {
    const QDateTime onDisk = file_.modified();
    if (onDisk != syncedModified_) {
        // Someone else wrote the note since this view last saw it.
        const QString disk = file_.read();
        if (disk != synced_ && disk != wanted) {
            const QDateTime editedAt = QDateTime::currentDateTimeUtc().addMSecs(
                qint64((lastEditUptime_ - Clock::shared().uptime()) * 1000));
            if (onDisk.isValid() && onDisk > editedAt) {
                // The outside version is newer: it stays, the edit is kept aside.
                file_.keepAside(wanted, QStringLiteral("edit"));
                live_.showFlash(QStringLiteral("Note changed elsewhere"));
                loading_ = true;
                editor_->setPlainText(disk);
                loading_ = false;
                synced_ = disk;
                syncedModified_ = onDisk;
                refreshChrome();
                return true;
            }
            file_.keepAside(disk, QStringLiteral("outside"));
        }
        synced_ = disk;
        syncedModified_ = onDisk;
    }
    if (wanted == synced_ && file_.modified() == syncedModified_ && syncedModified_.isValid()) return true;
    if (!file_.save(wanted)) return false;
    synced_ = wanted;
    syncedModified_ = file_.modified();
    return true;
}

void QuickNoteTool::markSaved() {
    const int tick = ++savedTick_;
    state_ = SaveState::saved;
    refreshChrome();
    QPointer<QuickNoteTool> self(this);
    Clock::shared().after(kSavedFor, [self, tick] {
        if (!self || self->savedTick_ != tick || self->state_ != SaveState::saved) return;
        self->state_ = SaveState::idle;
        self->refreshChrome();
    });
}

void QuickNoteTool::markFailed() {
    state_ = SaveState::failed;
    live_.showFlash(QStringLiteral("Couldn't save the note"));
    refreshChrome();
}

void QuickNoteTool::reload() {
    if (saveTask_) saveTask_->cancel();
    if (loadingNote_ || file_.sizeOnDisk() > kReadInPlaceBytes) {
        loadInBackground(true);
        return;
    }
    const QString note = file_.read();
    synced_ = note;
    syncedModified_ = file_.modified();
    if (note != text()) {
        // Like any change of the text, this goes through Editing to Saved.
        editor_->setPlainText(note);
    }
}

void QuickNoteTool::flush() {
    // A note still on its way was neither shown nor typed into.
    if (loadingNote_) return;
    const bool pending = saveTask_ && saveTask_->isPending();
    if (saveTask_) saveTask_->cancel();
    // The document is unmodified while it holds what was last read or
    // written: comparing the whole text would hold a switch away from a
    // long note.
    if (!pending && !editor_->document()->isModified()) return;
    if (!pending && text() == synced_) return;
    if (!writeNote(text())) markFailed();
}

void QuickNoteTool::copy() {
    if (text().isEmpty()) return;
    QGuiApplication::clipboard()->setText(text());
    live_.showFlash(QStringLiteral("Note copied"));
    copied_ = true;
    refreshChrome();
    QPointer<QuickNoteTool> self(this);
    Clock::shared().after(kCopiedFor, [self] {
        if (!self) return;
        self->copied_ = false;
        self->refreshChrome();
    });
}

void QuickNoteTool::armClear() {
    clearArm_->toggle();
}

void QuickNoteTool::confirmClear() {
    clearArm_->confirm([this] {
        loading_ = true;
        editor_->setPlainText(QString());
        editor_->document()->setModified(true); // not what was last written until it is
        loading_ = false;
        if (saveTask_) saveTask_->cancel();
        if (!writeNote(QString()) && !file_.save(QString())) {
            markFailed();
            return;
        }
        synced_.clear();
        syncedModified_ = file_.modified();
        markSaved();
        // The change of the text saves once more, as any edit does.
        scheduleSave();
    });
}

void QuickNoteTool::toggleFont() {
    monospaced_ = !monospaced_;
    defaults_.set(QString::fromLatin1(kMonospacedKey), monospaced_);
    applyFont();
    refreshChrome();
}

void QuickNoteTool::applyFont() {
    QFont f = monospaced_ ? QFont(QStringLiteral("DejaVu Sans Mono"))
                          : Fonts::system(14, Fonts::Weight::regular, Fonts::Design::rounded);
    if (monospaced_) {
        f.setStyleHint(QFont::Monospace);
        f.setPointSizeF(12.5);
    }
    editor_->setFont(f);
    placeholder_->setFont(f);
    fitPlaceholder();
    fontButton_->setToolTip(monospaced_ ? QStringLiteral("Rounded font") : QStringLiteral("Monospaced font"));
    fontButton_->setAccessibleName(monospaced_ ? QStringLiteral("Use rounded font")
                                               : QStringLiteral("Use monospaced font"));
}

void QuickNoteTool::refreshChrome() {
    // A note on its way has nothing to copy or clear yet, and is not the
    // empty note.
    const bool empty = loadingNote_ || editor_->document()->isEmpty();
    placeholder_->setVisible(empty && !loadingNote_);
    if (empty != wasEmpty_) {
        wasEmpty_ = empty;
        copyButton_->setEnabled(!empty);
        trashButton_->setEnabled(!empty);
        fade(copyButton_, empty ? 0.35 : 1);
        fade(trashButton_, empty ? 0.35 : 1);
    }
    const bool armed = clearArm_->armed();
    trashButton_->setVisible(!armed);
    clearChip_->setVisible(armed);
    using Shows = QuickNoteSaveIndicator::Shows;
    indicator_->setShows(state_ == SaveState::editing  ? Shows::editing
                         : state_ == SaveState::saved  ? Shows::saved
                         : state_ == SaveState::failed ? Shows::failed
                                                       : Shows::nothing,
                         savedTick_);
    copyButton_->setSymbol(copied_ ? Symbol("checkmark") : Symbol("doc.on.doc"));
    copyButton_->setTint(copied_ ? accent_ : Palette::secondary());
    fontButton_->setSymbol(monospaced_ ? Symbol("textformat")
                                       : Symbol("chevron.left.forwardslash.chevron.right"));
}

void QuickNoteTool::showCounts(const QuickNoteText::Counts& c) {
    if (shownCounts_ && shownCounts_->words == c.words && shownCounts_->characters == c.characters &&
        shownCounts_->lines == c.lines)
        return;
    shownCounts_ = c;
    const size_t values[3] = {c.words, c.characters, c.lines};
    const char* units[3][2] = {{"word", "words"}, {"character", "characters"}, {"line", "lines"}};
    for (int i = 0; i < 3; ++i) {
        const QString number = QString::number(values[i]);
        const QString unit =
            QString::fromLatin1(QuickNoteText::unit(values[i], units[i][0], units[i][1]).data());
        const QColor numberColor = values[i] > 0 ? accent_ : Palette::tertiary();
        stats_[i]->setText(
            QStringLiteral("<span style=\"font-size:12pt;font-weight:700;color:%1\">%2</span>&nbsp;"
                           "<span style=\"color:%3\">%4</span>")
                .arg(numberColor.name(QColor::HexArgb), number, Palette::tertiary().name(QColor::HexArgb),
                     unit));
        stats_[i]->setAccessibleName(number + QLatin1Char(' ') + unit);
    }
}

void QuickNoteTool::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    flush();
}

void QuickNoteTool::fitPlaceholder() {
    if (placeholder_->wordWrap() && editor_->width() > 40)
        placeholder_->setGeometry(placeholder_->x(), placeholder_->y(), editor_->width() - 10,
                                  placeholder_->heightForWidth(editor_->width() - 10));
    else
        placeholder_->adjustSize();
}

bool QuickNoteTool::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::Resize) fitPlaceholder();
    if (event->type() == QEvent::MouseButtonPress) KeyboardFocus::request(editor_);
    if (watched == editor_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        if (focused != focused_) {
            focused_ = focused;
            focusRing_.animateTo(focused ? 1 : 0, 0.25, QuorvelKit::TimingCurve::easeOut());
        }
        update();
    }
    return QWidget::eventFilter(watched, event);
}

QRectF QuickNoteTool::cardRect() const {
    return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
}

void QuickNoteTool::paintCard(QPainter& p, double ringShown) const {
    const QRectF r = cardRect();
    CardBackground::paint(p, r, accent_, 0);
    if (const double shown = std::clamp(ringShown, 0.0, 1.0); shown > 0) {
        const double opacity = (Theme::isNeon() ? 0.75 : 0.45) * shown;
        p.setPen(QPen(Theme::withOpacity(accent_, opacity), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), 14, 14);
    }
}

void QuickNoteTool::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, focusRing_.value());
}

double QuickNoteTool::focusGlowOpacity() const {
    return Theme::isNeon() ? 0.25 * std::clamp(focusRing_.value(), 0.0, 1.0) : 0.0;
}

void QuickNoteTool::focusGlowChanged() {
    if (auto* t = GrabbedTransition::find(this)) t->backdropChanged();
}

void QuickNoteTool::paintFocusGlow(QPainter& p) {
    const double opacity = focusGlowOpacity();
    if (opacity <= 0 || width() <= 0 || height() <= 0) return;
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const double m = kFocusGlowMargin;
    if (focusGlow_.isNull() || focusGlowFor_ != size() || focusGlowRatio_ != ratio) {
        // The shadow of the card as drawn when focused: its fill, edge and
        // ring (the text inside changes with every key and adds little).
        // A view made again (each switch to the tool) finds the card's blur
        // kept by NeonGlow and only colours it.
        const QSize px = (QSizeF(width() + 2 * m, height() + 2 * m) * ratio).toSize();
        QImage mask(px, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter mp(&mask);
            mp.setRenderHint(QPainter::Antialiasing);
            mp.scale(ratio, ratio);
            mp.translate(m, m);
            paintCard(mp, 1);
        }
        focusGlow_ = NeonGlow::softShadow(mask, accent_, kFocusGlowRadius, ratio);
        focusGlow_.setDevicePixelRatio(ratio);
        focusGlowFor_ = size();
        focusGlowRatio_ = ratio;
    }
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(QPointF(-m, -m), focusGlow_);
    p.restore();
}

// The save indicator.

namespace {

QFont indicatorFont(bool bold) {
    return Fonts::system(9.5, bold ? Fonts::Weight::bold : Fonts::Weight::semibold);
}

constexpr double kDot = 5;
constexpr double kCapsulePadX = 6;
constexpr double kCapsulePadY = 2;

} // namespace

QuickNoteSaveIndicator::QuickNoteSaveIndicator(QColor accent, QWidget* parent)
    : QWidget(parent), accent_(accent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grow_.setOnChange([this] { update(); });
    bounce_.setOnChange([this] { update(); });
    fade_.setOnChange([this] {
        update();
        if (fade_.value() <= 0 && shows_ == Shows::nothing) hide();
    });
    hide();
}

QString QuickNoteSaveIndicator::word() const {
    switch (drawn_) {
    case Shows::nothing:
        return {};
    case Shows::editing:
        return QStringLiteral("Editing");
    case Shows::saved:
        return QStringLiteral("Saved");
    case Shows::failed:
        return QStringLiteral("Not saved");
    }
    return {};
}

void QuickNoteSaveIndicator::setShows(Shows what, int savedTick) {
    const bool tickChanged = savedTick != tick_;
    tick_ = savedTick;
    if (what == shows_ && !(what == Shows::saved && tickChanged)) return;
    const Shows was = shows_;
    shows_ = what;
    if (what != Shows::nothing) drawn_ = what; // what fades out stays drawn meanwhile
    setAccessibleName(what == Shows::nothing ? QString() : word());
    if (what == Shows::nothing) {
        fade_.animateTo(0, 0.6, QuorvelKit::TimingCurve::easeOut());
        return;
    }
    if (was != what) {
        // "Saved" grows in from its leading edge; the others fade in.
        if (what == Shows::saved) {
            grow_.setValue(0);
            grow_.setTarget(1, QuorvelKit::Spring{0.3, 0.6});
        } else {
            grow_.setValue(1);
        }
        if (was == Shows::nothing) fade_.setValue(0);
        fade_.animateTo(1, 0.2, QuorvelKit::TimingCurve::easeOut());
        updateGeometry();
    }
    if (what == Shows::saved && tickChanged) {
        bounce_.setValue(0);
        bounce_.animateTo(1, 0.35, QuorvelKit::TimingCurve::easeOut());
    }
    QWidget::show();
    update();
}

QSize QuickNoteSaveIndicator::sizeHint() const {
    const QFontMetricsF fm(indicatorFont(drawn_ != Shows::editing));
    const double textW = fm.horizontalAdvance(word());
    const double h = std::ceil(fm.height() + 2 * kCapsulePadY);
    switch (drawn_) {
    case Shows::nothing:
        return QSize(0, int(h));
    case Shows::editing:
        return QSize(int(std::ceil(kDot + 4 + textW)), int(h));
    case Shows::saved: {
        const double symbolW =
            QFontMetricsF(Icons::font(9.5)).horizontalAdvance(Symbol("checkmark.circle.fill").glyph());
        return QSize(int(std::ceil(kCapsulePadX * 2 + symbolW + 3 + textW)), int(h));
    }
    case Shows::failed:
        return QSize(int(std::ceil(textW)), int(h));
    }
    return QSize(0, int(h));
}

void QuickNoteSaveIndicator::paintEvent(QPaintEvent*) {
    if (shows_ == Shows::nothing && fade_.value() <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(std::clamp(fade_.value(), 0.0, 1.0));
    const QRectF r = rect();
    const double midY = r.center().y();
    switch (drawn_) {
    case Shows::nothing:
        return;
    case Shows::editing: {
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::tertiary());
        p.drawEllipse(QRectF(0, midY - kDot / 2, kDot, kDot));
        p.setFont(indicatorFont(false));
        p.setPen(Palette::tertiary());
        p.drawText(QRectF(kDot + 4, 0, r.width() - kDot - 4, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   word());
        return;
    }
    case Shows::failed:
        p.setFont(indicatorFont(true));
        p.setPen(Palette::down());
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, word());
        return;
    case Shows::saved:
        break;
    }
    // Grown in from the leading edge.
    const double grow = std::max(0.0, grow_.value());
    const double scale = 0.6 + 0.4 * grow;
    p.setOpacity(p.opacity() * std::clamp(grow, 0.0, 1.0));
    p.translate(0, midY);
    p.scale(scale, scale);
    p.translate(0, -midY);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, Theme::withOpacity(accent_, kCapsuleFill));
    const QString check = Symbol("checkmark.circle.fill").glyph();
    QFont symbolFont = Icons::font(9.5);
    const double symbolW = QFontMetricsF(symbolFont).horizontalAdvance(check);
    const QRectF symbolRect(kCapsulePadX, 0, symbolW, r.height());
    // One bounce per save: up and back over the first third of a second.
    const double b = std::clamp(bounce_.value(), 0.0, 1.0);
    const double pop = 1 + 0.3 * std::sin(b * M_PI);
    p.save();
    p.translate(symbolRect.center());
    p.scale(pop, pop);
    p.translate(-symbolRect.center());
    p.setFont(symbolFont);
    p.setPen(accent_);
    p.drawText(symbolRect, Qt::AlignCenter, check);
    p.restore();
    p.setFont(indicatorFont(true));
    p.setPen(accent_);
    p.drawText(QRectF(symbolRect.right() + 3, 0, r.width() - symbolRect.right() - 3, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, word());
}

} // namespace Quorvel
