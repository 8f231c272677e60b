// City names compared the way people type them: the database's own
// spellings (left) against what is typed (right).
#include "QuorvelKit/Weather/CityName.h"

#include <gtest/gtest.h>

using QuorvelKit::CityName;

TEST(CityName, TypedNamesMeetTheDatabasesSpellings) {
    struct Case {
        const char* database;
        const char* typed;
        bool same;
    } cases[] = {
        // "St." in the database, written out or without the stop by hand.
        {"St. Louis", "St Louis", true},
        {"St. Louis", "Saint Louis", true},
        {"St. Louis", "ST. LOUIS", true},
        {"St. Louis", "st.louis", true},
        {"Saint-Louis", "Saint Louis", true}, // Senegal
        {"Saint-Louis", "St Louis", true},
        // "Saint" in the database, abbreviated by hand; the apostrophe joins.
        {"Saint John's", "St. John's", true},
        {"Saint John's", "St Johns", true},
        {"Saint John's", "St John\u2019s", true},
        {"Saint Petersburg", "St. Petersburg", true},
        {"Sault Ste. Marie", "Sault Sainte Marie", true},
        {"Sault Sainte Marie", "sault ste marie", true},
        {"Sankt Gallen", "St. Gallen", true},
        {"St. Moritz", "Sankt Moritz", true},
        // Case, accents and spaces, as before.
        {"S\u00E3o Paulo", "  SAO   PAULO ", true},
        {"M\u00FCnchen", "munchen", true},
        {"\u0130stanbul", "istanbul", true},
        {"Baie-Sainte-Catherine", "Baie Ste Catherine", true},
        // Words that only look alike stay apart.
        {"San Jose", "Saint Jose", false},
        {"Sainte-Anne-de-la-Pocati\u00E8re", "Saint Anne de la Pocatiere", false},
        {"Stockholm", "Saintockholm", false},
        {"Saint Johns", "Saint John", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.database) + " / " + c.typed);
        EXPECT_EQ(CityName::folded(c.database) == CityName::folded(c.typed), c.same)
            << CityName::folded(c.database) << " / " << CityName::folded(c.typed);
    }
}

TEST(CityName, FoldedFormsAreWordsSeparatedByOneSpace) {
    EXPECT_EQ(CityName::folded("St. John's"), "saint johns");
    EXPECT_EQ(CityName::folded("  Sault Ste.  Marie "), "sault sainte marie");
    EXPECT_EQ(CityName::folded("Frankfurt (Oder)"), "frankfurt oder");
    EXPECT_EQ(CityName::folded("...'"), "");
    EXPECT_EQ(CityName::folded(""), "");
    // Ill-formed bytes are a character of their own, not a crash.
    EXPECT_EQ(CityName::folded("Par\xFFis"), "par\uFFFDis");
}

TEST(CityName, ACountrysOwnCatalogsComeFromItsLanguage) {
    using List = std::vector<std::string>;
    EXPECT_EQ(CityName::localCatalogs("DE"), (List{"de_DE", "de"}));
    EXPECT_EQ(CityName::localCatalogs("at"), (List{"de_AT", "de"}));
    EXPECT_EQ(CityName::localCatalogs("BR"), (List{"pt_BR", "pt"}));
    EXPECT_EQ(CityName::localCatalogs("TW"), (List{"zh_TW", "zh"}));
    EXPECT_EQ(CityName::localCatalogs("RU"), (List{"ru_RU", "ru"}));
    for (const char* code : {"", "D", "DEU", "1A", "ZZ", "\xC3\x9C"})
        EXPECT_TRUE(CityName::localCatalogs(code).empty()) << code;
}
