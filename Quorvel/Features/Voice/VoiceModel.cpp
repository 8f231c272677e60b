/*
 * Puts a spoken request to the language model and turns its JSON reply into an intent, a text or a
 * failure. refresh() probes the model and stores the availability and model name that answer()
 * needs, so answer() fails until a probe has found the model available. answer() sends the request
 * with the fixed instructions and reply schema, keeps the newest snapshot while it waits, and
 * hands that text to read(). read() uses no member state, but parses commands against the shared
 * clock and the current calendar.
 */
#include "Quorvel/Features/Voice/VoiceModel.h"

#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserCalendar.h"

#include "QuorvelKit/Voice/VoiceParser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <memory>

namespace Quorvel {

namespace {

// The commands the parser reads best, as examples of the phrasing a
// rewrite must use.
const char* const kExamples[] = {
    "How much did I make today",
    "How much did I make this week",
    "Compare revenue this month with last month",
    "How's my Claude limit",
    "When does Codex reset",
    "How many tokens did I use today",
    "Is Claude done",
    "How's my battery",
    "What's using my CPU",
    "How much disk space do I have",
    "What's next",
    "What's on tomorrow",
    "What's on my list",
    "What's on my to do list",
    "Remind me to <task> tomorrow at 9",
    "Add <item> to my to-dos",
    "Note: <text>",
    "Start a 25 minute focus",
    "Set a timer for 10 minutes",
    "Stop the timer",
    "How much time is left",
    "Pause",
    "Play",
    "Next song",
    "What's playing",
    "Will it rain today",
    "Weather tomorrow",
    "How's Apple stock",
    "Convert 5 miles to kilometers",
    "What did I copy last",
    "Run my <name> shortcut",
    "Open <tool>",
    "Brief me",
};

bool isSpace(QChar c) {
    return c.isSpace();
}

} // namespace

VoiceModel::VoiceModel(LanguageModel& model, QObject* parent) : QObject(parent), model_(model) {}

void VoiceModel::refresh() {
    QPointer<VoiceModel> self = this;
    // The probe reports later, so the callback looks at self before it writes to a model that may
    // be gone by then.
    model_.probe(this, [self](ModelProbe probe) {
        if (!self) return;
        self->available_ = probe.availability == QuorvelKit::AskAvailability::available;
        self->modelName_ = probe.model;
    });
}

// The route words "command" and "answer" here must stay the same as those in responseFormat() and
// in the tests of read(); a change in one place needs the other two.
QString VoiceModel::instructions() {
    QString text;
    text.reserve(500);
    text += QStringLiteral(
        "You are Halvo, a voice assistant that lives in the notch of a computer. The user spoke a "
        "short request in English.\n"
        "If it asks for one of the assistant's own skills, set route to \"command\" and rewrite it "
        "as ONE short command in the style of these examples (fill in the <...> parts from the "
        "request): ");
    QStringList examples;
    for (const char* e : kExamples)
        examples << QString::fromUtf8(e);
    text += examples.join(QStringLiteral("; "));
    text += QStringLiteral(
        ".\nOtherwise set route to \"answer\" and answer it yourself in one or two short, friendly "
        "sentences that sound good when read aloud. Never invent the user's revenue, limits, "
        "calendar or other personal data.");
    return text;
}

// Just the route is required, and strict is false, so a reply may name a route and leave out the
// field that belongs to it. read() therefore checks each field for itself.
QString VoiceModel::responseFormat() {
    // A JSON schema the server constrains the reply to: a route, and the
    // command or the answer it chose.
    static const QString format =
        QStringLiteral(R"({"type":"json_schema","json_schema":{"name":"Reply","strict":false,"schema":{
"type":"object","description":"How Halvo handles the request",
"properties":{
"route":{"type":"string","enum":["command","answer"],"description":"command for the assistant's own skills, answer for anything else"},
"command":{"type":"string","description":"The rewritten command when route is command"},
"answer":{"type":"string","description":"The spoken answer when route is answer"}},
"required":["route"]}}})");
    return format;
}

