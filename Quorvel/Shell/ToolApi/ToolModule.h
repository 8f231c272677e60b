#pragma once
// How a tool plugs into the notch: one ToolModule record per tool, listed
// once where the application is put together. The shell asks the registry
// for views, Home cards, launch steps and ear feeds and never names a tool.
// A tool whose factory or launch step throws is logged under its own
// logging category and shows its placeholder; the notch keeps running.
#include "QuorvelKit/Catalogue/SettingsChoices.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class QWidget;

namespace Quorvel {

class ClosedEarFeeds;
class ViewerCount;

struct ToolModule {
    using ViewFactory = std::function<QWidget*(QWidget* parent)>;

    // The tool's card on the Home dashboard.
    struct HomeCard {
        QuorvelKit::HomeWidget widget = QuorvelKit::HomeWidget::revenue;
        ViewFactory make;
        // Home came on screen showing this card: count a viewer or refresh
        // once. `disappear` runs only after a matching `appear`.
        std::function<void()> appear;
        std::function<void()> disappear;
        // A name shown at the right of the card's header (the weather
        // place), when the tool has one.
        std::function<std::optional<QString>()> trailing;
    };

    QuorvelKit::ToolID id = QuorvelKit::ToolID::home;
    ViewFactory makeView; // empty: the placeholder with the tool's symbol and title
    std::optional<HomeCard> homeCard;
    std::function<void()> launch;                  // once, at launch, in list order
    std::function<void(ClosedEarFeeds&)> feedEars; // fills the ear feeds the tool publishes
    ViewerCount* viewers = nullptr;                // counted while the tool's view is on screen
};

// The modules of this run. The application makes one and fills it at
// launch; tests make their own.
class ToolRegistry {
public:
    void add(ToolModule module); // a second module for one tool replaces the first
    void reset();

    const ToolModule* module(QuorvelKit::ToolID id) const;
    const ToolModule* homeCardModule(QuorvelKit::HomeWidget widget) const;
    std::span<const ToolModule> modules() const { return modules_; }

    // The tool's view, or its placeholder when it has none or its factory
    // throws; counts the tool's viewers while the view is on screen.
    QWidget* makeView(QuorvelKit::ToolID id, QWidget* parent) const;
    // The body of a Home card; an empty body when no tool provides one or
    // its factory throws.
    QWidget* makeHomeCard(QuorvelKit::HomeWidget widget, QWidget* parent) const;
    std::optional<QString> homeCardTrailing(QuorvelKit::HomeWidget widget) const;
    // Runs every launch step in order; a step that throws is logged and the
    // rest still run. Returns the tools whose step failed.
    std::vector<QuorvelKit::ToolID> launchAll() const;
    void feedEars(ClosedEarFeeds& feeds) const;

private:
    std::vector<ToolModule> modules_;
};

// The placeholder view of a tool without a view of its own: its symbol and
// title, centred.
QWidget* toolPlaceholder(QuorvelKit::ToolID id, QWidget* parent);

} // namespace Quorvel
