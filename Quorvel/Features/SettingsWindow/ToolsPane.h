#pragma once
// The Tools page: which cards Home shows (at most the Home limit, shared
// with Home's own picker), the dock's order (drag a row, or its context
// menu) and which tools the dock leaves out.
#include "Quorvel/Features/SettingsWindow/SettingsPage.h"
#include "Quorvel/Features/SettingsWindow/SettingsServices.h"
#include "QuorvelKit/Catalogue/SettingsChoices.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

namespace Quorvel {

class SettingsSection;
class SettingsSwitch;
class SettingsWidgetChip;
class SettingsToolOrderRow;

class ToolsPane : public SettingsPage {
    Q_OBJECT
public:
    // Drags of dock rows carry this type; drops of anything else change nothing.
    static constexpr const char* kDragType = "application/x-quorvel-tool";

    explicit ToolsPane(const SettingsServices& services, QWidget* parent = nullptr);

    void toggleWidget(QuorvelKit::HomeWidget widget);
    void useDefaultWidgets();
    void resetOrder();
    // Moves `tool` to the place `requested`, clamped into the list.
    void move(QuorvelKit::ToolID tool, int requested);

    std::optional<QuorvelKit::ToolID> dragging() const { return dragging_; }
    void setDragging(std::optional<QuorvelKit::ToolID> tool);
    // A dragged row entering another row.
    void dragEntered(QuorvelKit::ToolID target);

    QList<SettingsWidgetChip*> chips() const { return chips_; }
    QList<SettingsToolOrderRow*> rows() const { return rows_; }
    QPushButton* useDefaultsButton() const { return useDefaults_; }
    // The Ask model server: its address (loopback only) and model.
    QLineEdit* askServerField() const { return askServer_; }
    QLineEdit* askModelField() const { return askModel_; }
    // Stores the typed address when it is empty or a loopback address;
    // otherwise keeps the stored one and says why. True when stored.
    bool commitAskServer();
    void commitAskModel();
    QString askServerProblem() const { return askProblem_; }
    QPushButton* resetOrderButton() const { return resetOrder_; }

protected:
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void refreshWidgets();
    void rebuildDock();
    SettingsServices services_;
    std::optional<QuorvelKit::ToolID> dragging_;
    SettingsSection* homeSection_;
    SettingsSection* dockSection_;
    SettingsSection* askSection_;
    QLineEdit* askServer_;
    QLineEdit* askModel_;
    QString askProblem_;
    QWidget* dockList_;
    QList<SettingsWidgetChip*> chips_;
    QList<SettingsToolOrderRow*> rows_;
    QPushButton* useDefaults_;
    QPushButton* resetOrder_;
};

// One Home card choice: its tool's tile, its title, and its place on Home.
class SettingsWidgetChip : public QAbstractButton {
    Q_OBJECT
public:
    SettingsWidgetChip(QuorvelKit::HomeWidget widget, QWidget* parent = nullptr);
    QuorvelKit::HomeWidget widget() const { return widget_; }
    void set(std::optional<int> position, bool full);
    std::optional<int> position() const { return position_; }
    bool blocked() const { return !position_ && full_; }
    // Horizontal shake offset for a progress p (one refused tap is 0 → 1).
    static double shakeOffset(double progress);
    int refusals() const { return refusals_; }
    QSize sizeHint() const override { return {150, 38}; }

Q_SIGNALS:
    void toggled(QuorvelKit::HomeWidget widget);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void nextCheckState() override {}

private:
    QuorvelKit::HomeWidget widget_;
    std::optional<int> position_;
    bool full_ = false;
    bool hover_ = false;
    int refusals_ = 0;
    TimedValue shake_;
    SpringValue lift_;
};

class SettingsToolOrderRow : public QWidget {
    Q_OBJECT
public:
    SettingsToolOrderRow(ToolsPane* pane, QuorvelKit::ToolID tool, int index, int count, bool hidden,
                         QWidget* parent = nullptr);
    QuorvelKit::ToolID tool() const { return tool_; }
    SettingsSwitch* showSwitch() const { return switch_; }
    // The context menu's actions, in order (with a separator).
    QList<QAction*> menuActions() const { return actions_; }
    void setDraggedLook(bool dragged);
    // Its place in the order now, and whether the dock leaves it out.
    void place(int index, int count, bool hidden);
    int index() const { return index_; }

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    // The keyboard's way to reorder: Alt+Up and Alt+Down move the row one
    // place, Alt+Home and Alt+End to the ends; the menu key (or Shift+F10)
    // opens the row's menu.
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void openMenu(QPoint globalPos);
    ToolsPane* pane_;
    QuorvelKit::ToolID tool_;
    int index_ = 0;
    int count_ = 0;
    class SettingsDivider* divider_;
    class SettingsTileView* icon_;
    SettingsSwitch* switch_;
    QList<QAction*> actions_;
    QPoint pressAt_;
};

} // namespace Quorvel
