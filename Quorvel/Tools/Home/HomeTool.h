#pragma once
// The Home dashboard: today's date, an "Edit widgets" button and up to six
// cards that each sum up another tool; in edit mode the cards give way to
// the widget picker.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Tools/Home/HomeWatch.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "QuorvelKit/Catalogue/SettingsChoices.h"

#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;

namespace Quorvel {

class AppSettings;
class ToolRegistry;

// One card of the grid.
class HomeWidgetView : public WidgetCard {
public:
    HomeWidgetView(const ToolRegistry& tools, QuorvelKit::HomeWidget widget, int index,
                   std::function<void()> open, QWidget* parent);
    QuorvelKit::HomeWidget widget() const { return widget_; }
    int index() const { return index_; }

private:
    QuorvelKit::HomeWidget widget_;
    int index_;
};

// "Edit widgets" / "Done".
class HomeEditButton : public Component {
public:
    HomeEditButton(std::function<void()> action, QWidget* parent);
    void setEditing(bool editing);
    bool editing() const { return editing_; }
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    bool editing_ = false;
};

// A row of the picker: the tool's glyph, the card's name and a tick.
class WidgetPickerRow : public Component {
public:
    WidgetPickerRow(QuorvelKit::HomeWidget widget, bool on, std::function<void()> toggle, QWidget* parent);
    void setOn(bool on);
    bool isOn() const { return on_; }
    QuorvelKit::HomeWidget widget() const { return widget_; }
    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    QuorvelKit::HomeWidget widget_;
    bool on_;
};

// All ten widgets in their own order, each ticked when chosen, and the
// caption "2 of 6 cards. …".
class WidgetPicker : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double kMinColumnWidth = 120;
    static constexpr double kSpacing = 8;

    explicit WidgetPicker(AppSettings& settings, QWidget* parent = nullptr);
    const std::vector<WidgetPickerRow*>& rows() const { return rows_; }
    QString caption() const;
    // Picks or removes a widget: at most six, a new one goes last.
    void toggle(QuorvelKit::HomeWidget widget);
    // How many columns of at least 120 points fit into `width`.
    static int columnsFor(double width);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void refresh();
    void place();

    AppSettings& settings_;
    QWidget* body_ = nullptr;
    std::vector<WidgetPickerRow*> rows_;
    QLabel* caption_ = nullptr;
};

class HomeTool : public QWidget {
    Q_OBJECT
public:
    using ShowTool = std::function<void(QuorvelKit::ToolID)>;
    static constexpr double kHeaderSpacing = 8;

    HomeTool(AppSettings& settings, const ToolRegistry& tools, ShowTool showTool, QWidget* parent = nullptr);
    ~HomeTool() override;

    bool isEditing() const { return editing_; }
    void toggleEditing();
    QString dateText() const;
    const std::vector<HomeWidgetView*>& cards() const { return cards_; }
    WidgetPicker* picker() const { return picker_; }
    HomeEditButton* editButton() const { return edit_; }
    const HomeWatch& watch() const { return watch_; }
    // The grid's room (below the header row).
    QRectF gridRect() const;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildCards();
    void place();
    void applyEditAmount();
    // Fades `view` (the grid or the picker) with the rest of its motion.
    void fade(QWidget* view, double opacity);

    AppSettings& settings_;
    const ToolRegistry& tools_;
    ShowTool showTool_;
    HomeWatch watch_;
    bool editing_ = false;
    QString date_;
    HomeEditButton* edit_ = nullptr;
    QWidget* grid_ = nullptr;
    WidgetPicker* picker_ = nullptr;
    std::vector<HomeWidgetView*> cards_;
    SpringValue editAmount_{0, 0.002};
};

} // namespace Quorvel
