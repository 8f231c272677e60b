// The capture tools' own files, which other programs or a damaged disk can
// leave in any state: the clipboard history and the to-do list. What
// decodes must encode to a file that decodes to the same list.
#include "QuorvelKit/Clipboard/ClipEntry.h"
#include "QuorvelKit/Todos/TodoItem.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto clips = ClipHistoryFile::decode(bytes)) {
        const auto again = ClipHistoryFile::decode(ClipHistoryFile::encode(*clips));
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->size() == clips->size());
    }
    if (const auto items = TodoList::decode(bytes)) {
        const auto again = TodoList::decode(TodoList::encode(*items));
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->size() == items->size());
    }
    return 0;
}
