/*
 * Stores the tools' records and runs their callbacks for the shell, so that an exception in one
 * tool does not reach the caller. Lookups walk modules_ in list order. Factories, card titles,
 * launch steps and ear feeds go through contained(), after which the method falls back to a
 * placeholder view, a plain widget or no text, or goes on to the next module. A view whose module
 * has a viewer count also receives a ViewerScope, which lives as the view's child and ties the
 * count to its visibility.
 */
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/ViewerCount.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QWidget>
#include <array>
#include <exception>
#include <memory>
#include <string>

namespace Quorvel {

using QuorvelKit::HomeWidget;
using QuorvelKit::ToolID;

namespace {

// "quorvel.tool.<raw id>", one category per tool, so a failing tool can be
// silenced or followed on its own with QT_LOGGING_RULES.
const QLoggingCategory& toolCategory(ToolID id) {
    // QLoggingCategory keeps the name pointer it is given, so the strings need static storage as
    // long-lived as the categories. Both arrays are indexed by the id's numeric value, which must
    // stay below kAllTools.size().
    static std::array<std::string, QuorvelKit::kAllTools.size()> names;
    static std::array<std::unique_ptr<QLoggingCategory>, QuorvelKit::kAllTools.size()> categories;
    auto& category = categories[size_t(id)];
    if (!category) {
        names[size_t(id)] = "quorvel.tool." + std::string(QuorvelKit::raw(id));
        category = std::make_unique<QLoggingCategory>(names[size_t(id)].c_str(), QtInfoMsg);
    }
    return *category;
}

// Runs `step`; a throw is logged under the tool's category and reported as
// false, so one broken tool never takes the notch down with it.
template <typename Step> bool contained(ToolID id, const char* what, Step&& step) {
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        qCWarning(toolCategory(id)) << what << "failed:" << error.what();
    } catch (...) {
        qCWarning(toolCategory(id)) << what << "failed";
    }
    return false;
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
        // Icon and title are placed as one block around the centre. With the centre at y 100, the
        // icon box runs from 60 to 108 and the title from 116 to 138.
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
    // The view owns this object through the parent link, while the count is only referenced and
    // must outlive the view. A view that is already visible sends no new Show event, so it is
    // counted here.
    ViewerScope(QWidget* view, ViewerCount& count) : QObject(view), count_(count) {
        view->installEventFilter(this);
        if (view->isVisible()) enter();
    }
    // Covers a view that is destroyed while still counted.
    ~ViewerScope() override { leave(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) enter();
        if (event->type() == QEvent::Hide) leave();
        // False passes the event on, so the view still handles its own Show and Hide.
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
    // True between appear() and its matching disappear(), so a repeated Show, or destruction after
    // a Hide, does not count twice.
    bool counted_ = false;
};

} // namespace

QWidget* toolPlaceholder(ToolID id, QWidget* parent) {
    return new ToolPlaceholderView(id, parent);
}

void ToolRegistry::add(ToolModule module) {
    for (auto& existing : modules_) {
        if (existing.id == module.id) {
            // The replacement keeps the old position, so the launch order does not change.
            existing = std::move(module);
            return;
        }
    }
    // Growth can move the records, so a pointer from module() or homeCardModule() must not be kept
    // across add() or reset().
    modules_.push_back(std::move(module));
}

void ToolRegistry::reset() {
    modules_.clear();
}

const ToolModule* ToolRegistry::module(ToolID id) const {
    for (const auto& m : modules_)
        if (m.id == id) return &m;
    return nullptr;
}

const ToolModule* ToolRegistry::homeCardModule(HomeWidget widget) const {
    // If several modules offer the same widget, the first in the list wins.
    for (const auto& m : modules_)
        if (m.homeCard && m.homeCard->widget == widget) return &m;
    return nullptr;
}

QWidget* ToolRegistry::makeView(ToolID id, QWidget* parent) const {
    const ToolModule* m = module(id);
    QWidget* view = nullptr;
    // When the factory throws, the assignment never happens and `view` stays null, so a throw and
    // a null result both lead to the placeholder.
    if (m && m->makeView) contained(id, "view", [&] { view = m->makeView(parent); });
    if (!view) view = toolPlaceholder(id, parent);
    // The placeholder is counted too, because the scope is attached to whichever view was chosen.
    if (m && m->viewers) new ViewerScope(view, *m->viewers);
    return view;
}

QWidget* ToolRegistry::makeHomeCard(HomeWidget widget, QWidget* parent) const {
    const ToolModule* m = homeCardModule(widget);
    QWidget* body = nullptr;
    // homeCard can be dereferenced here because homeCardModule() returns only modules that have
    // one.
    if (m && m->homeCard->make) contained(m->id, "Home card", [&] { body = m->homeCard->make(parent); });
    return body ? body : new QWidget(parent);
}

std::optional<QString> ToolRegistry::homeCardTrailing(HomeWidget widget) const {
    const ToolModule* m = homeCardModule(widget);
    if (!m || !m->homeCard->trailing) return std::nullopt;
    std::optional<QString> text;
    contained(m->id, "Home card title", [&] { text = m->homeCard->trailing(); });
    return text;
}

std::vector<ToolID> ToolRegistry::launchAll() const {
    std::vector<ToolID> failed;
    // A module without a launch step is skipped and does not count as failed.
    for (const auto& m : modules_)
        if (m.launch && !contained(m.id, "launch step", m.launch)) failed.push_back(m.id);
    return failed;
}

void ToolRegistry::feedEars(ClosedEarFeeds& feeds) const {
    for (const auto& m : modules_)
        if (m.feedEars) contained(m.id, "ear feed", [&] { m.feedEars(feeds); });
}

} // namespace Quorvel
