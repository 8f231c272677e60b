/*
 * Turns a spoken conversion into one sentence and answers questions about the clipboard history. A
 * conversion looks for a category that knows both units, computes the result and words it through
 * spokenNumber, while the card carries a separately formatted figure. The clipboard answers read
 * the items of one shared store, so clipboardLoaded should be awaited first; they still check the
 * loading state themselves because that wait can run out. Both clipboard answers share the helpers
 * for wording, rows and chips, and a search with nothing to search for becomes the answer about
 * the newest entry.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsActions.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"

#include "QuorvelKit/Agents/AILimitText.h"
#include "QuorvelKit/Clipboard/ClipboardHistory.h"
#include "QuorvelKit/Converter/UnitConversion.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <charconv>
#include <cmath>

// Unit conversion said in words, and what the clipboard history holds.
// Neither changes anything.

namespace Quorvel {

using QuorvelKit::ClipEntry;
using QuorvelKit::ClipKind;
using QuorvelKit::ToolID;
namespace Math = QuorvelKit::VoiceSkillMath;
namespace Units = QuorvelKit::UnitConversion;

namespace {

// The history file is read off the main thread when the app starts.
constexpr double kClipboardLoadWait = 3.0;

// Shared by clipboardLast and clipboardFind, so that a history still being read is not reported as
// empty or as having no match.
VoiceAnswer clipboardStillLoading() {
    return VoiceAnswer(QStringLiteral("Your clipboard history is still loading."),
                       {.tool = ToolID::clipboard,
                        .detail = QStringLiteral("Ask again in a moment."),
                        .chips = {VoiceChip::open(ToolID::clipboard)}});
}

} // namespace

// A number for a sentence: grouped with commas and whole from 1000 up,
// at most four significant digits below.
QString VoiceSkillsActions::spokenNumber(double value) {
    // Infinity and NaN have no digits to group or round, so they become a dash before the
    // formatter sees them.
    if (!std::isfinite(value)) return QStringLiteral("\u2014");
    // The locale is fixed, so the commas do not depend on the desktop's language. Half-even
    // rounding sends a tie to the even neighbour: 1234.5 gives 1,234 and 1235.5 gives 1,236.
    auto formatter =
        icu::number::NumberFormatter::withLocale(icu::Locale("en_US")).roundingMode(UNUM_ROUND_HALFEVEN);
    // The size is tested before rounding and without the sign, so -2500.4 gives -2,500. Below the
    // limit 12.3456 gives 12.35, and 5 stays 5 because a single digit is enough.
    formatter = std::abs(value) >= 1000
                    ? formatter.precision(icu::number::Precision::integer())
                    : formatter.precision(icu::number::Precision::minMaxSignificantDigits(1, 4));
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = formatter.formatDouble(value, status);
    std::string out;
    if (U_SUCCESS(status)) formatted.toString(status).toUTF8String(out);
    // formatDouble and toString share one status, so a failure in either ends here. The fallback
    // writes the shortest digits that read back as the same double, without grouping; that takes
    // at most 24 characters, so the buffer has room.
    if (U_FAILURE(status) || out.empty()) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return QString::fromLatin1(buffer, int(result.ptr - buffer));
    }
    return qs(out);
}

namespace {

// Gives the object of the sentence entryPhrase builds, article included, so a new kind needs words
// that fit after "You copied " and "Found ".
QString clipWords(const ClipEntry& entry) {
    switch (entry.kind) {
    case ClipKind::text:
        return QStringLiteral("some text");
    case ClipKind::link:
        return QStringLiteral("a link");
    case ClipKind::image:
        return QStringLiteral("an image");
    case ClipKind::file: {
        const auto paths = entry.filePaths();
        // An entry with no path or one path reads as "a file"; three paths read as "3 files".
        return paths.size() < 2 ? QStringLiteral("a file")
                                : QString::number(paths.size()) + QStringLiteral(" files");
    }
    }
    return QStringLiteral("something");
}

std::vector<VoiceChip> clipChips(const ClipEntry& entry) {
    // Only text and links get a copy chip. It carries the whole text, while the rows and details
    // show a clipped one.
    if (entry.kind == ClipKind::text || entry.kind == ClipKind::link)
        return {VoiceChip::copy(qs(entry.text)), VoiceChip::open(ToolID::clipboard)};
    return {VoiceChip::open(ToolID::clipboard)};
}

// The caller passes the time in, so the ages in all rows of one answer are measured from the same
// moment.
VoiceRow clipRow(const ClipEntry& entry, QuorvelKit::Date now) {
    QString symbol;
    switch (entry.kind) {
    case ClipKind::text:
        symbol = QStringLiteral("text.alignleft");
        break;
    case ClipKind::link:
        symbol = QStringLiteral("link");
        break;
    case ClipKind::image:
        symbol = QStringLiteral("photo");
        break;
    case ClipKind::file:
        symbol = QStringLiteral("doc");
        break;
    }
    // The app is optional: without one, the detail line is given an empty entry beside the age.
    return VoiceRow(symbol, qs(Math::clip(entry.text, 60)),
                    VoiceSkills::detailLine({entry.app ? std::optional(qs(*entry.app)) : std::nullopt,
                                             qs(QuorvelKit::AILimitText::ago(entry.date, now))}),
                    std::nullopt, ToolID::clipboard);
}

// Builds lead, kind, optional app and age in that order, as in "You copied a link from Notes, "
// followed by the age and a full stop. The lead must bring its own trailing space.
QString entryPhrase(const QString& lead, const ClipEntry& entry, QuorvelKit::Date now,
                    const QuorvelKit::Calendar& calendar) {
    QString text = lead + clipWords(entry);
    if (entry.app) text += QStringLiteral(" from ") + qs(Math::clip(*entry.app, 18));
    return text + QStringLiteral(", ") + qs(Math::agoWords(entry.date, now, calendar)) + QLatin1Char('.');
}

// Takes entries from the front, so the order of the list decides which are shown; a list shorter
// than max gives fewer rows.
std::vector<VoiceRow> clipRows(const std::vector<ClipEntry>& entries, std::size_t max, QuorvelKit::Date now) {
    std::vector<VoiceRow> rows;
    for (std::size_t i = 0; i < entries.size() && i < max; ++i)
        rows.push_back(clipRow(entries[i], now));
    return rows;
}

} // namespace

// The first category that knows both names wins, which also keeps unlike units apart: a length and
// a weight share no category and fall through to the refusal at the end.
VoiceAnswer VoiceSkills::convert(double value, const std::string& from, const std::string& to) {
    for (const QuorvelKit::UnitCategory category : QuorvelKit::kUnitCategories) {
        const auto fromUnit = QuorvelKit::unit(category, from);
        const auto toUnit = QuorvelKit::unit(category, to);
        if (!fromUnit || !toUnit) continue;
        // The same unit on both sides returns the value untouched, so no rounding error can creep
        // in from a conversion there and back.
        const double result = fromUnit->id == toUnit->id ? value : Units::convert(value, *fromUnit, *toUnit);
        // Each unit word is chosen with the number it stands beside, so the two sides can differ
        // in form. For 5 km into miles, 3.10686 is spoken as 3.107.
        const QString text = VoiceSkillsActions::spokenNumber(value) + QLatin1Char(' ') +
                             qs(Math::unitWord(from, value)) + QStringLiteral(" is ") +
                             VoiceSkillsActions::spokenNumber(result) + QLatin1Char(' ') +
                             qs(Math::unitWord(to, result)) + QLatin1Char('.');
        // The figure is kept without its unit because the copy chip hands over just the number;
        // the card adds the symbol.
        const QString figure = qs(Units::format(result));
        return VoiceAnswer(text, {.tool = ToolID::converter,
                                  .card = VoiceCardContent::stat(
                                      figure + QLatin1Char(' ') + qs(toUnit->symbol),
                                      qs(Units::format(value)) + QLatin1Char(' ') + qs(fromUnit->symbol)),
                                  .chips = {VoiceChip::copy(figure), VoiceChip::open(ToolID::converter)},
                                  .seconds = 8});
    }
    // Reached when no category holds both units, which covers an unknown unit name as well as two
    // that do not match.
    return VoiceAnswer(QStringLiteral("I can't convert those two."),
                       {.tool = ToolID::converter,
                        .detail = QStringLiteral("Both units must measure the same thing."),
                        .chips = {VoiceChip::open(ToolID::converter)}});
}

// Returns nothing, not even whether the wait succeeded: after the time limit the store may still
// be loading, and the answer that follows has to check.
QCoro::Task<> VoiceSkills::clipboardLoaded() {
    ClipboardStore& store = stores().clipboard();
    if (!store.loading()) co_return;
    // The store is held by reference across the suspension, so it must outlive the wait. Each
    // itemsChanged leads to another look at loading(), and the wait ends once that is false.
    co_await VoiceWait::until(
        &store, &ClipboardStore::itemsChanged, [&store] { return store.loading(); }, kClipboardLoadWait,
        [](bool loading) { return !loading; });
}

VoiceAnswer VoiceSkills::clipboardLast() {
    const std::vector<ClipEntry>& items = stores().clipboard().items();
    // Loading matters here only while there are no items. If some are already present, the newest
    // of them is answered at once.
    if (items.empty() && stores().clipboard().loading()) return clipboardStillLoading();
    if (items.empty())
        return VoiceAnswer(QStringLiteral("Your clipboard history is empty."),
                           {.tool = ToolID::clipboard, .chips = {VoiceChip::open(ToolID::clipboard)}});
    const QuorvelKit::Date now = Clock::shared().now();
    const ClipEntry& newest = items.front();
    return VoiceAnswer(entryPhrase(QStringLiteral("You copied "), newest, now, environment().calendar()),
                       {.tool = ToolID::clipboard,
                        .detail = qs(Math::clip(newest.text, 70)),
                        .card = VoiceCardContent::rows(clipRows(items, 3, now)),
                        .chips = clipChips(newest),
                        .seconds = 8});
}

VoiceAnswer VoiceSkills::clipboardFind(const std::string& phrase) {
    const Math::ClipQuery query = Math::clipQuery(phrase);
    // A phrase that yields neither a kind nor words would filter nothing, so it is treated as a
    // question about the last copy.
    if (!query.kind && query.text.empty()) return clipboardLast();
    const std::vector<ClipEntry>& items = stores().clipboard().items();
    // Stricter than clipboardLast: even with some items present the search waits for the full
    // history, since a miss in part of it would wrongly read as "not there".
    if (stores().clipboard().loading()) return clipboardStillLoading();
    const std::vector<ClipEntry> matches =
        QuorvelKit::ClipboardHistory::filter(items, query.text, query.kind);
    const QuorvelKit::Date now = Clock::shared().now();
    if (matches.empty())
        return VoiceAnswer(
            QStringLiteral("Nothing like \u201c") + qs(Math::clip(phrase, 30)) +
                QStringLiteral("\u201d in your clipboard."),
            {.tool = ToolID::clipboard,
             .spoken = QStringLiteral("I couldn't find that in your clipboard."),
             .detail = qs(Math::plural(std::int64_t(items.size()), "item")) + QStringLiteral(" searched"),
             .chips = {VoiceChip::open(ToolID::clipboard)},
             .seconds = 8});
    // Calling this the newest relies on the history running from new to old and on the filter
    // keeping that order.
    const ClipEntry& first = matches.front();
    const QString text = matches.size() == 1
                             ? entryPhrase(QStringLiteral("Found "), first, now, environment().calendar())
                             : QStringLiteral("Found ") + QString::number(matches.size()) +
                                   QStringLiteral(" matches. The newest is ") +
                                   qs(Math::agoWords(first.date, now, environment().calendar())) +
                                   QLatin1Char('.');
    return VoiceAnswer(text, {.tool = ToolID::clipboard,
                              .detail = qs(Math::clip(first.text, 70)),
                              .card = VoiceCardContent::rows(clipRows(matches, 5, now)),
                              .chips = clipChips(first),
                              .seconds = 8});
}

} // namespace Quorvel
