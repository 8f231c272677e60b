#pragma once
// The emoji picker: a search box and the category chips, a strip of the
// recently copied emoji, and a grid. Pressing an emoji copies it, flashes
// it in the panel header and, a moment later, puts it first among the
// recents, which live in user defaults. The catalogue is built the first
// time the picker is shown, never at launch.
#include "QuorvelKit/Emoji/EmojiCatalogue.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QStringList>
#include <QWidget>
#include <optional>

class QScrollArea;

namespace Quorvel {

class ChipPicker;
class EmojiCell;
class EmptyState;
class SearchField;
class SectionLabel;
class LiveStatus;
class UserDefaults;

// The grid of a category or of the search results, painted as one widget.
class EmojiGridView : public QWidget {
public:
    static constexpr double kCell = 38, kMinColumn = 38, kMaxColumn = 46, kSpacing = 2, kPadding = 4;

    EmojiGridView(QColor accent, std::function<void(const QString&)> copy, QWidget* parent = nullptr);
    void setItems(std::vector<QuorvelKit::EmojiItem> items, std::optional<qint64> resultsCount);
    const std::vector<QuorvelKit::EmojiItem>& items() const { return items_; }

    // Columns for a width: as many as fit at least 38 wide, 2 apart, each
    // at most 46 wide.
    static int columnCount(double width);
    static double columnWidth(double width);
    // The cell of item `index` (widget coordinates) and the item at a point.
    QRectF cellRect(int index) const;
    std::optional<int> indexAt(const QPointF& point) const;
    double contentHeight(double width) const;
    SectionLabel* resultsLabel() const { return results_; }
    // Presses item `index` as a click would.
    void press(int index);
    // The cell the keyboard is on: Tab reaches the grid as one stop, the
    // arrows (Home, End) move between cells, Space or Return presses one.
    int keyboardIndex() const { return keyboardIndex_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;

private:
    double gridTop() const;
    void setHovered(std::optional<int> index);

    QColor accent_;
    std::function<void(const QString&)> copy_;
    std::vector<QuorvelKit::EmojiItem> items_;
    SectionLabel* results_;
    std::optional<int> hovered_;
    std::optional<int> fading_; // the cell the pointer just left
    std::optional<int> pressedIndex_;
    std::optional<int> popping_;
    int keyboardIndex_ = 0;
    void moveKeyboard(int index);
    SpringValue hoverIn_;
    SpringValue hoverOut_;
    struct PopState;
    std::unique_ptr<PopState> pop_;
};

class EmojiTool : public QWidget {
public:
    static constexpr const char* kCategoryKey = "emoji.category";
    static constexpr const char* kRecentsKey = "emoji.recents";
    static constexpr std::size_t kRecentsKept = 16;
    static constexpr std::size_t kRecentsShown = 14;
    static constexpr double kRememberDelay = 0.3;

    EmojiTool(UserDefaults& defaults, const QuorvelKit::EmojiCatalogue& catalogue, LiveStatus& live,
              QColor accent, QWidget* parent = nullptr);
    ~EmojiTool() override;

    QString query() const { return query_; }
    void setQuery(const QString& query);
    bool isSearching() const;
    const QStringList& recents() const { return recents_; }
    QuorvelKit::EmojiCategory category() const;
    void selectCategory(QuorvelKit::EmojiCategory category);

    void copy(const QString& emoji);
    void remember(const QString& emoji);

    SearchField* searchField() const { return search_; }
    ChipPicker* categoryPicker() const { return picker_; }
    double pickerOpacity() const;
    QWidget* recentsStrip() const { return strip_; }
    std::vector<EmojiCell*> recentCells() const { return recentCells_; }
    EmojiGridView* grid() const { return grid_; }
    EmptyState* emptyState() const { return empty_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void showItems();
    void rebuildRecents();
    void layoutChildren();

    UserDefaults& defaults_;
    const QuorvelKit::EmojiCatalogue& catalogue_;
    LiveStatus& live_;
    QColor accent_;
    QString query_;
    QStringList recents_;
    QString categoryRaw_;
    SearchField* search_;
    ChipPicker* picker_;
    QWidget* strip_;
    SectionLabel* recentLabel_;
    std::vector<EmojiCell*> recentCells_;
    QScrollArea* scroll_;
    EmojiGridView* grid_;
    EmptyState* empty_ = nullptr;
    SpringValue stripIn_{0};
};

} // namespace Quorvel
