// The calendar service over the desktop service's lists, with the registry
// and the list clients faked at the edge: a read covers every list or fails,
// a client whose backend ended or whose call failed is made again, and the
// registry's restart is followed.
#include "Quorvel/Platform/CalendarListService.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace Quorvel;
using QuorvelKit::Date;
using Kind = CalendarListDirectory::Kind;
using Edit = CalendarListClient::Edit;

namespace {

// What one connection to a list answers. A client whose backend ended
// answers reads with nothing and no error, as the desktop service's
// expanding read does: only `alive` tells.
struct ListState {
    bool alive = true;
    bool failReads = false;
    bool failWrites = false;
    std::vector<QuorvelKit::RawEvent> events;
    std::vector<QuorvelKit::RawReminder> tasks;
};

class FakeList final : public CalendarListClient {
public:
    explicit FakeList(std::shared_ptr<ListState> state) : state_(std::move(state)) {}
    bool alive() const override { return state_->alive; }
    bool occurrences(Date, Date, std::vector<QuorvelKit::RawEvent>& out) override {
        if (!state_->alive) return true;
        if (state_->failReads) return false;
        out.insert(out.end(), state_->events.begin(), state_->events.end());
        return true;
    }
    bool openTasks(std::vector<QuorvelKit::RawReminder>& out) override {
        if (!state_->alive) return true;
        if (state_->failReads) return false;
        out.insert(out.end(), state_->tasks.begin(), state_->tasks.end());
        return true;
    }
    std::optional<std::string> addTask(const std::string& title, std::optional<Date>, bool) override {
        if (!state_->alive || state_->failWrites) return std::nullopt;
        state_->tasks.push_back({"new-" + title, title, std::nullopt, "", std::nullopt});
        return "new-" + title;
    }
    Edit completeTask(const std::string& id) override { return edit(id); }
    Edit removeTask(const std::string& id) override { return edit(id); }

private:
    Edit edit(const std::string& id) {
        if (!state_->alive) return Edit::absent;
        const bool here = std::any_of(state_->tasks.begin(), state_->tasks.end(),
                                      [&](const auto& t) { return t.uid == id; });
        if (!here) return Edit::absent;
        if (state_->failWrites) return Edit::failed;
        std::erase_if(state_->tasks, [&](const auto& t) { return t.uid == id; });
        return Edit::done;
    }
    std::shared_ptr<ListState> state_;
};

class FakeDirectory final : public CalendarListDirectory {
public:
    bool answers = true;
    Listing listing;
    // Every connection to a list shares the list's current state; a test
    // swaps in a new state to tell an old connection from a new one.
    std::map<std::string, std::shared_ptr<ListState>> states;
    std::map<std::string, int> connects;
    std::set<std::string> unreachable; // the service does not answer
    std::set<std::string> refused;     // the service cannot open this list
    int lists = 0, forgets = 0;
    std::function<void()> changed;
    std::function<void(bool)> ownerChanged;

