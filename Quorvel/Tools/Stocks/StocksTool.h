#pragma once
// The Stocks tool: a header (the watch list's size and source, or the add
// field while editing) over a grid of quote cards, or the empty state.
// Starts the store's refresh timer while on screen and stops it after.
#include "Quorvel/Design/Motion/RollingText.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

namespace Quorvel {

class Entrance;
class Spinner;
class StocksStore;

// One ticker of the grid: symbol, currency, the change pill (or the remove
// button while editing), the price and the day's line. It stays while only
// its quote changes, so a new price and change roll in.
class StocksQuoteCard : public QWidget {
public:
    StocksQuoteCard(StocksStore& store, std::string symbol, QWidget* parent = nullptr);
    const std::string& symbol() const { return symbol_; }
    const RollingText& price() const { return price_; }
    const RollingText& pill() const { return pill_; }
    // Takes the store's quote: a new price or change rolls in once the
    // card has shown one.
    void sync();
    QRectF removeRect() const;
    // "Remove " and the symbol, shown while editing: a click, or Tab and
    // Space, takes the ticker off the list.
    QWidget* removeButton() const { return remove_; }
    // The card's entrance at its place in the list, played when the tool
    // comes on screen; a new one replaces any before it.
    void enter(int index);
    const Entrance* entrance() const { return entrance_; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // The spinner and the text of the loading row, side by side in the
    // middle of the room below the symbol.
    struct LoadingRow {
        QRect spinner;
        QRectF text;
    };
    LoadingRow loadingRow() const;
    StocksStore& store_;
    std::string symbol_;
    QWidget* remove_ = nullptr;
    // Turns beside "Loading…" while the quote is still coming: shown only
    // then, so it stops with the quote, a failure or the tool going away.
    Spinner* spinner_ = nullptr;
    bool hover_ = false;
    bool hasQuote_ = false;
    RollingText price_;
    RollingText pill_;
    Entrance* entrance_ = nullptr;
};

class StocksTool : public QWidget {
    Q_OBJECT
public:
    StocksTool(StocksStore& store, QColor accent, QWidget* parent = nullptr);
    ~StocksTool() override;

    struct Grid {
        int columns = 2;
        int rows = 0;
        double cardHeight = 84;
        bool scrolls = false;
    };
    static Grid grid(int count, double height);

    QString draft() const { return draft_; }
    void setDraft(const QString& text) { draft_ = text; }
    void submitDraft();
    // The quote cards on screen, in list order.
    std::vector<StocksQuoteCard*> cards() const;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void storeChanged();
    void rebuild();
    // What the built header and grid show besides the quotes.
    struct Shape {
        std::vector<std::string> symbols;
        bool editing = false;
        bool operator==(const Shape&) const = default;
    };
    StocksStore& store_;
    Shape builtShape_;
    std::vector<QPointer<StocksQuoteCard>> cards_;
    QColor accent_;
    QString draft_;
    bool started_ = false;
    bool comeInAgain_ = false; // the cards' entrances play at the next show
    QWidget* header_ = nullptr;
    QWidget* body_ = nullptr;
    Grid builtGrid_;
};

// Home's stocks card: the first ticker of the watch list.
class StocksCard : public QWidget {
    Q_OBJECT
public:
    StocksCard(StocksStore& store, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StocksStore& store_;
};

} // namespace Quorvel
