/*
 * Keeps the application's choices in memory and mirrors them to the user defaults. load() runs
 * once, from the constructor, and turns stored values into usable ones; from then on the getters
 * answer from the members. The setters share one pattern: assign() updates the member and tells
 * whether it changed, the change signal follows, then the key is written, and a few setters end
 * with a request signal. A directly connected slot therefore sees the new member while the
 * defaults may still hold the old value. Launch at login stands apart: it has no member or key
 * here and is asked of the autostart object.
 */
#include "Quorvel/Settings/AppSettings.h"

#include "Quorvel/Platform/Autostart.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Quorvel {

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString text(std::string_view raw) {
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

// Empty both when the key holds no text and when the text names no case of E, so one value_or() at
// the caller covers absent, mistyped and unknown values alike.
template <class E> std::optional<E> storedCase(const UserDefaults& d, const char* name) {
    auto stored = d.stringValue(key(name));
    if (!stored) return std::nullopt;
    return QuorvelKit::fromRaw<E>(stored->toStdString());
}

// The texts of a stored array; other elements are skipped.
std::vector<std::string> storedTexts(const UserDefaults& d, const char* name) {
    std::vector<std::string> result;
    if (auto array = d.arrayValue(key(name))) {
        for (const QJsonValue& element : *array)
            if (element.isString()) result.push_back(element.toString().toStdString());
    }
    return result;
}

template <class Range> QStringList rawList(const Range& values) {
    QStringList list;
    for (auto value : values)
        list.append(text(QuorvelKit::raw(value)));
    return list;
}

// Stores `value` in `member`; true when that changed it.
template <class T> bool assign(T& member, T value) {
    // The comparison has to come before the move, which overwrites the old value. `value` is the
    // function's own copy, so setters can still emit and store their argument afterwards.
    const bool changed = member != value;
    member = std::move(value);
    return changed;
}

// Each card once, at the place it is first named. A list edited by hand
// may name a card twice; Home, its picker and Settings all read the list
// from here, so they agree on which cards are chosen and how many.
std::vector<HomeWidget> eachOnce(const std::vector<HomeWidget>& widgets) {
    std::vector<HomeWidget> result;
    for (HomeWidget widget : widgets)
        if (std::find(result.begin(), result.end(), widget) == result.end()) result.push_back(widget);
    return result;
}

// Shared by load() and setHoverDelay(), so stored and assigned delays obey one rule: 0 passes; -1,
// NaN and infinity do not.
bool usableDelay(double seconds) {
    return std::isfinite(seconds) && seconds >= 0;
}

} // namespace

QString AppSettings::defaultAgentEmoji() {
    return QStringLiteral("🤖");
}

std::vector<HomeWidget> AppSettings::defaultHomeWidgets() {
    return {QuorvelKit::kDefaultHomeWidgets.begin(), QuorvelKit::kDefaultHomeWidgets.end()};
}

std::vector<ToolID> AppSettings::defaultOrder() {
    return {QuorvelKit::kDefaultToolOrder.begin(), QuorvelKit::kDefaultToolOrder.end()};
}

AppSettings::AppSettings(UserDefaults& defaults, std::shared_ptr<Autostart> autostart, QObject* parent)
    : QObject(parent), defaults_(defaults), autostart_(std::move(autostart)) {
    // With this fallback the launch-at-login methods can dereference autostart_ without a null
    // check.
    if (!autostart_) autostart_ = std::make_shared<Autostart>();
    // load() sets the members directly and emits no change signals; nobody can be connected to the
    // object yet.
    load();
}

AppSettings::~AppSettings() = default;

