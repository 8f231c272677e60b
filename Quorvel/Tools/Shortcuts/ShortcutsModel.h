#pragma once
// The one store of the user's shortcuts: the listing and its phase, the
// runs under way, each run's outcome for 1.8 s after it ends, and the pins
// (kept in user defaults under "shortcuts.pins"). The folder is read and
// the programs run off the main thread; every field changes on the main
// thread only. Runs of different shortcuts may overlap; a second run of a
// name already running is ignored (tool view) or refused (voice).
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/ShortcutRunner.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quorvel {

class LiveStatus;
class UserDefaults;

class ShortcutsModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPinsKey = "shortcuts.pins";
    static constexpr double kOutcomeSeconds = 1.8;

    enum class Phase { idle, loading, loaded, failed };

    // Where blocking work runs: by default each piece on a thread of its own,
    // so a shortcut that never ends holds only its own thread.
    using Executor = std::function<void(std::function<void()>)>;
    static Executor threadExecutor();

    ShortcutsModel(ShortcutRunner runner, UserDefaults& defaults, Clock& clock, LiveStatus& live,
                   Executor executor = threadExecutor(), QObject* parent = nullptr);
    ~ShortcutsModel() override;

    const std::vector<std::string>& names() const { return names_; }
    Phase phase() const { return phase_; }
    const QString& failure() const { return failure_; } // the text of `failed`
    const std::set<std::string>& running() const { return running_; }
    const std::map<std::string, bool>& finished() const { return finished_; }
    std::optional<bool> outcome(const std::string& name) const;
    const std::vector<std::string>& pins() const { return pins_; }
    bool isPinned(const std::string& name) const;
    const ShortcutRunner& runner() const { return runner_; }

    // Lists again; a list already shown stays until the new one arrives.
    // `done` runs on the main thread once the listing is applied.
    void refresh(std::function<void()> done = {});
    // For the tool view: ignored while the name runs; flashes the outcome.
    void run(const std::string& name);
    // For the assistant: status -2 when the name is already running.
    void runNamed(const std::string& name, std::function<void(const ShortcutExec&)> done);
    // Lists first only when there is no list yet.
    void match(const std::string& spoken,
               std::function<void(const QuorvelKit::VoiceSkillMath::ShortcutMatch&)> done);
    void togglePin(const std::string& name);
    // Creates the folder (0700) and shows it in the file manager.
    void openFolder();
    void setFolderOpener(std::function<void(const QString&)> opener) { opener_ = std::move(opener); }

Q_SIGNALS:
    void changed();

private:
    struct Mailbox;
    void startRun(const std::string& name, std::function<void(const ShortcutExec&)> done);
    void scheduleClear(const std::string& name, bool outcome);

    ShortcutRunner runner_;
    UserDefaults& defaults_;
    Clock& clock_;
    LiveStatus& live_;
    Executor executor_;
    std::shared_ptr<Mailbox> mailbox_;
    std::function<void(const QString&)> opener_;

    std::vector<std::string> names_;
    Phase phase_ = Phase::idle;
    QString failure_;
    std::set<std::string> running_;
    std::map<std::string, bool> finished_;
    std::vector<std::string> pins_;
    std::vector<WorkHandle> clears_;
};

} // namespace Quorvel
