#pragma once
// The Stocks tool: a header (the watch list's size and source, or the add
// field while editing) over a grid of quote cards, or the empty state.
// Starts the store's refresh timer while on screen and stops it after.
#include <QColor>
#include <QWidget>

namespace Quorvel {

class StocksStore;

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

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    StocksStore& store_;
    QColor accent_;
    QString draft_;
    bool started_ = false;
    QWidget* header_ = nullptr;
    QWidget* body_ = nullptr;
    bool builtEditing_ = false;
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