void AppSettings::load() {
    const UserDefaults& d = defaults_;
    openMode_ = storedCase<OpenMode>(d, Keys::kOpenMode).value_or(OpenMode::hover);

    auto delay = d.doubleValue(key(Keys::kHoverDelay));
    hoverDelay_ = delay && usableDelay(*delay) ? *delay : kDefaultHoverDelay;

    panelSize_ = storedCase<PanelSize>(d, Keys::kPanelSize).value_or(PanelSize::automatic);
    display_ = storedCase<DisplayChoice>(d, Keys::kDisplay).value_or(DisplayChoice::automatic);

    // Only an array of texts counts as a saved order; the merge completes it.
    std::vector<std::string> saved;
    if (auto list = d.stringListValue(key(Keys::kToolOrder))) {
        for (const QString& s : *list)
            saved.push_back(s.toStdString());
    }
    order_ = QuorvelKit::ToolOrder::merge(saved);

    hidden_.clear();
    // Names that match no tool are dropped, and the next setHidden() writes the list without them.
    for (const std::string& s : storedTexts(d, Keys::kHiddenTools)) {
        if (auto tool = QuorvelKit::fromRaw<ToolID>(s)) hidden_.insert(*tool);
    }

    hotkeyOn_ = d.boolValue(key(Keys::kHotkeyOn)).value_or(true);

    auto last = storedCase<ToolID>(d, Keys::kLastTool);
    // A retired tool still parses as a ToolID, so it needs its own test; it falls back to home
    // just as an absent one does.
    lastTool_ = last && !QuorvelKit::isRetired(*last) ? *last : ToolID::home;

    theme_ = storedCase<ThemeStyle>(d, Keys::kTheme).value_or(ThemeStyle::neon);
    closedStyle_ = storedCase<ClosedStyle>(d, Keys::kClosedStyle).value_or(ClosedStyle::agentRevenue);
    agentEmoji_ = d.stringValue(key(Keys::kAgentEmoji)).value_or(defaultAgentEmoji());

    std::vector<HomeWidget> named;
    for (const std::string& s : storedTexts(d, Keys::kHomeWidgets)) {
        if (auto widget = QuorvelKit::fromRaw<HomeWidget>(s)) named.push_back(*widget);
    }
    homeWidgets_ = eachOnce(named);
    // Reached alike for an absent key, an empty array and a list in which no card is known.
    if (homeWidgets_.empty()) {
        // An empty dashboard is never what the user keeps: restore the
        // default cards and store them so the file says what is shown.
        homeWidgets_ = defaultHomeWidgets();
        defaults_.set(key(Keys::kHomeWidgets), rawList(homeWidgets_));
    }

    // Theme keeps the look in force outside this object, so it must be told here; otherwise it
    // could differ from theme_ until the next setTheme().
    Theme::setCurrent(theme_);
}

void AppSettings::setOpenMode(OpenMode mode) {
    if (assign(openMode_, mode)) Q_EMIT openModeChanged(mode);
    // Written for an equal value too, so choosing what was so far only the default makes it an
    // explicit stored choice.
    defaults_.set(key(Keys::kOpenMode), text(QuorvelKit::raw(mode)));
}

void AppSettings::setHoverDelay(double seconds) {
    // Replaced before the comparison, so member, signal and key carry the same value: -1 becomes
    // 0.15 in all three.
    if (!usableDelay(seconds)) seconds = kDefaultHoverDelay;
    if (assign(hoverDelay_, seconds)) Q_EMIT hoverDelayChanged(seconds);
    defaults_.set(key(Keys::kHoverDelay), seconds);
}

void AppSettings::setPanelSize(PanelSize size) {
    if (assign(panelSize_, size)) Q_EMIT panelSizeChanged(size);
    defaults_.set(key(Keys::kPanelSize), text(QuorvelKit::raw(size)));
    // Comes last, so a layout started by this signal finds the new size in both the member and the
    // defaults.
    Q_EMIT layoutRequested();
}

void AppSettings::setDisplay(DisplayChoice kDisplay) {
    if (assign(display_, kDisplay)) Q_EMIT displayChanged(kDisplay);
    defaults_.set(key(Keys::kDisplay), text(QuorvelKit::raw(kDisplay)));
    Q_EMIT layoutRequested();
}

