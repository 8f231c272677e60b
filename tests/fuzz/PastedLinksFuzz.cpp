// Text and files pasted or dropped in from other programs: web addresses,
// link files dropped on the shelf, meeting links in event notes, and
// numbers typed into the converter.
#include "QuorvelKit/Base/WebAddress.h"
#include "QuorvelKit/Calendar/MeetingLink.h"
#include "QuorvelKit/Converter/UnitConversion.h"
#include "QuorvelKit/Shelf/ShelfPaste.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto address = WebAddress::parse(text)) {
        FUZZ_CHECK(address->text == text);
        FUZZ_CHECK(!address->host || address->host->size() <= text.size());
    }
    if (const auto url = ShelfPaste::weblocURL(text)) FUZZ_CHECK(url->size() <= text.size() * 6);

    std::vector<std::optional<std::string>> texts;
    std::string_view rest = text;
    while (texts.size() < 8) {
        const auto cut = rest.find('\0');
        texts.emplace_back(std::string(rest.substr(0, cut)));
        if (cut == std::string_view::npos) break;
        rest = rest.substr(cut + 1);
    }
    if (const auto link = MeetingLink::find(texts)) FUZZ_CHECK(!link->empty());

    if (const auto number = UnitConversion::parse(text)) {
        const std::string shown = UnitConversion::format(*number);
        FUZZ_CHECK(!shown.empty());
        if (!std::isfinite(*number)) FUZZ_CHECK(shown == "—");
    }
    return 0;
}
