/*
 * Turns dotted symbol names into glyphs of an icon font through one sorted table. The compile-time
 * constructor and the run-time lookups end in the same binary search, and a Symbol keeps just the
 * index of its row, through which its accessors read the table again. Icons::draw takes glyph()
 * from the Symbol and lays it out in the font made by Icons::font; Icons::icon calls draw to fill
 * a pixmap. The search works only while the rows ascend by name, so a new row has to go in at its
 * sorted place.
 */
#pragma once
// Symbols by name. The views name their glyphs the way designers do
// ("music.note", "xmark.circle.fill"); this registry maps every such name
// to a glyph of the Material Icons font (Debian's
// fonts-material-design-icons-iconfont, Apache 2.0), drawn by code point.
//
// A `Symbol` made from a string literal is checked while compiling: a name
// that is not in the table below does not build. Names known only at run
// time (a tool's symbol, a name read from a table) go through
// Symbol::named(), which falls back to a question-mark glyph.
#include <QRectF>
#include <QString>
#include <array>
#include <optional>
#include <string_view>

// Declarations are enough here because these types appear only as references or return types; a
// file that calls Icons::font or Icons::icon needs the full QFont or QIcon header.
class QColor;
class QFont;
class QIcon;
class QPainter;

namespace Quorvel {

// One row of the table. Rows may share a glyph, as "cpu", "cpu.fill" and "memorychip" do with
// 0xE322, but each name has a single row.
struct SymbolGlyph {
    // The search key, compared character by character. A dot sorts before digits and letters, so
    // "key.fill" comes before "keyboard".
    std::string_view name;     // the symbol name the views use
    // Read through materialName(). Drawing and Icons::fontAvailable go by the code point, so a
    // change here alone leaves the picture as it was.
    std::string_view material; // the Material Icons ligature name
    // One UTF-16 unit, which glyph() turns into a single QChar. The table's values run from 0xE000
    // to 0xF1FC; a code point above 0xFFFF would not fit.
    char16_t codepoint;
};

// Sorted by name.
inline constexpr std::array kSymbolTable = std::to_array<SymbolGlyph>({
    {"alarm.fill", "alarm", 0xE855},
    {"arrow.clockwise", "refresh", 0xE5D5},
    {"arrow.counterclockwise", "replay", 0xE042},
    {"arrow.counterclockwise.circle.fill", "restore", 0xE8B3},
    {"arrow.down", "arrow_downward", 0xE5DB},
    {"arrow.down.circle.fill", "arrow_circle_down", 0xF181},
    {"arrow.down.doc.fill", "file_download", 0xE2C4},
    {"arrow.down.right", "south_east", 0xF1E4},
    {"arrow.left.arrow.right", "swap_horiz", 0xE8D4},
    {"arrow.right", "arrow_forward", 0xE5C8},
    {"arrow.triangle.2.circlepath", "sync", 0xE627},
    {"arrow.up", "arrow_upward", 0xE5D8},
    {"arrow.up.circle.fill", "arrow_circle_up", 0xF182},
    {"arrow.up.forward.app", "open_in_new", 0xE89E},
    {"arrow.up.left.and.arrow.down.right", "open_in_full", 0xF1CE},
    {"arrow.up.right", "north_east", 0xF1E1},
    {"arrow.uturn.backward", "undo", 0xE166},
    {"arrow.uturn.backward.circle", "undo", 0xE166},
    {"arrowtriangle.left.fill", "arrow_left", 0xE5DE},
    {"arrowtriangle.right.fill", "arrow_right", 0xE5DF},
    {"backward.end.fill", "skip_previous", 0xE045},
    {"backward.fill", "fast_rewind", 0xE020},
    {"battery.0percent", "battery_0_bar", 0xEBDC},
    {"battery.100percent", "battery_full", 0xE1A4},
    {"battery.100percent.bolt", "battery_charging_full", 0xE1A3},
    {"battery.25percent", "battery_2_bar", 0xEBE0},
    {"battery.50percent", "battery_4_bar", 0xEBE2},
    {"battery.75percent", "battery_5_bar", 0xEBD4},
    {"bed.double.fill", "bed", 0xEFDF},
    {"bell.badge", "notification_important", 0xE004},
    {"bell.badge.fill", "notification_important", 0xE004},
    {"bell.fill", "notifications", 0xE7F4},
    {"bolt.fill", "bolt", 0xEA0B},
    {"calendar", "calendar_today", 0xE935},
    {"calendar.badge.clock", "pending_actions", 0xF1BB},
    {"camera.fill", "photo_camera", 0xE412},
    {"camera.viewfinder", "screenshot_monitor", 0xEC08},
    {"cart.fill", "shopping_cart", 0xE8CC},
    {"character.bubble.fill", "translate", 0xE8E2},
    {"chart.bar.fill", "bar_chart", 0xE26B},
    {"chart.line.uptrend.xyaxis", "show_chart", 0xE6E1},
    {"checklist", "checklist", 0xE6B1},
    {"checkmark", "check", 0xE5CA},
    {"checkmark.circle", "check_circle_outline", 0xE92D},
    {"checkmark.circle.fill", "check_circle", 0xE86C},
    {"checkmark.seal.fill", "verified", 0xEF76},
    {"chevron.down", "expand_more", 0xE5CF},
    {"chevron.left", "chevron_left", 0xE5CB},
    {"chevron.left.forwardslash.chevron.right", "code", 0xE86F},
    {"chevron.right", "chevron_right", 0xE5CC},
    {"chevron.up.chevron.down", "unfold_more", 0xE5D7},
    {"circle", "radio_button_unchecked", 0xE836},
    {"circle.lefthalf.filled", "contrast", 0xEB37},
    {"clock", "schedule", 0xE8B5},
    {"clock.arrow.circlepath", "history", 0xE889},
    {"clock.fill", "watch_later", 0xE924},
    {"cloud.bolt.rain.fill", "thunderstorm", 0xEBDB},
    {"cloud.fill", "cloud", 0xE2BD},
    {"cloud.fog.fill", "foggy", 0xE818},
    {"cloud.heavyrain.fill", "water_drop", 0xE798},
    {"cloud.moon.fill", "nights_stay", 0xEA46},
    {"cloud.moon.rain.fill", "nights_stay", 0xEA46},
    {"cloud.rain.fill", "umbrella", 0xF1AD},
    {"cloud.sleet.fill", "ac_unit", 0xEB3B},
    {"cloud.snow.fill", "cloudy_snowing", 0xE810},
    {"cloud.sun.fill", "wb_cloudy", 0xE42D},
    {"cloud.sun.rain.fill", "grain", 0xE3EA},
    {"command", "keyboard_command_key", 0xEAE7},
    {"cpu", "memory", 0xE322},
    {"cpu.fill", "memory", 0xE322},
    {"cup.and.saucer", "coffee", 0xEFEF},
    {"cup.and.saucer.fill", "local_cafe", 0xE541},
    {"cursorarrow", "near_me", 0xE569},
    {"cursorarrow.click.2", "ads_click", 0xE762},
    {"cursorarrow.motionlines", "mouse", 0xE323},
    {"cursorarrow.rays", "ads_click", 0xE762},
    {"display", "desktop_windows", 0xE30C},
    {"doc", "description", 0xE873},
    {"doc.fill", "description", 0xE873},
    {"doc.on.clipboard", "content_paste", 0xE14F},
    {"doc.on.clipboard.fill", "content_paste", 0xE14F},
    {"doc.on.doc", "content_copy", 0xE14D},
    {"doc.on.doc.fill", "content_copy", 0xE14D},
    {"doc.richtext.fill", "picture_as_pdf", 0xE415},
    {"dollarsign", "attach_money", 0xE227},
    {"dollarsign.circle.fill", "monetization_on", 0xE263},
    {"dot.radiowaves.left.and.right", "sensors", 0xE51E},
    {"dot.radiowaves.up.forward", "podcasts", 0xF048},
    {"envelope.fill", "email", 0xE0BE},
    {"exclamationmark", "priority_high", 0xE645},
    {"exclamationmark.arrow.circlepath", "sync_problem", 0xE629},
    {"exclamationmark.circle", "error_outline", 0xE001},
    {"exclamationmark.circle.fill", "error", 0xE000},
    {"exclamationmark.icloud", "cloud_off", 0xE2C1},
    {"exclamationmark.triangle", "warning_amber", 0xF083},
    {"exclamationmark.triangle.fill", "warning", 0xE002},
    {"eye.fill", "visibility", 0xE8F4},
    {"eye.trianglebadge.exclamationmark", "visibility_off", 0xE8F5},
    {"face.smiling.fill", "emoji_emotions", 0xEA22},
    {"figure.walk", "directions_walk", 0xE536},
    {"flame.fill", "local_fire_department", 0xEF55},
    {"flask.fill", "science", 0xEA4B},
    {"folder.fill", "folder", 0xE2C7},
    {"forward.end.fill", "skip_next", 0xE044},
    {"forward.fill", "fast_forward", 0xE01F},
    {"gauge.with.dots.needle.33percent", "speed", 0xE9E4},
    {"gauge.with.dots.needle.50percent", "speed", 0xE9E4},
    {"gauge.with.dots.needle.67percent", "speed", 0xE9E4},
    {"gearshape", "settings", 0xE8B8},
    {"gearshape.fill", "settings", 0xE8B8},
    {"globe", "language", 0xE894},
    {"hand.raised.fill", "pan_tool", 0xE925},
    {"hand.wave.fill", "waving_hand", 0xE766},
    {"hare.fill", "fast_forward", 0xE01F},
    {"hourglass", "hourglass_empty", 0xE88B},
    {"house.fill", "home", 0xE88A},
    {"humidity.fill", "water_drop", 0xE798},
    {"info", "info", 0xE88E},
    {"info.circle", "info_outline", 0xE88F},
    {"internaldrive", "storage", 0xE1DB},
    {"internaldrive.fill", "storage", 0xE1DB},
    {"key.fill", "vpn_key", 0xE0DA},
    {"keyboard", "keyboard", 0xE312},
    {"laptopcomputer", "laptop_mac", 0xE320},
    {"lightbulb", "lightbulb_outline", 0xE90F},
    {"lightbulb.fill", "lightbulb", 0xE0F0},
    {"lightbulb.max.fill", "tips_and_updates", 0xE79A},
    {"line.3.horizontal", "menu", 0xE5D2},
    {"line.diagonal", "horizontal_rule", 0xF108},
    {"link", "link", 0xE157},
    {"location.fill", "place", 0xE55F},
    {"lock.fill", "lock", 0xE897},
    {"lock.shield.fill", "admin_panel_settings", 0xEF3D},
    {"magnifyingglass", "search", 0xE8B6},
    {"map.fill", "map", 0xE55B},
    {"memorychip", "memory", 0xE322},
    {"message.fill", "chat_bubble", 0xE0CA},
    {"mic.fill", "mic", 0xE029},
    {"minus", "remove", 0xE15B},
    {"minus.circle.fill", "remove_circle", 0xE15C},
    {"moon.fill", "dark_mode", 0xE51C},
    {"moon.stars.fill", "bedtime", 0xEF44},
    {"music.note", "music_note", 0xE405},
    {"network", "lan", 0xEB2F},
    {"note.text", "sticky_note_2", 0xF1FC},
    {"paintpalette.fill", "palette", 0xE40A},
    {"pause.fill", "pause", 0xE034},
    {"pencil", "edit", 0xE3C9},
    {"pencil.line", "edit_note", 0xE745},
    {"person.2.fill", "people", 0xE7FB},
    {"person.wave.2.fill", "record_voice_over", 0xE91F},
    {"phone.fill", "phone", 0xE0CD},
    {"photo", "image", 0xE3F4},
    {"photo.fill", "image", 0xE3F4},
    {"photo.on.rectangle", "photo_library", 0xE413},
    {"pin", "push_pin", 0xF10D},
    {"pin.fill", "push_pin", 0xF10D},
    {"play.fill", "play_arrow", 0xE037},
    {"playpause", "play_circle_outline", 0xE039},
    {"playpause.fill", "play_circle", 0xE1C4},
    {"plus", "add", 0xE145},
    {"plus.circle.fill", "add_circle", 0xE147},
    {"power", "power_settings_new", 0xE8AC},
    {"powerplug.fill", "power", 0xE63C},
    {"qrcode", "qr_code", 0xEF6B},
    {"questionmark.circle", "help_outline", 0xE8FD},
    {"quote.bubble.fill", "format_quote", 0xE244},
    {"rectangle.split.3x1.fill", "view_column", 0xE8EC},
    {"rectangle.topthird.inset.filled", "web_asset", 0xE069},
    {"safari.fill", "explore", 0xE87A},
    {"slider.horizontal.3", "tune", 0xE429},
    {"sparkles", "auto_awesome", 0xE65F},
    {"speaker.slash.fill", "volume_off", 0xE04F},
    {"speaker.wave.2.fill", "volume_up", 0xE050},
    {"square.and.arrow.up.fill", "ios_share", 0xE6B8},
    {"square.grid.2x2.fill", "grid_view", 0xE9B0},
    {"square.grid.3x3.fill", "apps", 0xE5C3},
    {"square.stack.3d.up.fill", "layers", 0xE53B},
    {"star", "star_border", 0xE83A},
    {"star.fill", "star", 0xE838},
    {"star.square.fill", "stars", 0xE8D0},
    {"stop.fill", "stop", 0xE047},
    {"stopwatch", "timer", 0xE425},
    {"sun.horizon.fill", "wb_twilight", 0xE1C6},
    {"sun.max.fill", "sunny", 0xE81A},
    {"target", "track_changes", 0xE8E1},
    {"terminal.fill", "terminal", 0xEB8E},
    {"text.alignleft", "format_align_left", 0xE236},
    {"text.bubble.fill", "sms", 0xE625},
    {"text.cursor", "text_fields", 0xE262},
    {"textformat", "text_format", 0xE165},
    {"textformat.size", "format_size", 0xE245},
    {"timer", "timer", 0xE425},
    {"trash", "delete", 0xE872},
    {"tray.and.arrow.down.fill", "move_to_inbox", 0xE168},
    {"video.fill", "videocam", 0xE04B},
    {"waveform", "graphic_eq", 0xE1B8},
    {"waveform.path.ecg", "monitor_heart", 0xEAA2},
    {"wifi", "wifi", 0xE63E},
    {"wind", "air", 0xEFD8},
    {"xmark", "close", 0xE5CD},
    {"xmark.circle.fill", "cancel", 0xE5C9},
});

namespace detail {
// Finds the first row whose name is not less than `name`, then tests it for equality. The result
// is the row's index, or -1 for a name without a row, the empty string included. Callers must test
// for a negative value, since 0 is a real row ("alarm.fill"). Being constexpr, it serves both
// Symbol::check in the compiler and Symbol::named at run time.
constexpr int symbolIndex(std::string_view name) {
    size_t lo = 0, hi = kSymbolTable.size();
    // On each pass, rows before lo have names less than `name` and rows from hi on do not. mid is
    // below hi, so it is a valid row, and either branch shrinks the range until lo equals hi.
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (kSymbolTable[mid].name < name)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo can end past the last row, as for "zebra", so the bound is tested before the row is read.
    // An absent name can also stop on a neighbour: "minus.circle" stops at "minus.circle.fill",
    // the names differ and the result is -1, while "minus" stops at its own row.
    return lo < kSymbolTable.size() && kSymbolTable[lo].name == name ? int(lo) : -1;
}
// Not constexpr on purpose: reaching it while compiling a Symbol("...")
// turns an unknown name into a build error that names this function.
inline int symbolNameMissingFromTheIconRegistry() {
    // Lets check() use the call as a value in its conditional expression. As check() is consteval,
    // this -1 does not become an index_: the build stops first.
    return -1;
}
} // namespace detail

// A small value holding one valid row index, cheap to copy. It has no default constructor and no
// empty state, so code that may lack a symbol holds a std::optional<Symbol>. The public
// constructor is not explicit: a literal can stand where a Symbol is expected, as in
// Icons::icon("pin", 16, color).
class Symbol {
public:
    // Checked while compiling: only names of the table build.
    consteval Symbol(const char* name) : index_(check(name)) {}
    // A name known only at run time; no value when the table lacks it.
    static std::optional<Symbol> named(std::string_view name);
    // As named(), with the question-mark glyph for an unknown name.
    static Symbol namedOrFallback(std::string_view name);

