#pragma once
// The application's user defaults: one typed JSON file,
// $XDG_CONFIG_HOME/Quorvel/defaults.json (~/.config/Quorvel/defaults.json
// when XDG_CONFIG_HOME is unset or not absolute).
//
// File format: one JSON object mapping each key to a typed entry
//     { "hoverDelay": { "type": "double", "value": 0.15 },
//       "theme":      { "type": "string", "value": "neon" },
//       "lastSeen":   { "type": "date",   "value": 1700000000.25 } }
// with the types bool, int, double, string, array, dictionary and date. A
// date is stored as seconds since 1970-01-01T00:00:00Z as a JSON number
// written with the shortest digits that read back to the same double, so it
// survives any number of round trips exactly. Arrays and dictionaries hold
// plain JSON.
//
// Reads never fail: a typed getter returns nothing both when the key is
// absent and when it holds another type; contains() and type() tell the two
// apart. Every change is written at once, atomically, mode 0600. A file that
// cannot be read or parsed is moved aside as "defaults.json.corrupt-<UTC
// time>" and the store starts empty; an entry that is malformed is skipped,
// and the file is first copied aside the same way so nothing is lost.
#include "QuorvelKit/Base/Calendar.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>

namespace Quorvel {

class UserDefaults : public QObject {
    Q_OBJECT
public:
    enum class Type { boolean, integer, real, string, array, dictionary, date };

    // A store over the file at `path` (tests); the file is read now.
    explicit UserDefaults(QString path, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The application's store over the standard file.
    static UserDefaults& standard();
    static QString standardPath();

    const QString& path() const { return path_; }

    bool contains(const QString& key) const;
    std::optional<Type> type(const QString& key) const;
    QStringList keys() const;
    // The stored JSON of the key (a date as its number of seconds); an
    // undefined value when absent.
    QJsonValue value(const QString& key) const;

    std::optional<bool> boolValue(const QString& key) const;
    // An int, or a double holding a whole number within range.
    std::optional<qint64> intValue(const QString& key) const;
    // Any number: an int or a double (never a bool or a text).
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QJsonArray> arrayValue(const QString& key) const;
    // An array whose elements are all texts.
    std::optional<QStringList> stringListValue(const QString& key) const;
    std::optional<QJsonObject> dictionaryValue(const QString& key) const;
    std::optional<QuorvelKit::Date> dateValue(const QString& key) const;

    void set(const QString& key, bool value);
    void set(const QString& key, int value);
    void set(const QString& key, qint64 value);
    void set(const QString& key, double value); // non-finite numbers are refused (JSON has none)
    void set(const QString& key, const QString& value);
    void set(const QString& key, const char* value); // UTF-8 text, never a bool
    void set(const QString& key, const QStringList& value);
    void set(const QString& key, const QJsonArray& value);
    void set(const QString& key, const QJsonObject& value);
    void set(const QString& key, QuorvelKit::Date value);
    // Anything else would convert silently (a pointer to bool, a float to double).
    template <class T> void set(const QString& key, T value) = delete;

    void remove(const QString& key);

    // False when the last write to disk failed (the values stay in memory).
    bool lastWriteSucceeded() const;

Q_SIGNALS:
    // After a key was set to a different value or removed.
    void changed(const QString& key);

private:
    struct Entry {
        Type type;
        QJsonValue value;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    void load();
    void store(const QString& key, Entry entry);
    std::optional<Entry> entry(const QString& key) const;
    bool saveLocked();

    QString path_;
    mutable std::mutex mutex_;
    std::map<QString, Entry> entries_;
    bool persist_ = true;
    bool lastWriteOk_ = true;
};

} // namespace Quorvel
