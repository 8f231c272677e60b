#pragma once
// The language model that answers Ask (and, later, the voice assistant):
// a chat server on this computer that speaks the OpenAI-compatible API
// (llama.cpp's server, Ollama). Nothing may leave the computer, so the
// server's address must be loopback (a "localhost" is resolved and every
// address checked before connecting), redirects are never followed and no
// proxy is ever used. Tests install their own model or point the address
// at a local test server.
#include "QuorvelKit/Ask/AskAction.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace Quorvel {

struct ModelServerSettings {
    QString url;   // as the user typed it; empty: not set
    QString model; // empty: the first model the server lists
};

struct ModelProbe {
    QuorvelKit::AskAvailability availability = QuorvelKit::AskAvailability::notEnabled;
    QString model; // the model requests will name, when available
    // Not ready because the server answered with a list that lacks the
    // model the settings name: that model, and the ids the server listed
    // (as many and as long as AskReplies::models keeps, not yet made safe
    // to show).
    QString missingModel{};
    QStringList listed{};
};

// How a streamed answer ended.
struct ModelOutcome {
    enum class Kind { answered, cancelled, failed };
    Kind kind = Kind::answered;
    QuorvelKit::AskFailure failure = QuorvelKit::AskFailure::other;
    QString description; // bounded plain text, for `failed`
};

// One streamed answer. `snapshot` carries the whole answer so far each
// time it grows; `finished` comes exactly once, also after abort().
class ModelAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void abort() = 0;

Q_SIGNALS:
    void snapshot(const QString& wholeSoFar);
    void finished(const Quorvel::ModelOutcome& outcome);
};

class LanguageModel {
public:
    virtual ~LanguageModel() = default;
    // Finds out whether the model can answer. `done` runs once, later, on
    // the main thread, and not at all once `context` is gone.
    virtual void probe(QObject* context, std::function<void(ModelProbe)> done) = 0;
    // Starts streaming an answer to `text` under `instructions`; the
    // answer object belongs to `parent`.
    virtual ModelAnswer* answer(const QString& model, const QString& instructions, const QString& text,
                                QObject* parent) = 0;
    // As answer(), asking the reply to follow `responseFormat` (a JSON
    // object, such as a JSON schema format). A model that cannot be told
    // answers as answer() does.
    virtual ModelAnswer* answerFormatted(const QString& model, const QString& instructions,
                                         const QString& text, const QString& responseFormat,
                                         QObject* parent) {
        (void)responseFormat;
        return answer(model, instructions, text, parent);
    }
};

struct ModelServerLimits {
    int probeTimeoutMs = 3000;  // a silent server reads as not ready
    int idleTimeoutMs = 120000; // no byte for this long ends an answer (a model may load slowly)
};

// The local chat server. `settings` is read at every probe and request.
class LocalModelServer : public LanguageModel {
public:
    using Limits = ModelServerLimits;
    explicit LocalModelServer(std::function<ModelServerSettings()> settings, Limits limits = {});
    ~LocalModelServer() override;

    void probe(QObject* context, std::function<void(ModelProbe)> done) override;
    ModelAnswer* answer(const QString& model, const QString& instructions, const QString& text,
                        QObject* parent) override;
    ModelAnswer* answerFormatted(const QString& model, const QString& instructions, const QString& text,
                                 const QString& responseFormat, QObject* parent) override;

private:
    std::function<ModelServerSettings()> settings_;
    Limits limits_;
    // A manager of its own: the proxy is a property of the manager, and this
    // one must never use one.
    std::unique_ptr<QNetworkAccessManager> network_;
};

} // namespace Quorvel

Q_DECLARE_METATYPE(Quorvel::ModelOutcome)
