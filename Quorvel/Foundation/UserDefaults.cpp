/*
 * Keeps typed settings in a map in memory and mirrors them to a JSON file. The constructor fills
 * the map through load(), which checks each entry against its declared type; getters then read
 * copies from memory, and the setters go through store(), which rewrites the whole file and then
 * signals the change. One mutex guards the map and the two write flags. When the original file
 * could be neither moved nor copied aside, persist_ goes false and stays so, and the store works
 * in memory only.
 */
#include "Quorvel/Foundation/UserDefaults.h"

#include "Quorvel/Foundation/AppSupport.h"
#include "Quorvel/Foundation/AtomicFile.h"
#include "QuorvelKit/IO/FileRead.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>

#include <cmath>

namespace Quorvel {

Q_LOGGING_CATEGORY(lcDefaults, "quorvel.defaults")

namespace {

// A settings file holds a few kilobytes; one far larger is damaged.
constexpr std::size_t kSizeCap = std::size_t{16} << 20;

// These names are part of the file format: an entry saved under a name that is later changed here
// would count as malformed on the next load.
const char* typeName(UserDefaults::Type type) {
    switch (type) {
    case UserDefaults::Type::boolean:
        return "bool";
    case UserDefaults::Type::integer:
        return "int";
    case UserDefaults::Type::real:
        return "double";
    case UserDefaults::Type::string:
        return "string";
    case UserDefaults::Type::array:
        return "array";
    case UserDefaults::Type::dictionary:
        return "dictionary";
    case UserDefaults::Type::date:
        return "date";
    }
    return "";
}

std::optional<UserDefaults::Type> typeFromName(const QString& name) {
    using T = UserDefaults::Type;
    // Searching through typeName() keeps both directions in step. A new type must also join this
    // list, or its entries could be written but not read back.
    for (T type : {T::boolean, T::integer, T::real, T::string, T::array, T::dictionary, T::date}) {
        if (name == QLatin1String(typeName(type))) return type;
    }
    return std::nullopt;
}

// A whole number that fits qint64 (exact also beyond 2^53 for integers read
// from the file): toInteger returns its fallback for anything else.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    // Two different fallbacks tell a real result from a failed one: 3 gives 3 both times, while
    // 1.5 gives 0 and then 1, so the results differ and nothing is returned. A single fallback of
    // 0 could not be told from a stored 0.
    qint64 a = value.toInteger(0);
    qint64 b = value.toInteger(1);
    if (a != b) return std::nullopt;
    return a;
}

// The value of a typed entry as read from the file, or nothing when the
// value does not fit its type.
std::optional<QJsonValue> checkedValue(UserDefaults::Type type, const QJsonValue& value) {
    using T = UserDefaults::Type;
    switch (type) {
    case T::boolean:
        if (value.isBool()) return value;
        break;
    case T::integer:
        // Rebuilt from the qint64, so the entry holds an integer however the number was spelled in
        // the file.
        if (auto whole = wholeNumber(value)) return QJsonValue(*whole);
        break;
    case T::real:
    case T::date:
        // A date is held as its number of seconds, so it passes the same test as a double.
        if (value.isDouble() && std::isfinite(value.toDouble())) return value;
        break;
    case T::string:
        if (value.isString()) return value;
        break;
    case T::array:
        if (value.isArray()) return value;
        break;
    case T::dictionary:
        if (value.isObject()) return value;
        break;
    }
    return std::nullopt;
}

} // namespace

