#pragma once
// The media framework under Qt Multimedia, started off the interface thread.
//
// Qt's first multimedia object (a player, a camera, the device list) starts
// the media framework, and on a fresh cache, after its plug-ins were
// installed or changed, or on a machine busy with other work, the framework
// first indexes every plug-in it has: from half a second to several in which
// the interface would stand still. Code that is about to make its first
// multimedia object asks here first and makes it once told.
#include <QObject>

#include <functional>

namespace Quorvel::MediaFramework {

// Runs `ready` on the main thread, in `context`, once the framework has
// started: at once when it already has, never when `context` is gone by
// then. The first call starts it on a thread of its own. A framework that
// cannot be started at all counts as started: Qt then reports the failure
// itself, as it would have without this.
void whenStarted(QObject* context, std::function<void()> ready);

// Whether whenStarted would run its function at once.
bool started();

} // namespace Quorvel::MediaFramework
