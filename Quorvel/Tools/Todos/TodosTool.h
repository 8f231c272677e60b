#pragma once
// The To-dos tool: a progress card (ring, open/starred/done counts, "Clear
// done") beside the list in sections "Starred", "To do" and "Done" under a
// field that adds a to-do on Return. A tick shows at once and reaches the
// store 0.42 s later, so the row moves to its new section after the flip
// has been seen.
#include "QuorvelKit/Todos/TodoItem.h"
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Foundation/Clock.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class QLabel;

namespace Quorvel {

class BigNumber;
class ChipButton;
class EmptyState;
class IconButton;
class RingGauge;
class SearchField;
class TodoStore;

class TodoRow : public Component {
public:
    static constexpr int kHeight = 34;
    TodoRow(const QuorvelKit::TodoItem& item, bool shownDone, QColor accent, std::function<void()> onToggle,
            std::function<void()> onStar, std::function<void()> onDelete, QWidget* parent = nullptr);
    const QuorvelKit::TodoItem& item() const { return item_; }
    // A new stored state or shown state; the check moves to it with its
    // spring and the strike line with a short ease-out.
    void setState(const QuorvelKit::TodoItem& item, bool shownDone);
    bool shownDone() const { return shownDone_; }
    // How much of the title the strike line covers now (0 … 1).
    double strikeShown() const { return strike_.value(); }
    // 0.75 once a tick is stored, else 1.
    double rowOpacity() const { return shownDone_ && item_.done ? 0.75 : 1.0; }
    QRectF checkRect() const;
    QRectF starRect() const;
    QRectF deleteRect() const;
    void clickCheck();
    void clickStar();
    void clickDelete();

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The check, the star and (shown while hovered or while the keyboard is
    // on it) the delete mark are buttons laid over the painted row: each
    // takes its click, Tab and Space, and has a name.
    void placeSpots();
    void nameSpots();
    bool deleteShows() const;
    Component* checkSpot_ = nullptr;
    Component* starSpot_ = nullptr;
    Component* deleteSpot_ = nullptr;
    QuorvelKit::TodoItem item_;
    bool shownDone_;
    QColor accent_;
    std::function<void()> onToggle_, onStar_, onDelete_;
    SpringValue check_;
    TimedValue strike_;
};

// One of the progress card's counts: a new figure rolls in with the
// entrance spring, upwards when the count grows and downwards when it falls.
class TodoCount : public QWidget {
public:
    explicit TodoCount(QWidget* parent = nullptr);
    void setCount(int count);
    int count() const { return count_; }
    bool isRolling() const { return figure_.isRolling(); }
    double roll() const { return figure_.progress(); } // 0 at the change … 1 settled
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int count_ = 0;
    RollingText figure_{QStringLiteral("0")};
};

class TodosTool : public QWidget {
public:
    static constexpr double kFlipDelay = 0.42;
    // Rows are made for the shown part of the list and this far around it.
    static constexpr int kWindowMargin = 1200;
    static constexpr int kMinWindowHeight = 600;

    TodosTool(TodoStore& store, QWidget* parent = nullptr);
    ~TodosTool() override;

    QString draft() const;
    void setDraft(const QString& text);
    bool canAdd() const;
    void add();
    void tick(const std::string& id);
    const QSet<QString>& flipping() const { return flipping_; }

    // What the progress card shows.
    QString percentText() const;
    // The progress card's content as laid out (empty when it is not shown).
    QRect progressGeometry() const;
    QString trailingText() const; // "1 of 8", empty for an empty list
    QList<int> counts() const;    // open, starred, done
    QList<TodoCount*> countViews() const { return countLabels_; }
    bool clearDoneShown() const;
    QStringList sectionTitles() const;
    // The rows made now: those of the shown part of the list and around it.
    std::vector<TodoRow*> rows() const { return rows_; }
    QScrollArea* scrollArea() const { return scroll_; }
    EmptyState* emptyState() const { return empty_; }
    SearchField* field() const { return field_; }
    IconButton* addButton() const { return addButton_; }
    ChipButton* clearDoneButton() const { return clearDone_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void rebuild();
    void followScroll();
    void refreshProgress();
    void placeTrailing();

    TodoStore& store_;
    QColor accent_;
    QSet<QString> flipping_;
    std::vector<WorkHandle> pending_;

    QWidget* progress_ = nullptr;
    RingGauge* ring_ = nullptr;
    BigNumber* percent_ = nullptr;
    QList<TodoCount*> countLabels_;
    ChipButton* clearDone_ = nullptr;
    class WidgetCard* card_ = nullptr;
    SearchField* field_ = nullptr;
    IconButton* addButton_ = nullptr;
    EmptyState* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* listHost_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QVBoxLayout* right_ = nullptr;
    std::vector<TodoRow*> rows_;
    QHash<QString, TodoRow*> rowsByKey_;
    int windowTop_ = 0, windowBottom_ = 0; // the part of the list rows were made for
    bool rebuilding_ = false, rebuildAgain_ = false;
    QStringList sections_;
    QString trailing_;
    QLabel* trailingLabel_ = nullptr;
};

} // namespace Quorvel
