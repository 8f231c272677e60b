// Compiled message catalogs (the city database's translations): no crash,
// and every translation found is a text without a NUL in it.
#include "QuorvelKit/Base/MessageCatalog.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

using QuorvelKit::MessageCatalog;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto catalog = MessageCatalog::parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!catalog) return 0;
    // The two tables may overlap, but every text still takes eight bytes of
    // the originals' table.
    FUZZ_CHECK(catalog->size() <= size / 8);
    for (const char* original : {"Munich", "Saint John's", "one city", "", "\x04"}) {
        for (const std::string_view t : catalog->translations(original)) {
            FUZZ_CHECK(!t.empty());
            FUZZ_CHECK(t.find('\0') == std::string_view::npos);
            FUZZ_CHECK(t.size() <= size);
        }
    }
    return 0;
}
