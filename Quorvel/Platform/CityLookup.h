#pragma once
// Turning a typed city name into coordinates without asking where the
// computer is: an offline database of the world's cities.
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace Quorvel {

struct CityMatch {
    QString name;     // the city's own name
    QString locality; // the same as name where the database knows a city
    std::optional<double> lat, lon;
    QString country;     // the country's name, since names repeat ("London", Canada)
    QString region;      // its state, province or region ("Ontario"); empty where the database has none
    QString countryCode; // ISO 3166 ("CA")
    // The name is the one typed (not only its beginning).
    bool exact = true;
};

class CityLookup {
public:
    virtual ~CityLookup() = default;
    // Best matches first: exact names before names that start with the
    // text, larger places before smaller ones (capitals, then the largest
    // city of a region; see QuorvelKit/Weather/CityRank.h for what "larger"
    // can mean without population figures). Case and accents do not count
    // ("sao paulo" finds São Paulo). A region or country after the name
    // narrows the search ("Victoria, Canada", "London, Ontario", "Portland
    // ME"; see QuorvelKit/Weather/CityQuery.h).
    virtual std::vector<CityMatch> find(const QString& text, int limit = 5) = 0;

    // The location database of libgweather; empty results without it.
    static std::unique_ptr<CityLookup> offlineDatabase();
};

} // namespace Quorvel
