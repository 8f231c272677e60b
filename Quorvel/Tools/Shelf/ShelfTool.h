#pragma once
// The File Shelf tool: a large dashed drop zone while the shelf is empty; a
// grid of tiles with a drop-more tile and a bar (count and size, how long
// files are kept, a two-step clear) once it holds items. The whole tool
// takes drops of files, pictures, links and text at any time, also when a
// drag onto the closed notch opened it.
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace Quorvel {

class ArmedAction;
class ChipButton;
class ChipPicker;

// One kept file: its preview, name and size; hover buttons to show it in
// the file manager or remove it; double-click opens it; drag moves a copy
// out.
class ShelfTile : public Component {
public:
    ShelfTile(const ShelfItem& item, QColor accent, ShelfStore& store, ShelfThumbnails& thumbnails,
              QWidget* parent = nullptr);
    const ShelfItem& item() const { return item_; }
    bool hasThumbnail() const { return !thumb_.isNull(); }
    QRectF revealRect() const;
    QRectF removeRect() const;
    static constexpr double kHeight = 118;
    QSize sizeHint() const override;
    void open();
    void reveal();
    void remove();

protected:
    void paint(QPainter& painter) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    // Tab reaches the tile: Return or Space opens it as a double-click does,
    // the menu key shows its menu; its two corner buttons come next.
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The corner buttons show while hovered, or while the keyboard is on
    // one of them.
    double cornerShown() const;
    Component* revealSpot_ = nullptr;
    Component* removeSpot_ = nullptr;
    ShelfItem item_;
    QColor accent_;
    ShelfStore& store_;
    ShelfThumbnails& thumbnails_;
    QImage thumb_;
    QPoint pressAt_;
    bool requested_ = false;
};

// The last tile: pastes what the clipboard holds; lights up during a drag.
class DropMoreTile : public Component {
public:
    DropMoreTile(QColor accent, std::function<void()> paste, QWidget* parent = nullptr);
    void setTargeted(bool targeted);
    bool targeted() const { return targeted_; }
    QString text() const;
    double fillOpacity() const;
    double borderOpacity() const;
    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    QColor accent_;
    bool targeted_ = false;
};

// The bar's summary: the item count in the accent, its digits rolling
// upwards on every change, then "item"/"items" and the total size.
class ShelfSummary : public QWidget {
public:
    ShelfSummary(QColor accent, QWidget* parent = nullptr);
    // Shows `count` and `size` ("" for none); the first call shows them at
    // once, later changes of the count roll.
    void setValues(std::size_t count, const QString& size);
    // The bar went away (the shelf emptied): its next count is a first one.
    void reset() { first_ = true; }
    const RollingText& count() const { return count_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor accent_;
    RollingText count_;
    QString word_;
    QString size_;
    bool first_ = true;
};

class ShelfTool : public QWidget {
public:
    ShelfTool(ShelfStore& store, ShelfThumbnails& thumbnails, QWidget* parent = nullptr);
    ~ShelfTool() override;

    bool targeted() const { return targeted_; }
    bool showsEmptyZone() const;
    // The empty zone's single breath as drawn now (0 … 1).
    double breath() const { return breathe_.value(); }
    // How many times the empty zone stroked its dashed outline (for tests):
    // its breath only tints it, so only a new size or pixel ratio does.
    int emptyZoneOutlines() const;
    // Strokes the empty zone's outline directly on each paint (tests
    // compare the two).
    void setKeepsOutline(bool keep);
    QString emptyTitle() const;
    QString summaryText() const; // "2 items · 12 KB"
    // The tiles made so far: those of the rows in view and a screen's
    // worth either side, in shelf order. A long shelf never has a tile per
    // item; tiles are made as their rows scroll in.
    std::vector<ShelfTile*> tiles() const { return tiles_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // Where the tile of item `index` sits in the grid host.
    QRect cellRect(std::size_t index) const;
    DropMoreTile* dropMoreTile() const { return dropMore_; }
    ChipPicker* retentionPicker() const { return bottomPicker_; }
    ChipButton* clearButton() const { return clear_; }
    ChipButton* clearAllChip() const { return clearAll_; }
    ShelfSummary* summary() const { return summary_; }
    ArmedAction& clearArm() const { return *arm_; }
    int columns() const { return columns_; }

    // Drop handling, also for tests.
    void setTargeted(bool targeted);
    void dropData(const QMimeData* data);

    static constexpr double kTileMin = 116;
    static constexpr double kTileMax = 150;
    static constexpr double kSpacing = 8;

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void refresh();
    void layoutParts();
    void layoutGrid();
    // Makes the tiles of the rows in view (and around), drops the others.
    void materialize(bool entering);
    QWidget* makeRetentionRow(QWidget* parent, ChipPicker** picker);

    ShelfStore& store_;
    ShelfThumbnails& thumbnails_;
    QColor accent_;
    ArmedAction* arm_;
    bool targeted_ = false;
    TimedValue breathe_;
    bool dropMoreEntered_ = false;

    QWidget* emptyZone_ = nullptr;
    QWidget* emptyControls_ = nullptr;
    ChipPicker* emptyPicker_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* gridHost_ = nullptr;
    QWidget* overlay_ = nullptr;
    QWidget* bar_ = nullptr;
    ShelfSummary* summary_ = nullptr;
    ChipPicker* bottomPicker_ = nullptr;
    ChipButton* clear_ = nullptr;
    ChipButton* clearAll_ = nullptr;
    std::vector<ShelfTile*> tiles_;
    QHash<QString, ShelfTile*> tileByFolder_;
    DropMoreTile* dropMore_ = nullptr;
    int columns_ = 1;
    double tileW_ = kTileMin;
    double left_ = 0;
    friend class ShelfEmptyZone;
    friend class ShelfDropOverlay;
};

} // namespace Quorvel