void AppSettings::setOrder(const std::vector<ToolID>& order) {
    std::vector<std::string> raws;
    raws.reserve(order.size());
    for (ToolID tool : order)
        raws.emplace_back(QuorvelKit::raw(tool));
    // The merged list is what gets compared, kept and stored, not the argument. A partial list
    // that merges to the order already in force emits nothing.
    if (assign(order_, QuorvelKit::ToolOrder::merge(raws))) Q_EMIT orderChanged();
    defaults_.set(key(Keys::kToolOrder), rawList(order_));
}

void AppSettings::setHidden(const std::set<ToolID>& hidden) {
    if (assign(hidden_, hidden)) Q_EMIT hiddenChanged();
    defaults_.set(key(Keys::kHiddenTools), rawList(hidden_)); // declaration order: stable
}

void AppSettings::setHotkeyOn(bool on) {
    if (assign(hotkeyOn_, on)) Q_EMIT hotkeyOnChanged(on);
    defaults_.set(key(Keys::kHotkeyOn), on);
    Q_EMIT hotkeyRegistrationRequested(on);
}

void AppSettings::setLastTool(ToolID tool) {
    if (assign(lastTool_, tool)) Q_EMIT lastToolChanged(tool);
    defaults_.set(key(Keys::kLastTool), text(QuorvelKit::raw(tool)));
}

void AppSettings::setTheme(ThemeStyle kTheme) {
    const bool changed = assign(theme_, kTheme);
    // The look in force changes before anyone hears of it.
    Theme::setCurrent(kTheme);
    if (changed) Q_EMIT themeChanged(kTheme);
    defaults_.set(key(Keys::kTheme), text(QuorvelKit::raw(kTheme)));
}

void AppSettings::setClosedStyle(ClosedStyle style) {
    if (assign(closedStyle_, style)) Q_EMIT closedStyleChanged(style);
    defaults_.set(key(Keys::kClosedStyle), text(QuorvelKit::raw(style)));
}

void AppSettings::setAgentEmoji(const QString& emoji) {
    if (assign(agentEmoji_, emoji)) Q_EMIT agentEmojiChanged(emoji);
    defaults_.set(key(Keys::kAgentEmoji), emoji);
}

void AppSettings::setHomeWidgets(const std::vector<HomeWidget>& widgets) {
    // Repeats go before the comparison, so assigning A, B, A over A, B counts as no change.
    if (assign(homeWidgets_, eachOnce(widgets))) Q_EMIT homeWidgetsChanged();
    defaults_.set(key(Keys::kHomeWidgets), rawList(homeWidgets_));
}

std::vector<ToolID> AppSettings::visibleTools() const {
    std::vector<ToolID> result;
    // Hidden tools keep their place in order_, so one that is shown again returns to where it was.
    for (ToolID tool : order_)
        if (tool == ToolID::home || !hidden_.count(tool)) result.push_back(tool);
    return result;
}

// Goes through the setters, so listeners hear of real changes and the hot key registration is
// requested even if the key was already on. Listeners run between the steps and may find some
// settings reset and others not yet.
void AppSettings::resetToDefaults() {
    setOpenMode(OpenMode::hover);
    setHoverDelay(kDefaultHoverDelay);
    // Size and screen are assigned only when they differ, so an unchanged
    // window is not laid out again.
    if (panelSize_ != PanelSize::automatic) setPanelSize(PanelSize::automatic);
    if (display_ != DisplayChoice::automatic) setDisplay(DisplayChoice::automatic);
    setOrder(defaultOrder());
    setHidden({});
    setHotkeyOn(true);
    setLastTool(ToolID::home);
    setTheme(ThemeStyle::neon);
    setClosedStyle(ClosedStyle::agentRevenue);
    setAgentEmoji(defaultAgentEmoji());
    setHomeWidgets(defaultHomeWidgets());
}

bool AppSettings::launchAtLogin() const {
    return autostart_->isEnabled();
}

void AppSettings::setLaunchAtLogin(bool on) {
    autostart_->setEnabled(on); // a failure shows in what isEnabled() reports
    // Carries the state read back, not `on`: if switching on failed, listeners receive false. It
    // is emitted on every call, changed or not.
    Q_EMIT launchAtLoginChanged(autostart_->isEnabled());
}

} // namespace Quorvel