    std::optional<Listing> list() override {
        ++lists;
        if (!answers) return std::nullopt;
        return listing;
    }
    void forget() override { ++forgets; }
    Connection connect(const Source& source, Kind) override {
        ++connects[source.uid];
        if (unreachable.contains(source.uid)) return {nullptr, false};
        if (refused.contains(source.uid)) return {nullptr, true};
        return {std::make_unique<FakeList>(states.at(source.uid)), true};
    }
    void watch(std::function<void()> onChange, std::function<void(bool)> onOwner) override {
        changed = std::move(onChange);
        ownerChanged = std::move(onOwner);
    }
};

QuorvelKit::RawEvent event(const char* uid) {
    QuorvelKit::RawEvent e;
    e.uid = uid;
    e.title = uid;
    e.start = Date::fromUnix(1'772'712'000);
    e.end = e.start.adding(1800);
    return e;
}

struct CalendarListServiceTest : ::testing::Test {
    FakeDirectory* directory = nullptr;
    std::unique_ptr<CalendarListService> service;

    void SetUp() override {
        auto owned = std::make_unique<FakeDirectory>();
        directory = owned.get();
        directory->listing.calendars = {{"work", "Work", QuorvelKit::Rgb{1, 2, 3}},
                                        {"home", "Home", std::nullopt}};
        directory->listing.taskLists = {{"todo", "To do", QuorvelKit::Rgb{4, 5, 6}},
                                        {"shop", "Shopping", std::nullopt}};
        directory->listing.defaultTaskList = "todo";
        for (const char* uid : {"work", "home", "todo", "shop"})
            directory->states[uid] = std::make_shared<ListState>();
        directory->states["work"]->events = {event("standup")};
        directory->states["home"]->events = {event("dentist")};
        directory->states["todo"]->tasks = {{"milk", "Buy milk", std::nullopt, "", std::nullopt}};
        directory->states["shop"]->tasks = {{"bread", "Bread", std::nullopt, "", std::nullopt}};
        service = std::make_unique<CalendarListService>(std::move(owned));
    }

    // What a read of events and one of tasks give: the uids read, or none
    // for a read that failed.
    std::optional<std::set<std::string>> readEvents() {
        std::vector<QuorvelKit::RawEvent> out;
        if (!service->events(Date::fromUnix(0), Date::fromUnix(2e9), out)) return std::nullopt;
        std::set<std::string> uids;
        for (const auto& e : out)
            uids.insert(e.uid);
        return uids;
    }
    std::optional<std::set<std::string>> readTasks() {
        std::vector<QuorvelKit::RawReminder> out;
        if (!service->openTasks(out)) return std::nullopt;
        std::set<std::string> uids;
        for (const auto& t : out)
            uids.insert(t.uid);
        return uids;
    }
    std::optional<std::set<std::string>> read(Kind kind) {
        return kind == Kind::calendar ? readEvents() : readTasks();
    }
    // A new state for the list: only a connection made from now on sees it.
    std::shared_ptr<ListState> renew(const std::string& uid) {
        auto next = std::make_shared<ListState>(*directory->states[uid]);
        next->alive = true;
        next->failReads = next->failWrites = false;
        directory->states[uid] = next;
        return next;
    }
};

using Uids = std::set<std::string>;

} // namespace

TEST_F(CalendarListServiceTest, EveryListIsReadWithItsNameAndColour) {
    std::vector<QuorvelKit::RawEvent> events;
    ASSERT_TRUE(service->events(Date::fromUnix(0), Date::fromUnix(2e9), events));
    ASSERT_EQ(events.size(), 2u);
    for (const auto& e : events)
        EXPECT_EQ(e.color, e.uid == "standup" ? std::optional(QuorvelKit::Rgb{1, 2, 3}) : std::nullopt)
            << e.uid;
    std::vector<QuorvelKit::RawReminder> tasks;
    ASSERT_TRUE(service->openTasks(tasks));
    ASSERT_EQ(tasks.size(), 2u);
    for (const auto& t : tasks)
        EXPECT_EQ(t.list, t.uid == "milk" ? "To do" : "Shopping") << t.uid;
    // The lists stay connected from one read to the next.
    ASSERT_TRUE(readEvents());
    EXPECT_EQ(directory->connects["work"], 1);
}

TEST_F(CalendarListServiceTest, AListWhoseReadFailsMakesTheWholeReadFail) {
    struct Case {
        Kind kind;
        const char* failing;
        Uids all;
    };
    for (const Case& c : {Case{Kind::calendar, "home", {"standup", "dentist"}},
                          Case{Kind::taskList, "shop", {"milk", "bread"}}}) {
        SCOPED_TRACE(c.failing);
        directory->states[c.failing]->failReads = true;
        // The other list's items alone would look like a quiet day.
        EXPECT_EQ(read(c.kind), std::nullopt);
        directory->states[c.failing]->failReads = false;
        EXPECT_EQ(read(c.kind), c.all);
    }
}

TEST_F(CalendarListServiceTest, AClientThatEndedOrFailedIsMadeAgainBeforeItIsUsed) {
    // An ended backend is never asked: the read goes to a new client at
    // once. A read that failed fails; the next read goes to a new client.
    struct Case {
        const char* what;
        Kind kind;
        const char* uid;
        bool ended;
        Uids all;
    };
    for (const Case& c :
         {Case{"calendar backend ended", Kind::calendar, "work", true, {"standup", "dentist"}},
          Case{"task backend ended", Kind::taskList, "todo", true, {"milk", "bread"}},
          Case{"calendar read failed", Kind::calendar, "home", false, {"standup", "dentist"}},
          Case{"task read failed", Kind::taskList, "shop", false, {"milk", "bread"}}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(read(c.kind), c.all);
        const int before = directory->connects[c.uid];
        ListState& old = *directory->states[c.uid];
        if (c.ended)
            old.alive = false;
        else
            old.failReads = true;
        renew(c.uid);
        if (!c.ended) {
            EXPECT_EQ(read(c.kind), std::nullopt);
        }
        EXPECT_EQ(read(c.kind), c.all);
        EXPECT_EQ(directory->connects[c.uid], before + 1);
        EXPECT_EQ(read(c.kind), c.all);
        EXPECT_EQ(directory->connects[c.uid], before + 1);
    }
}

TEST_F(CalendarListServiceTest, WritesGoToALiveClientAndAFailedOneIsMadeAgain) {
    ASSERT_TRUE(readTasks());
    directory->states["todo"]->alive = false;
    renew("todo");
    EXPECT_EQ(service->addTask("Eggs", std::nullopt, false), "new-Eggs");
    EXPECT_EQ(directory->connects["todo"], 2);

    directory->states["todo"]->failWrites = true;
    EXPECT_FALSE(service->completeTask("milk"));
    renew("todo");
    EXPECT_TRUE(service->completeTask("milk"));
    EXPECT_EQ(directory->connects["todo"], 3);
    EXPECT_FALSE(service->removeTask("no-such-task"));
    EXPECT_EQ(readTasks(), (Uids{"new-Eggs", "bread"}));
}

TEST_F(CalendarListServiceTest, AServiceThatDoesNotAnswerFailsTheReadButAListItCannotOpenIsLeftOut) {
    directory->unreachable.insert("home");
    EXPECT_EQ(readEvents(), std::nullopt);
    directory->unreachable.clear();
    EXPECT_EQ(readEvents(), (Uids{"standup", "dentist"}));

    directory->refused.insert("shop");
    directory->listing.taskLists.push_back({"shop", "Shopping", std::nullopt});
    EXPECT_EQ(readTasks(), (Uids{"milk"}));

    directory->answers = false;
    EXPECT_EQ(readEvents(), std::nullopt);
    EXPECT_EQ(readTasks(), std::nullopt);
}

TEST_F(CalendarListServiceTest, TheRegistrysNewOwnerHasTheSourcesListedAgainAndTellsOfAChange) {
    int notices = 0;
    service->watch([&] { ++notices; });
    ASSERT_TRUE(directory->ownerChanged);
    ASSERT_TRUE(readEvents());
    ASSERT_EQ(directory->forgets, 0);

    // The registry ends: nothing is read now (a read would start it again
    // at once), but the next read asks a new registry.
    directory->ownerChanged(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 0);
    directory->listing.calendars.pop_back();
    EXPECT_EQ(readEvents(), (Uids{"standup"}));
    EXPECT_EQ(directory->forgets, 1);

    // Back, whoever started it: the lists are read again by themselves.
    directory->listing.calendars.push_back({"home", "Home", std::nullopt});
    directory->ownerChanged(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(readEvents(), (Uids{"standup", "dentist"}));
    EXPECT_EQ(directory->forgets, 2);
    EXPECT_EQ(readEvents(), (Uids{"standup", "dentist"}));
    EXPECT_EQ(directory->forgets, 2);

    // A list's own change notice passes through.
    directory->changed();
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 2);
}
