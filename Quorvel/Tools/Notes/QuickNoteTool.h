#pragma once
// The Quick Note tool: one card with a header (the title "NOTE", a save
// indicator, a font switch, copy and a two-step clear), a plain-text editor
// and a footer with word, character and line counts. It saves 0.6 s after
// the last change, writes at once when it leaves the screen, and follows
// changes made to the note elsewhere. A save writes only a changed text,
// and never silently replaces a version of the note changed outside since
// the last read: the older of the two is kept beside the note.
#include "QuorvelKit/Notes/QuickNoteText.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Foundation/Clock.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

class QPlainTextEdit;
class QLabel;
class QTextDocument;

namespace Quorvel {

class SerialQueue;

// The header's save indicator: nothing, a dot and "Editing", or a
// checkmark and "Saved" on an accent capsule (it grows in from its leading
// edge and the checkmark bounces on each save).
class QuickNoteSaveIndicator : public QWidget {
public:
    enum class Shows { nothing, editing, saved, failed };
    QuickNoteSaveIndicator(QColor accent, QWidget* parent = nullptr);
    void setShows(Shows what, int savedTick);
    Shows shows() const { return shows_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static constexpr double kCapsuleFill = 0.14;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString word() const;
    QColor accent_;
    Shows shows_ = Shows::nothing;
    Shows drawn_ = Shows::nothing;
    int tick_ = 0;
    SpringValue grow_{0};
    TimedValue bounce_{1};
    TimedValue fade_{0};
};

class ArmedAction;
class ChipButton;
class IconButton;
class LiveStatus;
class QuickNoteFile;
class UserDefaults;

class QuickNoteTool : public QWidget {
public:
    static constexpr double kSaveDelay = 0.6;
    static constexpr double kSavedFor = 1.8;
    static constexpr double kCopiedFor = 1.2;
    static constexpr const char* kMonospacedKey = "note.monospaced";
    // A note larger than this on disk is read, and its editor's document
    // made, on a worker: the view shows at once and takes the note a moment
    // later (the editor waits, read-only and without its placeholder). A
    // smaller one is read in place, so it is there in the first frame.
    static constexpr qint64 kReadInPlaceBytes = 256 * 1024;

    enum class SaveState { idle, editing, saved, failed };

    QuickNoteTool(QuickNoteFile& file, UserDefaults& defaults, LiveStatus& live, QWidget* parent = nullptr);
    ~QuickNoteTool() override;

    QString text() const;
    void setText(const QString& text); // as if typed
    SaveState state() const { return state_; }
    int savedTick() const { return savedTick_; }
    bool monospaced() const { return monospaced_; }
    QuorvelKit::QuickNoteText::Counts counts() const;
    QStringList footerTexts() const; // "0 words", "0 characters", "0 lines"
    QString indicatorText() const;   // "", "Editing", "Saved", "Not saved"
    // What the empty note says (its file's fate, when it could not be read).
    QString placeholderText() const;

    void copy();
    void armClear();
    void confirmClear();
    void toggleFont();
    void flush();
    void reload();

    QPlainTextEdit* editor() const { return editor_; }
    QuickNoteSaveIndicator* saveIndicator() const { return indicator_; }
    // What the footer shows now: counted off the main thread after each
    // change, so it may trail the text by a moment.
    QStringList shownCounts() const;
    // Waits for a count in flight and shows it (tests, benchmarks).
    void waitForCounts();
    // Whether a large note is still being read for this view.
    bool loadingNote() const { return loadingNote_; }
    // Waits until a note being read is shown (tests, benchmarks).
    void waitUntilLoaded();
    IconButton* copyButton() const { return copyButton_; }
    IconButton* trashButton() const { return trashButton_; }
    ChipButton* clearChip() const { return clearChip_; }
    IconButton* fontButton() const { return fontButton_; }
    ArmedAction& clearArm() const { return *clearArm_; }

protected:
    void hideEvent(QHideEvent*) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChanged();
    void scheduleSave();
    // Writes `text` unless the note changed on disk since it was last read
    // or written here: then the newer version wins and the older is kept.
    bool writeNote(const QString& text);
    bool writeShown(const QString& text);
    void markSaved();
    void markFailed();
    void refreshChrome();
    // Counts the text once per change, on a worker; at most one count runs,
    // and a change made meanwhile is counted when it ends.
    void recount();
    void showCounts(const QuorvelKit::QuickNoteText::Counts& counts);
    void applyFont();
    void fitPlaceholder();
    // Reads the note and makes its document off the main thread; the view
    // takes them when they come. `outside`: a change made elsewhere, which
    // saves the note back as a reload does.
    void loadInBackground(bool outside);
    struct LoadedNote;
    void adopt(LoadedNote note, bool outside);

    QuickNoteFile& file_;
    UserDefaults& defaults_;
    LiveStatus& live_;
    QColor accent_;
    QPlainTextEdit* editor_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QuickNoteSaveIndicator* indicator_ = nullptr;
    IconButton* fontButton_ = nullptr;
    IconButton* copyButton_ = nullptr;
    IconButton* trashButton_ = nullptr;
    ChipButton* clearChip_ = nullptr;
    QList<QLabel*> stats_;
    ArmedAction* clearArm_;
    WorkHandle saveTask_;
    SaveState state_ = SaveState::idle;
    int savedTick_ = 0;
    bool copied_ = false;
    bool monospaced_ = false;
    bool loading_ = false;
    bool focused_ = false;
    // A large note on its way from the worker (see kReadInPlaceBytes).
    bool loadingNote_ = false;
    int loadTick_ = 0;
    // Set while the editor takes a document made on the worker: the text
    // did not change by typing, and the counts came with it.
    bool adopting_ = false;
    QTextDocument* adopted_ = nullptr;
    // The focus ring fades in and out over a short ease-out.
    TimedValue focusRing_{0};

public:
    double focusRingShown() const { return focusRing_.value(); }
    // The neon look's focus glow around the card: its opacity now (0.25
    // once focused, 0 under the other looks) and how far it reaches.
    double focusGlowOpacity() const;
    static constexpr double kFocusGlowRadius = 10;
    static constexpr double kFocusGlowMargin = 16;
    // How far in from the card's edge its focus ring draws: the corners'
    // radius (14), the ring's inset and pen, and antialiasing.
    static constexpr int kRingEdge = 18;

private:
    QRectF cardRect() const;
    void paintCard(QPainter& p, double ringShown) const;
    void paintFocusGlow(QPainter& p);
    void focusGlowChanged();
    // The blurred card, built once per size and pixel ratio; the fade only
    // changes the opacity it is drawn with.
    QImage focusGlow_;
    QSize focusGlowFor_;
    double focusGlowRatio_ = 0;
    std::unique_ptr<SerialQueue> counter_;
    bool counting_ = false;
    bool countAgain_ = false;
    std::optional<QuorvelKit::QuickNoteText::Counts> shownCounts_;
    bool wasEmpty_ = true;
    // What the file held when this view last read or wrote it.
    QString synced_;
    QDateTime syncedModified_;
    double lastEditUptime_ = 0;
};

} // namespace Quorvel
