/*
 * Records each request made to the model and hands out an answer that stays under the test's
 * control through last(). A check of the model is counted, then either queued or answered on a
 * later turn of the event loop. Once an answer has ended, further pushes and ends do nothing.
 */
#pragma once
// A language model the test drives by hand: probes answer with what the
// test set, answers stay open until the test pushes text or ends them.
#include "Quorvel/Platform/LanguageModel.h"

#include <QPointer>
#include <QTimer>
#include <vector>

class FakeAnswer : public Quorvel::ModelAnswer {
public:
    using ModelAnswer::ModelAnswer;
    void abort() override { end({Quorvel::ModelOutcome::Kind::cancelled, {}, {}}); }
    void push(const QString& whole) {
        if (!ended) Q_EMIT snapshot(whole);
    }
    void end(Quorvel::ModelOutcome outcome) {
        if (ended) return;
        // Set before the signal, so a slot that calls push(), end() or abort() finds the answer
        // closed and finished is emitted once.
        ended = true;
        Q_EMIT finished(outcome);
    }
    bool ended = false;
};

class FakeLanguageModel : public Quorvel::LanguageModel {
public:
    struct Request {
        QString model, instructions, text;
        // The answer belongs to the parent given to answer(), so this turns null when the parent
        // deletes it, and last() then returns null.
        QPointer<FakeAnswer> answer;
    };
    Quorvel::ModelProbe probeResult{QuorvelKit::AskAvailability::available, QStringLiteral("tiny")};
    int probes = 0;
    std::vector<Request> requests;

    // While set, checks wait until answerProbes() (a slow server).
    bool holdProbes = false;
    void probe(QObject* context, std::function<void(Quorvel::ModelProbe)> done) override {
        ++probes;
        if (holdProbes) {
            held_.push_back({context, std::move(done)});
            return;
        }
        // Fixed at the time of asking; held checks instead get the probeResult current at their
        // release.
        const auto result = probeResult;
        QTimer::singleShot(0, context, [done, result] { done(result); });
    }
    void answerProbes() {
        // Emptied before the callbacks run, so one that asks again does not alter the list being
        // walked.
        auto held = std::move(held_);
        held_.clear();
        for (auto& [context, done] : held)
            if (context) done(probeResult);
    }
    Quorvel::ModelAnswer* answer(const QString& model, const QString& instructions, const QString& text,
                                 QObject* parent) override {
        auto* a = new FakeAnswer(parent);
        requests.push_back({model, instructions, text, a});
        return a;
    }
    FakeAnswer* last() const { return requests.empty() ? nullptr : requests.back().answer.data(); }

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void(Quorvel::ModelProbe)>>> held_;
};
