#include "Quorvel/Shell/Panel/OpenPanel.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/Panel/Dock.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/NotchRootView.h"
#include "Quorvel/Shell/NotchState.h"
#include "Quorvel/Shell/Panel/PanelHeader.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Shell/Panel/ToolContent.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include <QToolTip>
#include <vector>
#include <QPainter>
#include <cmath>

namespace Quorvel {

using QuorvelKit::ToolID;

void openSettingsWindow(NotchController& controller, SettingsTab tab) {
    controller.setOpen(false);
    SettingsRoute::open(tab);
}

OpenPanel::OpenPanel(NotchController& controller, AppSettings& settings, LiveStatus& live, QWidget* parent)
    : QWidget(parent), controller_(controller), settings_(settings),
      leaving_([this](const QRect& area) { update(area); }) {
    setObjectName(QStringLiteral("OpenPanel"));
    NotchState& state = controller_.state();

    header_ =
        new PanelHeader(state, live,
                        {.openSettings = [this] { openSettingsWindow(controller_, SettingsTab::general); },
                         .close = [this] { controller_.setOpen(false); }},
                        this);

    // Snapshot the old tool view before the tool area replaces it.
    connect(&state, &NotchState::toolChanged, this, &OpenPanel::toolWillChange);
    tools_ = new ToolContentHost(state, controller.tools(), this);
    connect(&state, &NotchState::toolChanged, this, &OpenPanel::toolDidChange);

    dock_ = new Dock(this);
    dock_->setTools(settings_.visibleTools());
    dock_->setSelected(state.tool(), false);
    connect(dock_, &Dock::toolClicked, this, [this](ToolID tool) {
        // The circle glides with the selection spring; the tool is stored
        // as the last tool even when it is already shown.
        dock_->setSelected(tool, true);
        controller_.state().setTool(tool);
    });
    connect(dock_, &Dock::plusClicked, this, [this] { openSettingsWindow(controller_, SettingsTab::tools); });
    const auto retool = [this] {
        dock_->setTools(settings_.visibleTools());
        place();
    };
    // The keyboard's way round the panel: the dock (one stop, its arrows
    // walk it), the shown tool's controls as the tool lists them, then the
    // header's buttons, and round again.
    chain_ = new KeyboardChain(this);
    chain_->addSection(dock_, [this] { return QList<QWidget*>{dock_->keyboardButton()}; });
    chain_->addSection(tools_, [this] { return Keyboard::controlsOf(tools_->current()); });
    chain_->addSection(header_, [this] {
        return QList<QWidget*>{header_->pinButton(), header_->settingsButton(), header_->closeButton()};
    });
    chain_->setHomeSection(0);
    connect(&settings_, &AppSettings::orderChanged, this, retool);
    connect(&settings_, &AppSettings::hiddenChanged, this, retool);

    switchIn_.setOnChange([this] { switchMoved(); });
}

bool OpenPanel::focusNextPrevChild(bool next) {
    return chain_->focusNextPrev(next);
}

void OpenPanel::switchMoved() {
    const double shown = std::clamp(switchIn_.value(), 0.0, 1.0);
    GrabbedTransition* t = shown < 1 ? GrabbedTransition::of(tools_) : GrabbedTransition::find(tools_);
    if (t) t->setFrame(this, {shown, QPointF(0, kSwitchRise * (1 - shown)), 1});
}

QRectF OpenPanel::toolAreaRect() const {
    const double headerBottom = header_->rowHeight() + 4;
    const double top = headerBottom + 2;
    const double bottom =
        height() - kDockBottom - Dock::capsuleSize(int(dock_->tools().size())).height() - kDockTop;
    return {kInset + kToolInset, top, std::max(0.0, width() - 2 * (kInset + kToolInset)),
            std::max(0.0, bottom - top)};
}

void OpenPanel::resizeEvent(QResizeEvent*) {
    place();
}

void OpenPanel::place() {
    header_->setGeometry(int(kInset), 0, int(std::max(0.0, width() - 2 * kInset)),
                         int(std::ceil(header_->rowHeight())));
    tools_->setGeometry(toolAreaRect().toRect());

    const QSize dock = dock_->sizeHint();
    const double capsuleBottom = height() - kDockBottom;
    const double dockY =
        capsuleBottom - Dock::capsuleSize(int(dock_->tools().size())).height() - Dock::kGlowMargin;
    dock_->setGeometry(int(std::round((width() - dock.width()) / 2.0)), int(std::round(dockY)), dock.width(),
                       dock.height());
}

void OpenPanel::toolWillChange() {
    if (tools_ && tools_->current()) leaving_.take(tools_, kSwitchOut);
}

void OpenPanel::toolDidChange() {
    switchIn_.setValue(0);
    switchIn_.animateTo(1, kSwitchIn, QuorvelKit::TimingCurve::easeOut());
    switchMoved();
    dock_->setSelected(controller_.state().tool(), false);
}

void OpenPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Opened from the keyboard (the hot key, the tray), the window takes
    // the keyboard and hands it to its focus widget, or else to the first
    // control Qt's own order reaches, unseen inside some tool. The selected
    // tool's dock button is where a user starts from: arrows pick another
    // tool, Tab goes on into the tool. A tool that is typed into at once
    // (a note) names its text instead. Opened by the pointer the window
    // stays inactive and this only marks where keys would start.
    QWidget* focus = window()->focusWidget();
    if (!focus || !focus->isVisible() || !isAncestorOf(focus)) {
        if (QWidget* text = Keyboard::openingFocus(tools_->current()))
            text->setFocus(Qt::OtherFocusReason);
        else if (QAbstractButton* stop = dock_->tabStop())
            stop->setFocus(Qt::OtherFocusReason);
    }
}

void OpenPanel::paintEvent(QPaintEvent*) {
    if (!leaving_.isShowing()) return;
    QPainter p(this);
    leaving_.paint(p);
}

void OpenPanel::install() {
    // Tooltips (the dock's tool names, the header's buttons) in the panel's
    // dark instead of the toolkit's pale yellow.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(0x1C, 0x1C, 0x1E));
    tips.setColor(QPalette::ToolTipText, Theme::white(0.9));
    QToolTip::setPalette(tips);
    QToolTip::setFont(Fonts::system(11, Fonts::Weight::medium));

    using Content = NotchRootView::Content;
    NotchRootView::setContentFactory(
        Content::panel, [](NotchController& controller, QWidget* parent) -> QWidget* {
            return new OpenPanel(controller, controller.settings(), controller.live(), parent);
        });
}

} // namespace Quorvel
