/*
 * Collects usage and plan limits for the AI agents on two serial queues and hands the results to
 * views through signals. watch() and unwatch() count viewers and run a shared 30-second timer;
 * each tick calls refresh(), which reads the limits and, if a detail viewer is present, scans
 * usage. Jobs work on copies and on state held by shared pointers, and their completions update
 * the store's members, so scanning_ and reading_ keep a second job of the same kind from starting.
 * pollLimits() is the lighter path for times without viewers and shares reading_ with the full
 * read.
 */
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"

#include "Quorvel/Foundation/AppSupport.h"
#include "Quorvel/Foundation/AtomicFile.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "QuorvelKit/AIUsage/AIUsageAnalyzer.h"
#include "QuorvelKit/AIUsage/AIUsageScanner.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/IO/FileRead.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <charconv>

#include <dirent.h>
#include <sys/stat.h>

namespace Quorvel {

Q_LOGGING_CATEGORY(lcAIUsage, "quorvel.aiusage")

using namespace QuorvelKit;
using History = std::map<AIProvider, AIUsageDays>;
using Status = AILimitSnapshot::Status;

namespace {

constexpr double kRefreshInterval = 30;
// Counted from the end of the last scan. With ticks 30 seconds apart, the tick 30 seconds after a
// scan is skipped and the one at 60 scans again.
constexpr double kScanThrottle = 45;
constexpr const char* kBridgeSource = "Status line \xC2\xB7 Quorvel bridge";
constexpr const char* kOtherBridgeSource = "Status line bridge";
constexpr const char* kClaudeWaiting =
    "Claude Code reports its limits after its next reply. Needs a Pro or Max plan.";
constexpr const char* kCodexWaiting = "Codex reports its limits after its next reply.";
constexpr const char* kCodexSource = "Session logs";
constexpr std::uint64_t kMaxHistoryBytes = 256ull << 20;

// lstat() does not follow links, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::optional<double> modifiedAt(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
}

// MARK: The history file

enum class HistoryRead { ok, missing, unreadable, undecodable };

// Reads the whole file or reports why not, and the caller acts on the reason: missing starts an
// empty history, unreadable blocks saving for the run, and undecodable has the file copied aside
// before the first save. One day that does not parse makes the whole file undecodable.
HistoryRead loadHistory(const std::string& path, History& out) {
    out.clear();
    const FileRead file = readFile(path, kMaxHistoryBytes);
    switch (file.status) {
    case FileRead::Status::ok:
        break;
    case FileRead::Status::missing:
        return HistoryRead::missing;
    case FileRead::Status::tooLarge:
        return HistoryRead::undecodable;
    case FileRead::Status::notRegular:
    case FileRead::Status::unreadable:
        return HistoryRead::unreadable;
    }
    const std::string& bytes = file.bytes;
    const auto json = JsonReader::parseObject(bytes);
    if (!json) return HistoryRead::undecodable;
    const auto* version = JsonReader::value(*json, "version");
    if (!version || !JsonReader::integerValue(*version, JsonReader::kNumbersOnly))
        return HistoryRead::undecodable;
    const auto* days = JsonReader::object(*json, "days");
    if (!days) return HistoryRead::undecodable;
    for (const auto& [key, providerDays] : days->items()) {
        if (!providerDays.is_object()) return HistoryRead::undecodable;
        AIUsageDays parsed;
        for (const auto& [dayKey, day] : providerDays.items()) {
            auto d = AIUsageDay::fromJson(day);
            if (!d) return HistoryRead::undecodable;
            parsed.emplace(dayKey, std::move(*d));
        }
        if (const auto provider = aiProvider(key)) out[*provider] = std::move(parsed);
    }
    return HistoryRead::ok;
}

std::string encodeHistory(const History& history) {
    nlohmann::ordered_json root;
    root["version"] = 1;
    root["days"] = nlohmann::ordered_json::object();
    for (const auto& [provider, days] : history) {
        if (days.empty()) continue;
        nlohmann::ordered_json byKey = nlohmann::ordered_json::object();
        for (const auto& [key, day] : days)
            byKey[key] = day.toJson();
        root["days"][std::string(rawValue(provider))] = std::move(byKey);
    }
    // The replace handler writes a substitute character for invalid UTF-8; the library's default
    // would throw.
    return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// MARK: Plan limits

AILimitSnapshot claudeSnapshot(const AIUsageStore::Places& places, AIUsageStore::Installation installation,
                               Date now) {
    using Installation = AIUsageStore::Installation;
    // The order of the checks decides the status. A report that can be read gives connected
    // whatever else is found; without one, a missing .claude folder means not installed, an
    // installed bridge means waiting for a report, and what remains needs connecting.
    const auto report = ClaudeBridge::readReports(ClaudeBridge::reportDirectories(places.support), now);
    const std::string source = installation == Installation::quorvel ? kBridgeSource : kOtherBridgeSource;
    if (report)
        return AILimitSnapshot(AIProvider::claude, Status::connected, report->windows(), std::nullopt,
                               report->receivedAt, source);
    if (!exists(places.home + "/.claude")) return AILimitSnapshot(AIProvider::claude, Status::notInstalled);
    if (installation == Installation::quorvel || installation == Installation::otherBridge)
        return AILimitSnapshot(AIProvider::claude, Status::waiting, {}, std::nullopt, std::nullopt, source,
                               kClaudeWaiting);
    return AILimitSnapshot(AIProvider::claude, Status::needsConnect);
}

std::optional<std::string> codexHome(const AIUsageStore::Places& places) {
    const std::string candidate = AIUsageScanner::codexFolder(places.home, places.codexHome);
    return exists(candidate) ? std::optional<std::string>(candidate) : std::nullopt;
}

// Decimal digits of a non-negative number, zero-padded to `width`.
void appendPadded(std::string& out, int value, int width) {
    char digits[16];
    const auto res = std::to_chars(digits, digits + sizeof digits, value < 0 ? 0 : value);
    // Pads by the digits already written: 5 at width 2 becomes 05, and 12 is left as it is. A
    // number longer than width is not cut.
    for (auto n = res.ptr - digits; n < width; ++n)
        out.push_back('0');
    out.append(digits, res.ptr);
}

std::vector<AIUsageStore::RolloutStamp> rolloutStamps(const std::string& home, Date now,
                                                      const Calendar& calendar) {
    // Collects the session files of today and the seven days before it, one folder a day: month 3
    // and day 5 lead to sessions/, the year, then 03/05. The calendar does the stepping, so the
    // walk crosses month and year ends.
    std::vector<AIUsageStore::RolloutStamp> out;
    for (int k = 0; k <= 7; ++k) {
        const DateComponents c = calendar.components(calendar.addingDays(now, -k));
        std::string folder = home;
        folder.append("/sessions/");
        appendPadded(folder, c.year, 4);
        folder.push_back('/');
        appendPadded(folder, c.month, 2);
        folder.push_back('/');
        appendPadded(folder, c.day, 2);
        DIR* dir = opendir(folder.c_str());
        if (!dir) continue;
        while (const dirent* e = readdir(dir)) {
            const std::string_view name = e->d_name;
            if (!name.starts_with("rollout-") || !name.ends_with(".jsonl")) continue;
            const std::string path = folder + "/" + std::string(name);
            struct stat st;
            if (stat(path.c_str(), &st) != 0) continue;
            out.push_back({path, static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9,
                           static_cast<std::uint64_t>(st.st_size)});
        }
        closedir(dir);
    }
    return out;
}

std::optional<std::string> tailOf(const std::string& path, std::size_t maxBytes) {
    FileRead file = readTail(path, maxBytes);
    if (!file.ok()) return std::nullopt;
    return std::move(file.bytes);
}

// Raises the first letter of each word and lowers the rest, for ASCII letters alone: "pro LITE"
// becomes "Pro Lite". Just a space starts a new word, so "pro-lite" becomes "Pro-lite".
std::string capitalised(const std::string& text) {
    std::string out = text;
    bool start = true;
    for (char& c : out) {
        if (c == ' ') {
            start = true;
            continue;
        }
        if (start && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!start && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        start = false;
    }
    return out;
}

AILimitSnapshot codexConnected(const CodexLimitReport& report) {
    std::optional<std::string> plan;
    if (report.plan) plan = capitalised(*report.plan);
    return AILimitSnapshot(AIProvider::codex, Status::connected, report.windows, plan, report.observedAt,
                           kCodexSource);
}

// Dated reports rank above undated ones; among equals the strictly later wins.
bool ranksAbove(const CodexLimitReport& a, const std::optional<CodexLimitReport>& kept) {
    if (!kept) return true;
    if (a.dated != kept->dated) return a.dated;
    // On a tie the report kept first stays, which in readCodexLimits() comes from the more
    // recently modified file.
    return a.observedAt > kept->observedAt;
}

// The full read's memory of the rollout files it read last time. A file
// whose stamp is unchanged holds the same tail, so its report is taken from
// here rather than read and parsed again on every 30-second refresh. A
// report timed by `now` (a line without a time) moves with every read and
// is never kept.
using CodexReports = std::vector<std::pair<AIUsageStore::RolloutStamp, std::optional<CodexLimitReport>>>;

AILimitSnapshot readCodexLimits(const AIUsageStore::Places& places, Date now, const Calendar& calendar,
                                CodexReports& memory) {
    const auto home = codexHome(places);
    if (!home) {
        memory.clear();
        return AILimitSnapshot(AIProvider::codex, Status::notInstalled);
    }
    auto stamps = rolloutStamps(*home, now, calendar);
    std::stable_sort(stamps.begin(), stamps.end(),
                     [](const auto& a, const auto& b) { return a.modified > b.modified; });
    CodexReports seen;
    std::optional<CodexLimitReport> kept;
    for (std::size_t i = 0; i < stamps.size() && i < 4; ++i) {
        const auto known = std::find_if(memory.begin(), memory.end(),
                                        [&](const auto& file) { return file.first == stamps[i]; });
        std::optional<CodexLimitReport> report;
        if (known != memory.end()) {
            report = known->second;
        } else {
            const auto bytes = tailOf(stamps[i].path, 512 * 1024);
            // A file that could not be read is not remembered, so the next read tries it again.
            if (!bytes) continue;
            report = CodexLimitReport::latest(*bytes, now);
        }
        // A file with no report is remembered too, which saves parsing it again. The copy into
        // seen has to come before the next line, which moves the report out.
        if (!report || report->dated) seen.emplace_back(stamps[i], report);
        if (report && ranksAbove(*report, kept)) kept = std::move(report);
    }
    // Replacing the memory instead of adding to it drops files that have left the newest four, so
    // it holds four entries at most.
    memory = std::move(seen);
    if (!kept)
        return AILimitSnapshot(AIProvider::codex, Status::waiting, {}, std::nullopt, std::nullopt,
                               kCodexSource, kCodexWaiting);
    return codexConnected(*kept);
}

// Gives two entries per directory, in order. A missing file is an empty entry rather than a
// skipped one, so its appearing or vanishing changes the list that pollLimits() compares.
std::vector<std::optional<double>> reportStamps(const std::vector<std::string>& directories) {
    std::vector<std::optional<double>> out;
    for (const auto& dir : directories) {
        out.push_back(modifiedAt(dir + "/limits.json"));
        out.push_back(modifiedAt(dir + "/sessions"));
    }
    return out;
}

} // namespace

// MARK: Scan state

struct AIUsageStore::ScanState {
    // Scanners and history live on from one scan to the next. They are used inside scan jobs,
    // which the serial queue runs one at a time, so they carry no lock.
    AIUsageScanner claude;
    AIUsageScanner codex;
    std::optional<History> history;
    bool saveBlocked = false;    // the file exists but could not be read: never write over it this run
    bool moveAsideFirst = false; // the file could not be decoded: keep its bytes aside before saving
    bool unsaved = false;        // the last save failed: try again with the next scan

    explicit ScanState(const Places& p)
        : claude(AIUsageScanner::Source::claude, p.home),
          codex(AIUsageScanner::Source::codex, p.home, p.codexHome) {}
};

struct AIUsageStore::CodexReads {
    CodexReports files;
};

struct AIUsageStore::LimitResult {
    Installation installation = Installation::none;
    std::map<AIProvider, Snapshot> snapshots;
};

AIUsageStore::Places AIUsageStore::Places::system() {
    Places p;
    p.home = QDir::homePath().toStdString();
    p.support = appSupportDirectory().toStdString();
    p.codexHome = AIUsageScanner::codexHomeFromEnvironment();
    p.calendar = [] { return currentCalendar(); };
    return p;
}

// scan_ is built from places_, so places_ has to be declared before it in the class: members are
// initialised in order of declaration, not in the order written here.
AIUsageStore::AIUsageStore(Places places, QObject* parent)
    : QObject(parent), places_(std::move(places)), scan_(std::make_shared<ScanState>(places_)),
      scanQueue_(std::make_unique<SerialQueue>("app.quorvel.aiusage.scan")),
      codexReads_(std::make_shared<CodexReads>()),
      limitQueue_(std::make_unique<SerialQueue>("app.quorvel.aiusage.limits")) {
    // Jobs call places.calendar() without a check, so an empty function gets a default here.
    if (!places_.calendar) places_.calendar = [] { return Calendar(); };
}

AIUsageStore::~AIUsageStore() {
    // Stopped first, so no tick can queue work on a queue that is being taken down.
    if (timer_) timer_->cancel();
    // The queues finish their jobs (whose results are then dropped) first.
    scanQueue_.reset();
    limitQueue_.reset();
}

void AIUsageStore::setConfirmingBridge(bool confirming) {
    if (confirmingBridge_ == confirming) return;
    confirmingBridge_ = confirming;
    Q_EMIT confirmingBridgeChanged();
}

AIUsageSummary AIUsageStore::summary(AIProvider provider) const {
    const auto it = usage_.find(provider);
    return it == usage_.end() ? AIUsageSummary::empty() : it->second;
}

AILimitSnapshot AIUsageStore::snapshot(AIProvider provider) const {
    const auto it = snapshots_.find(provider);
    return it == snapshots_.end() ? AILimitSnapshot(provider, Status::waiting) : it->second;
}

// Each call needs one unwatch() with the same flag, or the counts drift. The first viewer starts
// the timer and later ones share it; a new viewer also gets an immediate refresh, subject to the
// scan throttle and to jobs already running.
void AIUsageStore::watch(bool detail) {
    ++visible_;
    if (detail) ++detailVisible_;
    refresh();
    if (!timer_) {
        QPointer<AIUsageStore> self(this);
        timer_ = Clock::shared().every(kRefreshInterval, [self] {
            if (self) self->refresh();
        });
    }
}

// The counts stop at 0, so a surplus call does not make a later watch() fall short. The timer ends
// with the last viewer.
void AIUsageStore::unwatch(bool detail) {
    visible_ = std::max(0, visible_ - 1);
    if (detail) detailVisible_ = std::max(0, detailVisible_ - 1);
    if (visible_ == 0 && timer_) {
        timer_->cancel();
        timer_.reset();
    }
}

void AIUsageStore::refresh() {
    if (detailVisible_ >= 1) scanUsage(false);
    // reading_ is set here and not in readLimits(), whose completion clears it, so another caller
    // of readLimits() must set it too.
    if (!reading_) {
        reading_ = true;
        readLimits();
    }
}

void AIUsageStore::scanUsage(bool force) {
    // force passes over the throttle but not over a scan in progress: that request is dropped, not
    // queued.
    if (scanning_) return;
    const double uptime = Clock::shared().uptime();
    if (!force && lastScan_ && uptime - *lastScan_ < kScanThrottle) return;
    scanning_ = true;
    const Date now = Clock::shared().now();
    // The job gets its own copies and a shared pointer, so it touches no member of the store from
    // the queue's thread.
    auto state = scan_;
    const Places places = places_;
    const std::string path = historyPath();
    scanQueue_->async(
        [state, places, path, now]() {
            const Calendar calendar = places.calendar();
            // The file is read once, by the first scan; later scans start
            // from the history kept in memory.
            History loaded;
            if (!state->history) {
                AtomicFile::removeStaleTemporaries(QString::fromStdString(path));
                switch (loadHistory(path, loaded)) {
                case HistoryRead::ok:
                case HistoryRead::missing:
                    break;
                case HistoryRead::unreadable:
                    state->saveBlocked = true;
                    qCWarning(lcAIUsage) << "the usage history cannot be read and will not be written over";
                    break;
                case HistoryRead::undecodable:
                    state->moveAsideFirst = true;
                    break;
                }
            }
            // Refers into state->history after the first scan, so that must stay untouched until
            // the comparison and the save below are done.
            const History& old = state->history ? *state->history : loaded;
            History working;
            for (const AIProvider provider : kAllAIProviders) {
                AIUsageScanner& scanner = provider == AIProvider::claude ? state->claude : state->codex;
                scanner.update(now);
                const auto saved = old.find(provider);
                working[provider] = AIUsageAnalyzer::merge(saved == old.end() ? AIUsageDays{} : saved->second,
                                                           scanner.days(calendar));
            }
            if ((working != old || state->unsaved) && !state->saveBlocked) {
                bool clear = true;
                if (state->moveAsideFirst) {
                    // Never write over history that could not be decoded:
                    // the user's bytes are kept aside first, and stay at the
                    // path until the new history replaces them in one rename.
                    clear = !exists(path) ||
                            !AtomicFile::copyAside(QString::fromStdString(path), QStringLiteral("unreadable"))
                                 .isEmpty();
                    if (clear) state->moveAsideFirst = false;
                }
                // Set before the attempt and cleared by a successful write alone, so a failed copy
                // and a failed write are both tried again at the next scan, even if the days have
                // not changed.
                state->unsaved = true;
                if (clear) {
                    const std::string bytes = encodeHistory(working);
                    QString error;
                    if (AtomicFile::write(QString::fromStdString(path),
                                          QByteArray(bytes.data(), qsizetype(bytes.size())), 0600, &error))
                        state->unsaved = false;
                    else
                        qCWarning(lcAIUsage) << "could not save the usage history:" << error;
                }
            }
            std::map<AIProvider, AIUsageSummary> summaries;
            for (const auto& [provider, days] : working)
                summaries[provider] = AIUsageAnalyzer::summary(days, now, calendar);
            // Moved last: old may refer to state->history, and the summaries above are built from
            // working.
            state->history = std::move(working);
            return summaries;
        },
        this,
        [this](std::map<AIProvider, AIUsageSummary> summaries) {
            scanning_ = false;
            lastScan_ = Clock::shared().uptime();
            // The change signal goes out just for new figures, while the loaded signal is sent
            // once, after the first scan, even if it found nothing.
            if (summaries != usage_) {
                usage_ = std::move(summaries);
                Q_EMIT usageChanged();
            }
            if (!usageLoaded_) {
                usageLoaded_ = true;
                Q_EMIT usageLoadedChanged();
            }
        });
}

void AIUsageStore::readLimits() {
    const Places places = places_;
    const Date now = Clock::shared().now();
    auto codexReads = codexReads_;
    limitQueue_->async(
        [places, now, codexReads]() {
            LimitResult r;
            r.installation = ClaudeBridge::installation(ClaudeBridge::settingsPath(places.home));
            r.snapshots[AIProvider::claude] = claudeSnapshot(places, r.installation, now);
            r.snapshots[AIProvider::codex] =
                readCodexLimits(places, now, places.calendar(), codexReads->files);
            return r;
        },
        this,
        [this](LimitResult r) {
            reading_ = false;
            if (installation_ != r.installation) {
                installation_ = r.installation;
                Q_EMIT installationChanged();
            }
            snapshots_ = std::move(r.snapshots);
            Q_EMIT snapshotsChanged();
            if (!loaded_) {
                loaded_ = true;
                Q_EMIT loadedChanged();
            }
        });
}

void AIUsageStore::publishSnapshots(std::map<AIProvider, Snapshot> snapshots) {
    if (snapshots == snapshots_) return;
    snapshots_ = std::move(snapshots);
    Q_EMIT snapshotsChanged();
}

void AIUsageStore::pollLimits(Date now) {
    // With viewers the timer already does full reads, so this path stands back. Before the first
    // full read it asks for one, since installation_ and the snapshots it builds on are not known
    // yet.
    if (visible_ > 0 || reading_) return;
    if (!loaded_) {
        refresh();
        return;
    }
    reading_ = true;
    const Places places = places_;
    const Installation installation = installation_;
    const auto oldStamps = claudeStamps_;
    const auto oldCodex = codexStamp_;
    // Codex files are looked at 60 seconds apart at the closest: after a check at 100, a call at
    // 130 skips them and one at 160 looks again.
    const bool codexDue = !codexCheckedAt_ || now.unixSeconds - *codexCheckedAt_ >= 60;
    struct Poll {
        std::vector<std::optional<double>> stamps;
        // Empty means no news, and the completion then leaves the matching snapshot as it is.
        std::optional<Snapshot> claude, codex;
        std::optional<RolloutStamp> codexStamp;
    };
    limitQueue_->async(
        [places, installation, oldStamps, oldCodex, codexDue, now]() {
            Poll poll;
            // Stamps are taken before the reports are read. A report written in between then shows
            // as a change at the next poll instead of being missed.
            poll.stamps = reportStamps(ClaudeBridge::reportDirectories(places.support));
            if (!oldStamps || *oldStamps != poll.stamps)
                poll.claude = claudeSnapshot(places, installation, now);
            if (codexDue) {
                if (const auto home = codexHome(places)) {
                    const auto stamps = rolloutStamps(*home, now, places.calendar());
                    std::optional<RolloutStamp> newest;
                    for (const auto& s : stamps)
                        if (!newest || s.modified > newest->modified) newest = s;
                    // An unchanged newest file is not read. Its stamp is recorded before the read,
                    // so a file without a report is not read again until it changes.
                    if (newest && newest != oldCodex) {
                        poll.codexStamp = newest;
                        if (const auto bytes = tailOf(newest->path, 256 * 1024)) {
                            if (const auto report = CodexLimitReport::latest(*bytes, now))
                                poll.codex = codexConnected(*report);
                        }
                    }
                }
            }
            return poll;
        },
        this,
        [this, codexDue, now](Poll poll) {
            reading_ = false;
            claudeStamps_ = poll.stamps;
            if (codexDue) {
                codexCheckedAt_ = now.unixSeconds;
                if (poll.codexStamp) codexStamp_ = poll.codexStamp;
            }
            auto next = snapshots_;
            if (poll.claude) next[AIProvider::claude] = *poll.claude;
            if (poll.codex) next[AIProvider::codex] = *poll.codex;
            publishSnapshots(std::move(next));
        });
}

// install() runs on the calling thread, not on a queue. Success leaves error empty, which also
// clears an earlier message, and the refresh then picks up the new installation unless a read is
// already running.
void AIUsageStore::connectClaude() {
    setConfirmingBridge(false);
    const auto failure = ClaudeBridge::install(ClaudeBridge::settingsPath(places_.home), bridgeDirectory());
    std::optional<QString> error;
    if (failure) error = QString::fromStdString(failure->description);
    if (error != bridgeError_) {
        bridgeError_ = error;
        Q_EMIT bridgeErrorChanged();
    }
    refresh();
}

void AIUsageStore::waitForBackgroundWork() {
    // The flags are cleared by completions, which need the event loop, so waiting for the queues
    // alone would not end the loop. Handlers may start more work, hence the rounds; after 100 it
    // returns even if something is still running.
    for (int round = 0; round < 100 && (scanning_ || reading_); ++round) {
        scanQueue_->waitUntilIdle();
        limitQueue_->waitUntilIdle();
        QCoreApplication::processEvents();
    }
}

} // namespace Quorvel