UserDefaults::UserDefaults(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {
    load();
}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::standardPath() {
    return configHomeDirectory() + QStringLiteral("/Quorvel/defaults.json");
}

UserDefaults& UserDefaults::standard() {
    // Never deleted, so code that runs during static destruction can still use it. The static's
    // initialisation happens once even when several threads arrive together.
    static auto* shared = new UserDefaults(standardPath()); // lives as long as the process
    return *shared;
}

void UserDefaults::load() {
    AtomicFile::removeStaleTemporaries(path_);
    const QuorvelKit::FileRead file = QuorvelKit::readFile(QFile::encodeName(path_).toStdString(), kSizeCap);
    // No file is the normal first start: the map stays empty and persist_ stays true, so the first
    // change creates the file.
    if (file.missing()) return;

    auto setAside = [this](const char* why) {
        QString moved = AtomicFile::moveAside(path_, QStringLiteral("corrupt"));
        if (moved.isEmpty()) {
            // Writing now would replace the user's file: keep changes in memory only.
            persist_ = false;
            qCWarning(lcDefaults) << "settings file" << path_ << why
                                  << "and could not be moved aside; changes will not be saved";
        } else {
            qCWarning(lcDefaults) << "settings file" << path_ << why << "; moved to" << moved;
        }
    };

    if (file.status == QuorvelKit::FileRead::Status::tooLarge) {
        setAside("is too large to be a settings file");
        return;
    }
    if (!file.ok()) {
        setAside("cannot be read");
        return;
    }
    QJsonParseError error{};
    // fromRawData() does not copy, so `file` has to outlive the parsing. An empty file is a parse
    // error and is set aside like other damage.
    QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(file.bytes.data(), qsizetype(file.bytes.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        setAside("is not a JSON object");
        return;
    }

    QJsonObject root = document.object();
    int malformed = 0;
    for (auto it = root.begin(); it != root.end(); ++it) {
        // toObject() gives an empty object for anything that isn't one. Its type name is then
        // empty, matches no type, and the entry counts as malformed instead of stopping the load.
        QJsonObject item = it.value().toObject();
        auto type = typeFromName(item.value(QStringLiteral("type")).toString());
        std::optional<QJsonValue> value;
        if (type) value = checkedValue(*type, item.value(QStringLiteral("value")));
        if (!type || !value) {
            ++malformed;
            continue;
        }
        entries_.emplace(it.key(), Entry{*type, *value});
    }
    if (malformed > 0) {
        // Keep the good entries and the whole original, side by side. The
        // original stays at its path until the good entries replace it in
        // one rename: killed at any point, the path holds one of the two.
        const QString kept = AtomicFile::copyAside(path_, QStringLiteral("corrupt"));
        if (kept.isEmpty()) {
            // The good entries remain readable from memory, but saving them would overwrite the
            // only copy of the malformed ones.
            persist_ = false;
            qCWarning(lcDefaults)
                << "settings file" << path_
                << "has malformed entries and could not be copied aside; changes will not be saved";
            return;
        }
        qCWarning(lcDefaults) << "settings file" << path_ << "has malformed entries; copied to" << kept;
        // saveLocked() expects the mutex to be held by its caller. It does not lock by itself,
        // because std::mutex is not recursive and store() and remove() already hold it.
        std::lock_guard lock(mutex_);
        saveLocked();
    }
}

bool UserDefaults::saveLocked() {
    if (!persist_) return false;
    QJsonObject root;
    for (const auto& [key, entry] : entries_) {
        QJsonObject item;
        // JSON has one kind of number, so the type name is what keeps a double of 2 from coming
        // back as an int.
        item.insert(QStringLiteral("type"), QLatin1String(typeName(entry.type)));
        item.insert(QStringLiteral("value"), entry.value);
        root.insert(key, item);
    }
    QString error;
    // Each save writes the full map, so a later success also puts on disk the changes that an
    // earlier failed write left in memory.
    lastWriteOk_ =
        AtomicFile::write(path_, QJsonDocument(root).toJson(QJsonDocument::Indented), 0600, &error);
    if (!lastWriteOk_) qCWarning(lcDefaults) << "could not save settings to" << path_ << ":" << error;
    return lastWriteOk_;
}

bool UserDefaults::lastWriteSucceeded() const {
    std::lock_guard lock(mutex_);
    // saveLocked() returns early without touching lastWriteOk_ when persist_ is false, so both
    // flags are needed to report that changes aren't reaching the disk.
    return lastWriteOk_ && persist_;
}

std::optional<UserDefaults::Entry> UserDefaults::entry(const QString& key) const {
    // Takes the lock itself and returns a copy, so the getters built on it can use the result
    // unlocked. Calling it with the mutex already held would deadlock.
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

bool UserDefaults::contains(const QString& key) const {
    std::lock_guard lock(mutex_);
    return entries_.count(key) > 0;
}

std::optional<UserDefaults::Type> UserDefaults::type(const QString& key) const {
    if (auto e = entry(key)) return e->type;
    return std::nullopt;
}

QStringList UserDefaults::keys() const {
    std::lock_guard lock(mutex_);
    QStringList result;
    for (const auto& [key, entry] : entries_)
        result.append(key);
    return result;
}

QJsonValue UserDefaults::value(const QString& key) const {
    if (auto e = entry(key)) return e->value;
    return QJsonValue(QJsonValue::Undefined);
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const {
    auto e = entry(key);
    if (!e || e->type != Type::boolean) return std::nullopt;
    return e->value.toBool();
}

std::optional<qint64> UserDefaults::intValue(const QString& key) const {
    auto e = entry(key);
    if (!e || (e->type != Type::integer && e->type != Type::real)) return std::nullopt;
    // A double of 2.0 is returned as 2, while 2.5 gives nothing rather than a rounded value.
    return wholeNumber(e->value);
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const {
    auto e = entry(key);
    if (!e || (e->type != Type::integer && e->type != Type::real)) return std::nullopt;
    // An int beyond 2^53 may be rounded here; intValue() returns it exactly.
    return e->value.toDouble();
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const {
    auto e = entry(key);
    if (!e || e->type != Type::string) return std::nullopt;
    return e->value.toString();
}

std::optional<QJsonArray> UserDefaults::arrayValue(const QString& key) const {
    auto e = entry(key);
    if (!e || e->type != Type::array) return std::nullopt;
    return e->value.toArray();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString& key) const {
    auto array = arrayValue(key);
    if (!array) return std::nullopt;
    QStringList result;
    result.reserve(array->size());
    for (const QJsonValue& element : *array) {
        // One element that isn't text rejects the whole array, so a caller never gets a shortened
        // list. An empty array gives an empty list.
        if (!element.isString()) return std::nullopt;
        result.append(element.toString());
    }
    return result;
}

std::optional<QJsonObject> UserDefaults::dictionaryValue(const QString& key) const {
    auto e = entry(key);
    if (!e || e->type != Type::dictionary) return std::nullopt;
    return e->value.toObject();
}

std::optional<QuorvelKit::Date> UserDefaults::dateValue(const QString& key) const {
    auto e = entry(key);
    if (!e || e->type != Type::date) return std::nullopt;
    return QuorvelKit::Date::fromUnix(e->value.toDouble());
}

void UserDefaults::store(const QString& key, Entry entry) {
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        // Equality covers type and value: setting the same int again neither writes nor signals,
        // but replacing the int 1 with the double 1.0 does both.
        if (it != entries_.end() && it->second == entry) return;
        entries_.insert_or_assign(key, std::move(entry));
        saveLocked();
    }
    // Emitted after the lock is released, since a directly connected slot may read or set values
    // here and would otherwise deadlock. It is emitted even when the save failed, because the
    // value in memory did change.
    Q_EMIT changed(key);
}

void UserDefaults::set(const QString& key, bool value) {
    store(key, {Type::boolean, QJsonValue(value)});
}
void UserDefaults::set(const QString& key, int value) {
    store(key, {Type::integer, QJsonValue(qint64(value))});
}
void UserDefaults::set(const QString& key, qint64 value) {
    store(key, {Type::integer, QJsonValue(value)});
}

void UserDefaults::set(const QString& key, double value) {
    // The refusal comes before store(), so the key keeps its earlier value and no change is
    // signalled.
    if (!std::isfinite(value)) {
        qCWarning(lcDefaults) << "refused a non-finite number for" << key;
        return;
    }
    store(key, {Type::real, QJsonValue(value)});
}

void UserDefaults::set(const QString& key, const QString& value) {
    store(key, {Type::string, QJsonValue(value)});
}
void UserDefaults::set(const QString& key, const char* value) {
    set(key, QString::fromUtf8(value));
}
void UserDefaults::set(const QString& key, const QStringList& value) {
    set(key, QJsonArray::fromStringList(value));
}
void UserDefaults::set(const QString& key, const QJsonArray& value) {
    store(key, {Type::array, QJsonValue(value)});
}
void UserDefaults::set(const QString& key, const QJsonObject& value) {
    store(key, {Type::dictionary, QJsonValue(value)});
}

void UserDefaults::set(const QString& key, QuorvelKit::Date value) {
    if (!std::isfinite(value.unixSeconds)) {
        qCWarning(lcDefaults) << "refused a non-finite date for" << key;
        return;
    }
    store(key, {Type::date, QJsonValue(value.unixSeconds)});
}

void UserDefaults::remove(const QString& key) {
    {
        std::lock_guard lock(mutex_);
        // Removing an absent key costs no write and signals nothing.
        if (entries_.erase(key) == 0) return;
        saveLocked();
    }
    Q_EMIT changed(key);
}

} // namespace Quorvel
