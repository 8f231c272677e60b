#pragma once
// What the assistant answers: the text shown and spoken, the card's body,
// the buttons under it, its accent and who started it, and for an action
// the closures that undo or confirm it. Answers are told apart by `id`
// alone; building one has no side effects.
#include "QuorvelKit/Catalogue/SettingsChoices.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "QuorvelKit/Voice/ProactiveMoment.h"
#include "QuorvelKit/Voice/VoiceIntent.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace Quorvel {

// The state of the assistant's user interface.
enum class VoicePhase { idle, listening, thinking, answer };

enum class VoiceTone { neutral, good, warning, bad };

// Who started an answer: the user's request, or a proactive notice of a
// moment.
struct VoiceSource {
    std::optional<QuorvelKit::ProactiveMoment> moment{}; // none: the user

    static VoiceSource user() { return {}; }
    static VoiceSource proactive(QuorvelKit::ProactiveMoment m) { return {m}; }
    bool isUser() const { return !moment.has_value(); }
    friend bool operator==(const VoiceSource&, const VoiceSource&) = default;
};

// One row of a list card. Equality ignores `id`: rows built apart with the
// same content are equal.
struct VoiceRow {
    QUuid id = QUuid::createUuid();
    std::optional<QString> symbol;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> value;
    std::optional<QuorvelKit::ToolID> tool;

    VoiceRow() = default;
    VoiceRow(std::optional<QString> symbol, QString title, std::optional<QString> subtitle = std::nullopt,
             std::optional<QString> value = std::nullopt,
             std::optional<QuorvelKit::ToolID> tool = std::nullopt)
        : symbol(std::move(symbol)), title(std::move(title)), subtitle(std::move(subtitle)),
          value(std::move(value)), tool(tool) {}

    friend bool operator==(const VoiceRow& a, const VoiceRow& b) {
        return a.symbol == b.symbol && a.title == b.title && a.subtitle == b.subtitle && a.value == b.value &&
               a.tool == b.tool;
    }
};

// A button under an answer. Two chips are equal when they are the same case
// with equal payloads.
struct VoiceChip {
    enum class Kind { open, confirm, copy, link, undo, cancel };
    Kind kind = Kind::cancel;
    QuorvelKit::ToolID tool = QuorvelKit::ToolID::home; // open
    QString text;                                       // confirm's label, copy's text, link's title
    QUrl url;                                           // link

    static VoiceChip open(QuorvelKit::ToolID tool) { return {Kind::open, tool, {}, {}}; }
    // The tool an open chip shows: Home for a tool kept out of the dock. The
    // label names this tool, so the chip never says one tool and opens another.
    QuorvelKit::ToolID opens() const { return QuorvelKit::isRetired(tool) ? QuorvelKit::ToolID::home : tool; }
    static VoiceChip confirm(QString label) {
        return {Kind::confirm, QuorvelKit::ToolID::home, std::move(label), {}};
    }
    static VoiceChip copy(QString text) {
        return {Kind::copy, QuorvelKit::ToolID::home, std::move(text), {}};
    }
    static VoiceChip link(QString title, QUrl url) {
        return {Kind::link, QuorvelKit::ToolID::home, std::move(title), std::move(url)};
    }
    static VoiceChip undo() { return {Kind::undo, QuorvelKit::ToolID::home, {}, {}}; }
    static VoiceChip cancel() { return {Kind::cancel, QuorvelKit::ToolID::home, {}, {}}; }

    friend bool operator==(const VoiceChip& a, const VoiceChip& b) {
        if (a.kind != b.kind) return false;
        switch (a.kind) {
        case Kind::open:
            return a.tool == b.tool;
        case Kind::confirm:
        case Kind::copy:
            return a.text == b.text;
        case Kind::link:
            return a.text == b.text && a.url == b.url;
        case Kind::undo:
        case Kind::cancel:
            return true;
        }
        return false;
    }
};

// The body of an answer's card.
struct VoiceStat {
    QString value{};
    std::optional<QString> caption{};
};
struct VoiceCardContent {
    // none, a Home widget, a list of rows, or one large figure.
    std::variant<std::monostate, QuorvelKit::HomeWidget, std::vector<VoiceRow>, VoiceStat> body{};

    static VoiceCardContent none() { return {}; }
    static VoiceCardContent widget(QuorvelKit::HomeWidget w) { return {w}; }
    static VoiceCardContent rows(std::vector<VoiceRow> r) { return {std::move(r)}; }
    static VoiceCardContent stat(QString value, std::optional<QString> caption = std::nullopt) {
        return {VoiceStat{std::move(value), std::move(caption)}};
    }
    bool isNone() const { return std::holds_alternative<std::monostate>(body); }
    const QuorvelKit::HomeWidget* widgetKind() const { return std::get_if<QuorvelKit::HomeWidget>(&body); }
    const std::vector<VoiceRow>* rowList() const { return std::get_if<std::vector<VoiceRow>>(&body); }
    const VoiceStat* statValue() const { return std::get_if<VoiceStat>(&body); }
};

struct VoiceAnswer;
// Carries out an action the user confirmed and yields the answer that
// follows it (main thread).
using VoiceConfirmAction = std::function<QCoro::Task<VoiceAnswer>()>;

// Everything of an answer but its text, each with its default; `tool` left
// empty takes the intent's tool. Built with designated initialisers, in
// this order.
struct VoiceAnswerFields {
    std::optional<QuorvelKit::VoiceIntent> intent{};
    std::optional<QuorvelKit::ToolID> tool{};
    std::optional<QString> spoken{};
    std::optional<QString> detail{};
    VoiceCardContent card{};
    std::vector<VoiceChip> chips{};
    VoiceTone tone = VoiceTone::neutral;
    VoiceSource source{};
    std::function<void()> undo{};
    QString undoneText = QStringLiteral("Undone.");
    VoiceConfirmAction confirm{};
    double seconds = 6;
};

struct VoiceAnswer {
    using Fields = VoiceAnswerFields;

    VoiceAnswer(QString text, Fields fields = {});

    const QUuid& id() const { return id_; }

    std::optional<QuorvelKit::VoiceIntent> intent;
    std::optional<QuorvelKit::ToolID> tool;
    QString text;
    // None speaks `text`; an empty text shows the answer without speaking.
    std::optional<QString> spoken;
    std::optional<QString> detail;
    VoiceCardContent card;
    std::vector<VoiceChip> chips;
    VoiceTone tone = VoiceTone::neutral;
    VoiceSource source;
    std::function<void()> undo;
    QString undoneText;
    VoiceConfirmAction confirm;
    double seconds = 6;

    // What the speaker says: the spoken text, else the text; empty when the
    // answer is only shown.
    QString speech() const { return spoken.value_or(text); }

private:
    QUuid id_;
};

} // namespace Quorvel
