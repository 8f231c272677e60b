#pragma once
// The Clipboard tool: kind chips with counts, a search field and a two-step
// clear over the history, newest first. A click puts an entry back on the
// clipboard and marks its row "Copied" for a moment; Alt-click or the row's
// trash button removes it. Everything goes through the clipboard store.
#include "QuorvelKit/Clipboard/ClipEntry.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Foundation/Clock.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace Quorvel {

class ArmedAction;
class ChipButton;
class ChipPicker;
class ClipboardStore;
class EmptyState;
class IconButton;
class SearchField;

// One entry of the list.
class ClipRow : public Component {
public:
    ClipRow(QColor accent, std::function<void(Qt::KeyboardModifiers)> onClick, std::function<void()> onRemove,
            QWidget* parent = nullptr);
    void setEntry(const QuorvelKit::ClipEntry& entry, const QImage& thumbnail, bool copied);
    // The time in the detail line moved on.
    void retime();
    // The entry as the row keeps it: its text cut to the part a row reads.
    const QuorvelKit::ClipEntry& entry() const { return entry_; }
    bool copied() const { return copied_; }
    QString title() const;
    QString detail() const;
    IconButton* trashButton() const { return trash_; }

    static constexpr double kHeight = 50;
    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    // A click copies; a middle click (or Alt-click) removes.
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    // With the keyboard on the row: Space or Return copies, Delete or
    // Backspace removes.
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void placeTrash();
    QuorvelKit::ClipEntry entry_;
    QString title_; // a bounded prefix of the entry's text, made once per entry
    QString detail_; // as drawn: made with the entry and again when the time in it moves on
    QImage thumbnail_;
    bool copied_ = false;
    QColor accent_;
    std::function<void(Qt::KeyboardModifiers)> onClick_;
    std::function<void()> onRemove_;
    IconButton* trash_;
};

class ClipboardTool : public QWidget {
public:
    explicit ClipboardTool(ClipboardStore& store, QWidget* parent = nullptr);
    ~ClipboardTool() override;

    enum class Body { nothingCopied, list, noMatches };
    Body body() const { return body_; }
    std::optional<QuorvelKit::ClipKind> kind() const { return kind_; }
    QString query() const { return query_; }
    std::optional<std::string> copiedId() const { return copiedId_; }

    void setQuery(const QString& query);
    void setKind(std::optional<QuorvelKit::ClipKind> kind);
    // The chip texts: "All 3", "Text 2", ...
    QStringList chipTitles() const;
    std::vector<ClipRow*> rows() const;
    ChipPicker* chips() const { return chips_; }
    SearchField* searchField() const { return search_; }
    IconButton* trashButton() const { return trash_; }
    ChipButton* clearAllChip() const { return clearAll_; }
    EmptyState* emptyState() const { return empty_; }
    ArmedAction& clearArm() const { return *arm_; }

    // The row actions.
    void copy(const QuorvelKit::ClipEntry& entry);
    void remove(const QuorvelKit::ClipEntry& entry);

    // The "No matches" message for a query as typed.
    static QString noMatchMessage(const QString& query);

    // Redraws the rows' times; while shown, runs again when the soonest of
    // them next reads differently.
    void retime();

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void refresh();
    void scheduleRetime();
    void rebuildChips();
    void updateClearControl();

    ClipboardStore& store_;
    QColor accent_;
    ArmedAction* arm_;
    QString query_;
    std::optional<QuorvelKit::ClipKind> kind_;
    std::optional<std::string> copiedId_;
    WorkHandle copiedWork_;
    WorkHandle retimeWork_;
    Body body_ = Body::nothingCopied;

    QWidget* header_ = nullptr;
    ChipPicker* chips_ = nullptr;
    QStringList chipTitles_;
    SearchField* search_ = nullptr;
    IconButton* trash_ = nullptr;
    ChipButton* clearAll_ = nullptr;
    EmptyState* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* listHost_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QHash<QString, ClipRow*> rows_;
    std::vector<ClipRow*> order_;
};

} // namespace Quorvel
