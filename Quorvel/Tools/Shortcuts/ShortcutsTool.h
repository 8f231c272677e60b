#pragma once
// The Shortcuts tool: a search bar over a grid of the user's shortcuts,
// pinned ones in a section of their own at the top. A click on a tile runs
// the shortcut; the tile shows the run and how it ended. Each time the
// tool comes on screen it lists the folder again; while a first listing
// runs it shows placeholders, a reload keeps the old grid.
#include <QColor>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QScrollArea;

namespace Quorvel {

class ChipButton;
class EmptyState;
class IconButton;
class SearchField;
class SectionLabel;
class ShortcutTile;
class ShortcutsModel;

class ShortcutsTool : public QWidget {
public:
    enum class Body { loading, failed, empty, noMatch, grid };

    ShortcutsTool(ShortcutsModel& model, QColor accent, QWidget* parent = nullptr);
    ~ShortcutsTool() override;

    void setQuery(const QString& query);
    const QString& query() const { return query_; }
    // The names shown, by the search.
    std::vector<std::string> filtered() const;
    Body body() const { return body_; }
    QString countText() const; // empty when hidden
    int columns() const { return columns_; }
    const std::vector<ShortcutTile*>& tiles() const { return tiles_; }
    ShortcutTile* tile(const QString& name) const;
    SectionLabel* pinnedHeader() const { return pinnedHeader_; }
    SectionLabel* othersHeader() const { return othersHeader_; }
    EmptyState* emptyState() const { return empty_; }
    SearchField* searchField() const { return search_; }
    QWidget* loadingView() const { return loading_; }

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    class Grid;
    void refresh();
    void layoutGrid();

    ShortcutsModel& model_;
    QColor accent_;
    QString query_;
    Body body_ = Body::loading;
    int columns_ = 2;
    SearchField* search_;
    QLabel* count_;
    IconButton* reload_;
    ChipButton* open_;
    QWidget* loading_;
    EmptyState* empty_ = nullptr;
    QScrollArea* scroll_;
    Grid* grid_;
    SectionLabel* pinnedHeader_ = nullptr;
    SectionLabel* othersHeader_ = nullptr;
    std::vector<ShortcutTile*> tiles_;
    std::vector<std::string> shownOrder_; // pinned then others, as laid out
    std::size_t pinnedCount_ = 0;
    std::vector<std::string> lastPins_;
};

} // namespace Quorvel
