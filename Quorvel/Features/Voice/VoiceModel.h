#pragma once
// The assistant's second chance at a request the parser did not
// understand: the local language model either rewrites it as one short
// command in the parser's phrasing (parsed again) or answers it itself in a
// sentence or two. Every request is a fresh exchange; nothing carries over.
// The model is the one Ask uses (a chat server on this computer only).
#include "Quorvel/Features/Voice/VoiceSeams.h"
#include "Quorvel/Platform/LanguageModel.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace Quorvel {

class VoiceModel : public QObject, public VoiceModelAnswering {
public:
    // How long the model may take before the request counts as failed.
    static constexpr double kLimit = 6;

    explicit VoiceModel(LanguageModel& model, QObject* parent = nullptr);

    // True once a probe found the model ready; refresh() asks again.
    bool isAvailable() const override { return available_; }
    void refresh();
    QCoro::Task<VoiceModelResult> answer(QString text) override;

    // What the model is told and how its reply must look.
    static QString instructions();
    static QString responseFormat();
    // The outcome of one reply's text.
    static VoiceModelResult read(const QString& reply);

private:
    LanguageModel& model_;
    bool available_ = false;
    QString modelName_;
};

} // namespace Quorvel