    // The accessors read the table without a range check, relying on index_ being a valid row. The
    // view points at a string literal and stays valid after the Symbol is gone.
    std::string_view name() const { return kSymbolTable[size_t(index_)].name; }
    std::string_view materialName() const { return kSymbolTable[size_t(index_)].material; }
    char16_t codepoint() const { return kSymbolTable[size_t(index_)].codepoint; }
    // A string of one character, which Icons::draw lays out as text. It is also part of the key of
    // the layout cache, so symbols with the same glyph share an entry at equal size and dpi.
    QString glyph() const { return QString(QChar(codepoint())); }

    // Compares index_, and so names rather than pictures: "cpu" and "memorychip" are unequal
    // though both draw 0xE322.
    friend bool operator==(const Symbol&, const Symbol&) = default;

private:
    struct FromIndex {};
    // Does not test `index`: the caller must already know it is a row. named() turns a negative
    // result into std::nullopt first, and namedOrFallback() passes kFallbackIndex, which a
    // static_assert holds at 0 or more.
    constexpr Symbol(FromIndex, int index) : index_(index) {}
    // For a known name the conditional evaluates just its first branch, so the non-constexpr call
    // beside it does not matter. For an unknown name that call has to be evaluated, which a
    // constant expression cannot do, and the build fails.
    static consteval int check(const char* name) {
        const int index = detail::symbolIndex(name);
        return index >= 0 ? index : detail::symbolNameMissingFromTheIconRegistry();
    }
    // Row in kSymbolTable, from 0 to its size minus 1. A new row shifts the ones after it, so the
    // number holds only within one build; anything saved should be name(), looked up again with
    // named().
    int index_;
};

namespace Icons {
// The icon font at a size that makes a glyph look as large as the symbol
// it stands for at `pointSize` next to text of that size.
QFont font(double pointSize);
// Draws `symbol` centred in `rect` at `pointSize`, in `color`.
void draw(QPainter& painter, Symbol symbol, const QRectF& rect, double pointSize, const QColor& color);
// The same glyph as an icon (menus, buttons of ordinary widgets).
QIcon icon(Symbol symbol, int pixelSize, const QColor& color);
// Whether the icon font is installed and holds every glyph of the table.
bool fontAvailable();
} // namespace Icons

} // namespace Quorvel
