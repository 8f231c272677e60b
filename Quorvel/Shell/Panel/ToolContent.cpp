#include "Quorvel/ToolContent.h"
#include "Quorvel/Fonts.h"
#include "Quorvel/Icons.h"
#include "Quorvel/NotchState.h"
#include "Quorvel/Theme.h"
#include "Quorvel/ViewerCount.h"

#include <QEvent>
#include <QPainter>
#include <array>

namespace Quorvel {

using QuorvelKit::ToolID;

namespace {

std::array<ToolContent::Builder, QuorvelKit::kAllTools.size()>& builders() {
    static std::array<ToolContent::Builder, QuorvelKit::kAllTools.size()> table;
    return table;
}

// Until a tool's own view exists: its symbol in its colour and its title.
class ToolPlaceholderView : public QWidget {
public:
    ToolPlaceholderView(ToolID tool, QWidget* parent) : QWidget(parent), tool_(tool) {
        setObjectName(QString::fromUtf8(QuorvelKit::raw(tool).data(), int(QuorvelKit::raw(tool).size())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = Theme::accent(tool_);
        const QPointF centre = rect().center();
        const QRectF icon(centre.x() - 24, centre.y() - 40, 48, 48);
        Icons::draw(p, Symbol::namedOrFallback(QuorvelKit::symbol(tool_)), icon, 30, accent);
        p.setFont(Fonts::system(15, Fonts::Weight::semibold));
        p.setPen(Palette::text());
        const std::string_view title = QuorvelKit::title(tool_);
        p.drawText(QRectF(0, icon.bottom() + 8, width(), 22), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromUtf8(title));
    }

private:
    ToolID tool_;
};

// Counts its view in the viewer count while the view is on screen.
class ViewerScope : public QObject {
public:
    ViewerScope(QWidget* view, ViewerCount& count) : QObject(view), count_(count) {
        view->installEventFilter(this);
        if (view->isVisible()) enter();
    }
    ~ViewerScope() override { leave(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) enter();
        if (event->type() == QEvent::Hide) leave();
        return false;
    }

private:
    void enter() {
        if (counted_) return;
        counted_ = true;
        count_.appear();
    }
    void leave() {
        if (!counted_) return;
        counted_ = false;
        count_.disappear();
    }

    ViewerCount& count_;
    bool counted_ = false;
};

} // namespace

void ToolContent::setBuilder(ToolID tool, Builder builder) {
    builders()[size_t(tool)] = std::move(builder);
}

ViewerCount& ToolContent::nowPlayingWatchers() {
    static auto* count = new ViewerCount; // for the whole run, like the service
    return *count;
}

QWidget* ToolContent::view(ToolID tool, QWidget* parent) {
    const Builder& builder = builders()[size_t(tool)];
    QWidget* view = builder ? builder(parent) : new ToolPlaceholderView(tool, parent);
    if (tool == ToolID::nowPlaying) new ViewerScope(view, nowPlayingWatchers());
    return view;
}

ToolContentHost::ToolContentHost(NotchState& state, QWidget* parent) : QWidget(parent), state_(state) {
    connect(&state_, &NotchState::toolChanged, this, &ToolContentHost::rebuild);
    rebuild();
}

void ToolContentHost::rebuild() {
    if (current_) {
        // Hidden first, so the old view leaves its viewer counts before the
        // new one enters.
        current_->hide();
        delete current_;
    }
    current_ = ToolContent::view(state_.tool(), this);
    current_->setGeometry(rect());
    current_->show();
}

void ToolContentHost::resizeEvent(QResizeEvent*) {
    if (current_) current_->setGeometry(rect());
}

} // namespace Quorvel