// The command is tried first, and the answer field is the fallback.
// {"route":"command","command":"Pause"} goes through the parser, while
// {"route":"command","answer":"Hi"} has no command string and gives the text "Hi".
VoiceModelResult VoiceModel::read(const QString& reply) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return VoiceModelResult::failed();
    const QJsonObject root = doc.object();
    const QJsonValue route = root.value(QStringLiteral("route"));
    if (!route.isString()) return VoiceModelResult::failed();
    const QJsonValue command = root.value(QStringLiteral("command"));
    if (route.toString() == QStringLiteral("command") && command.isString()) {
        // A fresh context: the rewrite must not resolve a follow-up or a
        // bare ticker through what the user said before.
        QuorvelKit::VoiceParseContext context{Clock::shared().now(), currentCalendar(), {}, std::nullopt};
        const auto intent = QuorvelKit::VoiceParser::parse(command.toString().toStdString(), context);
        // A rewrite the parser can't place ends here as a failure, even when the reply also holds
        // an answer.
        if (intent.type == QuorvelKit::VoiceIntent::Case::unknown) return VoiceModelResult::failed();
        return VoiceModelResult::intent(intent);
    }
    const QJsonValue answer = root.value(QStringLiteral("answer"));
    if (!answer.isString() || answer.toString().isEmpty()) return VoiceModelResult::failed();
    QString text = answer.toString();
    qsizetype start = 0, end = text.size();
    // Both loops stop where start and end meet, so a text of spaces alone can't run past its ends.
    // For two spaces, "Hi" and a space, start is 2 and end is 4, which leaves "Hi".
    while (start < end && isSpace(text[start]))
        ++start;
    while (end > start && isSpace(text[end - 1]))
        --end;
    return VoiceModelResult::text(text.mid(start, end - start));
}

// The text is taken by value so that it lives in the coroutine across the wait.
QCoro::Task<VoiceModelResult> VoiceModel::answer(QString text) {
    if (!available_) co_return VoiceModelResult::failed();
    QPointer<VoiceModel> self = this;
    // The reply belongs to this model and goes once it has finished, also
    // after an abort; a reply that comes after the limit is dropped.
    QPointer<ModelAnswer> reply =
        model_.answerFormatted(modelName_, instructions(), text, responseFormat(), this);
    QObject::connect(reply, &ModelAnswer::finished, reply, [r = reply.data()] { r->deleteLater(); });
    struct State {
        QString latest;
        std::optional<ModelOutcome> outcome;
    };
    // Shared between the slots and this coroutine: a reply that finishes after the coroutine has
    // returned still writes to live memory.
    auto state = std::make_shared<State>();
    // Each snapshot replaces the one before, so it must carry the whole text so far and not just
    // the new part.
    QObject::connect(reply, &ModelAnswer::snapshot, reply, [state](const QString& s) { state->latest = s; });
    QObject::connect(reply, &ModelAnswer::finished, reply,
                     [state](const ModelOutcome& o) { state->outcome = o; });
    // A named local, not a temporary of the co_await: the compiler destroys
    // such temporaries twice, which here freed the shared state early.
    const auto finished = [state] { return state->outcome.has_value(); };
    const bool ended = co_await VoiceWait::until(reply.data(), &ModelAnswer::finished, finished, kLimit,
                                                 [](bool done) { return done; });
    if (!ended && reply) reply->abort();
    // The model may have been destroyed during the wait, so self is tested along with the outcome.
    // The text comes from state and not from reply, which may already be deleted.
    if (!self || !ended || !state->outcome || state->outcome->kind != ModelOutcome::Kind::answered)
        co_return VoiceModelResult::failed();
    co_return read(state->latest);
}

} // namespace Quorvel
