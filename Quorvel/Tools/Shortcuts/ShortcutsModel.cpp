/*
 * Keeps the list of shortcuts, which of them are running, how the last runs ended and which are
 * pinned. Listing and running go through the executor, and their results come back as queued calls
 * in the store's own thread, where the lists and maps are changed; the mutex therefore guards
 * nothing but the mailbox. After a change, changed() tells observers to read the state again.
 */
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"

#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"

#include <QDesktopServices>
#include <QMetaObject>
#include <QUrl>

#include <algorithm>
#include <mutex>
#include <thread>

namespace Quorvel {

// Results come back from worker threads; the mailbox lets a worker post to
// the store only while it exists (the store closes it when it goes).
struct ShortcutsModel::Mailbox {
    // Held from the check of target until the call is posted, so the store can't go away in
    // between.
    std::mutex mutex;
    ShortcutsModel* target = nullptr;
};

ShortcutsModel::Executor ShortcutsModel::threadExecutor() {
    // Nobody waits for the thread, so the work has to own what it uses. That is why the callers
    // pass a copy of the runner and a shared mailbox.
    return [](std::function<void()> work) { std::thread(std::move(work)).detach(); };
}

ShortcutsModel::ShortcutsModel(ShortcutRunner runner, UserDefaults& defaults, Clock& clock, LiveStatus& live,
                               Executor executor, QObject* parent)
    : QObject(parent), runner_(std::move(runner)), defaults_(defaults), clock_(clock), live_(live),
      executor_(std::move(executor)), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->target = this;
    opener_ = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    if (const auto stored = defaults_.stringListValue(QString::fromLatin1(kPinsKey)))
        for (const QString& pin : *stored)
            pins_.push_back(pin.toStdString());
}

// Waits for a worker that is just posting, then shuts out later ones. The timers are cancelled
// because their callbacks hold a plain pointer to the store.
ShortcutsModel::~ShortcutsModel() {
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->target = nullptr;
    for (const auto& clear : clears_)
        if (clear) clear->cancel();
}

// No value means that no outcome is being shown, which also holds during a run.
std::optional<bool> ShortcutsModel::outcome(const std::string& name) const {
    const auto it = finished_.find(name);
    if (it == finished_.end()) return std::nullopt;
    return it->second;
}

bool ShortcutsModel::isPinned(const std::string& name) const {
    return std::find(pins_.begin(), pins_.end(), name) != pins_.end();
}

void ShortcutsModel::refresh(std::function<void()> done) {
    // The loading phase is for an empty list; a reload with names at hand leaves them in view
    // until the result is in.
    if (names_.empty() && phase_ != Phase::loading) {
        phase_ = Phase::loading;
        Q_EMIT changed();
    }
    auto mailbox = mailbox_;
    const ShortcutRunner runner = runner_;
    executor_([this, mailbox, runner, done = std::move(done)]() mutable {
        // The slow part runs before the lock is taken, so the destructor never waits for a whole
        // listing.
        ShortcutListing listing = runner.list();
        std::lock_guard lock(mailbox->mutex);
        if (!mailbox->target) return;
        QMetaObject::invokeMethod(
            mailbox->target,
            [this, listing = std::move(listing), done = std::move(done)]() mutable {
                // A failed reload with names at hand changes nothing and is not reported; the
                // failure shows when there is no list to fall back on. done is called either way,
                // unless the store has gone.
                if (listing.ok) {
                    names_ = std::move(listing.names);
                    phase_ = Phase::loaded;
                    Q_EMIT changed();
                } else if (names_.empty()) {
                    phase_ = Phase::failed;
                    failure_ = QString::fromStdString(listing.error);
                    Q_EMIT changed();
                }
                if (done) done();
            },
            Qt::QueuedConnection);
    });
}

// Callers check first that the name isn't running. The old outcome is erased before the run
// begins, so a name is never both running and finished.
void ShortcutsModel::startRun(const std::string& name, std::function<void(const ShortcutExec&)> done) {
    finished_.erase(name);
    running_.insert(name);
    Q_EMIT changed();
    auto mailbox = mailbox_;
    const ShortcutRunner runner = runner_;
    executor_([this, mailbox, runner, name, done = std::move(done)]() mutable {
        ShortcutExec result = runner.run(name);
        std::lock_guard lock(mailbox->mutex);
        if (!mailbox->target) return;
        QMetaObject::invokeMethod(
            mailbox->target,
            [this, name, result = std::move(result), done = std::move(done)] {
                // Status 0 counts as success; anything else is shown as failed.
                const bool ok = result.status == 0;
                running_.erase(name);
                finished_[name] = ok;
                live_.showFlash(QString::fromStdString(ok ? "Ran " + name : name + " failed"));
                Q_EMIT changed();
                scheduleClear(name, ok);
                if (done) done(result);
            },
            Qt::QueuedConnection);
    });
}

void ShortcutsModel::scheduleClear(const std::string& name, bool outcome) {
    // Drops handles that have fired or been cancelled, so the list doesn't grow with each run.
    std::erase_if(clears_, [](const WorkHandle& h) { return !h || !h->isPending(); });
    clears_.push_back(clock_.after(kOutcomeSeconds, [this, name, outcome] {
        const auto it = finished_.find(name);
        // The timer may belong to an earlier run. It leaves things alone if the outcome is gone or
        // differs, or if the name is running again.
        if (it == finished_.end() || it->second != outcome || running_.count(name) != 0) return;
        finished_.erase(it);
        Q_EMIT changed();
    }));
}

void ShortcutsModel::run(const std::string& name) {
    if (running_.count(name) != 0) return;
    startRun(name, {});
}

void ShortcutsModel::runNamed(const std::string& name, std::function<void(const ShortcutExec&)> done) {
    if (running_.count(name) != 0) {
        ShortcutExec refused;
        // A refusal is reported at once, before this method returns, with -2 as its status; the
        // run under way is not disturbed.
        refused.status = -2;
        refused.error = name + " is already running.";
        if (done) done(refused);
        return;
    }
    startRun(name, std::move(done));
}

void ShortcutsModel::match(const std::string& spoken,
                           std::function<void(const QuorvelKit::VoiceSkillMath::ShortcutMatch&)> done) {
    // With names at hand done is called before this returns, otherwise after a listing. If that
    // fails, the match is made against an empty list, so the caller still gets an answer.
    if (!names_.empty()) {
        if (done) done(QuorvelKit::VoiceSkillMath::matchShortcut(spoken, names_));
        return;
    }
    refresh([this, spoken, done = std::move(done)] {
        if (done) done(QuorvelKit::VoiceSkillMath::matchShortcut(spoken, names_));
    });
}

void ShortcutsModel::togglePin(const std::string& name) {
    const auto it = std::find(pins_.begin(), pins_.end(), name);
    if (it != pins_.end())
        pins_.erase(it);
    else
        pins_.push_back(name);
    // A new pin goes to the end, so the stored list keeps the order of pinning. It is written
    // whole on each change.
    QStringList stored;
    for (const std::string& pin : pins_)
        stored.push_back(QString::fromStdString(pin));
    defaults_.set(QString::fromLatin1(kPinsKey), stored);
    Q_EMIT changed();
}

void ShortcutsModel::openFolder() {
    // The folder is seen to first, so that there is something to open.
    runner_.ensureFolder();
    if (opener_) opener_(QString::fromStdString(runner_.folder()));
}

} // namespace Quorvel
