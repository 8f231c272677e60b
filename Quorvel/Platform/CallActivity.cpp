/*
 * Asks a blocking probe on a worker queue whether another process is recording. refresh() lets one
 * question run at a time and drops requests made meanwhile. The reply stores the result and emits
 * changed() only if it differs.
 */
#include "Quorvel/Platform/CallActivity.h"

#include "Quorvel/Foundation/SerialQueue.h"

#include <QCoreApplication>

#include <unistd.h>

namespace Quorvel {

CallActivity::CallActivity(Probe probe, QObject* parent)
    : QObject(parent), probe_(std::move(probe)), queue_(std::make_unique<SerialQueue>("app.quorvel.calls")) {}

// Finishes a question under way before the object goes.
CallActivity::~CallActivity() {
    queue_.reset();
}

// A stream without a pid never equals ownPid, so it counts as another process's: uncorked with no
// pid gives true.
bool CallActivity::liveElsewhere(const std::vector<Recording>& streams, long long ownPid) {
    for (const auto& stream : streams)
        if (!stream.corked && stream.pid != ownPid) return true;
    return false;
}

void CallActivity::refresh() {
    if (asking_ || !probe_) return;
    asking_ = true;
    queue_->async([probe = probe_] { return probe(); }, this,
                  [this](std::optional<std::vector<Recording>> streams) {
                      asking_ = false;
                      const bool answered = streams.has_value();
                      const bool calling =
                          streams && liveElsewhere(*streams, static_cast<long long>(::getpid()));
                      // Both flags start false, so a first reply of no sound server emits nothing.
                      if (answered == answered_ && calling == inCall_) return;
                      answered_ = answered;
                      inCall_ = calling;
                      Q_EMIT changed();
                  });
}

void CallActivity::waitForAnswer() {
    queue_->waitUntilIdle();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace Quorvel
