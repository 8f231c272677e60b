#pragma once
// The calendar service over the desktop service's own calendars and task
// lists: the source registry says which lists exist, each list is connected
// once and kept across reads, and a read covers every enabled list.
//
// The service's processes may end while the application runs (a crash, an
// upgrade, a logout elsewhere) and be started again by the bus. So a read
// succeeds only when every list answered; a client whose backend ended, or
// whose call failed, is dropped and made again at its next use (which also
// has the bus start the service again); and when the registry's bus name
// changes owner the sources are listed anew, and once it has an owner again
// the lists are read again by themselves.
//
// The registry and the list clients are the edge (`CalendarListDirectory`,
// `CalendarListClient`): the desktop backend gives them over Evolution Data
// Server, tests give fakes. Every call runs on the calendar worker queue;
// only the directory's notices arrive on the main thread.
#include "Quorvel/Platform/CalendarService.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

// One connected calendar or task list.
class CalendarListClient {
public:
    virtual ~CalendarListClient() = default;

    // False once the process behind the list has ended: the client answers
    // nothing again, and only a new connection reaches the list.
    virtual bool alive() const = 0;
    // The occurrences overlapping [from, to), repeats expanded; false when
    // the read failed (what it appended is then worthless).
    virtual bool occurrences(QuorvelKit::Date from, QuorvelKit::Date to,
                             std::vector<QuorvelKit::RawEvent>& out) = 0;
    // The open tasks; false when the read failed.
    virtual bool openTasks(std::vector<QuorvelKit::RawReminder>& out) = 0;
    // As CalendarService::addTask, in this list.
    virtual std::optional<std::string> addTask(const std::string& title, std::optional<QuorvelKit::Date> due,
                                               bool hasTime) = 0;
    // `absent`: the list holds no task with the identifier.
    enum class Edit { done, absent, failed };
    virtual Edit completeTask(const std::string& id) = 0;
    virtual Edit removeTask(const std::string& id) = 0;
};

// The service's source registry: which lists exist and how to reach them.
class CalendarListDirectory {
public:
    enum class Kind { calendar, taskList };
    struct Source {
        std::string uid;
        std::string name;
        std::optional<QuorvelKit::Rgb> colour;
    };
    struct Listing {
        std::vector<Source> calendars, taskLists;
        std::optional<std::string> defaultTaskList; // a task list's uid
    };
    // A client, or why there is none: `serviceAnswered` false when the
    // service itself did not answer (not running, not startable), true when
    // it answered but cannot open this one list.
    struct Connection {
        std::unique_ptr<CalendarListClient> client;
        bool serviceAnswered = true;
    };

    virtual ~CalendarListDirectory() = default;

    // The enabled lists; none when the registry does not answer.
    virtual std::optional<Listing> list() = 0;
    // Lets go of what the registry told so far: the next list() asks it anew.
    virtual void forget() = 0;
    virtual Connection connect(const Source& source, Kind kind) = 0;
    // Both run on the main thread: `changed` when the contents of a
    // connected list change, whoever changed them; `ownerChanged` when the
    // registry's bus name gets a new owner (`running`) or loses its owner.
    virtual void watch(std::function<void()> changed, std::function<void(bool running)> ownerChanged) = 0;
};

class CalendarListService final : public CalendarService {
public:
    explicit CalendarListService(std::unique_ptr<CalendarListDirectory> directory);
    ~CalendarListService() override;

    bool events(QuorvelKit::Date from, QuorvelKit::Date to, std::vector<QuorvelKit::RawEvent>& out) override;
    bool openTasks(std::vector<QuorvelKit::RawReminder>& out) override;
    std::optional<std::string> addTask(const std::string& title, std::optional<QuorvelKit::Date> due,
                                       bool hasTime) override;
    bool completeTask(const std::string& id) override;
    bool removeTask(const std::string& id) override;
    void watch(std::function<void()> changed) override;

private:
    struct Entry {
        std::unique_ptr<CalendarListClient> client;
        std::string name;
        std::optional<QuorvelKit::Rgb> colour;
    };
    using Lists = std::map<std::string, Entry>;

    // Connects every enabled list of the kind not yet connected (or whose
    // client is gone); false when the registry or the service did not
    // answer.
    bool connect(CalendarListDirectory::Kind kind);
    bool editTask(const std::string& id,
                  CalendarListClient::Edit (CalendarListClient::*edit)(const std::string&));
    void ownerChanged(bool running);
    void notify();

    std::unique_ptr<CalendarListDirectory> directory_;
    Lists calendars_;
    Lists taskLists_;
    std::optional<std::string> defaultTaskList_;
    // Set on the main thread when the registry changes owner; the next
    // call on the worker lists the sources anew.
    std::atomic<bool> relist_{false};
    std::mutex mutex_;
    std::function<void()> changed_;
};

} // namespace Quorvel
