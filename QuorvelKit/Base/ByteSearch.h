#pragma once
// Plain byte search for short fixed byte sequences ("needles") in large
// buffers: the log readers test every line with a few needles before they
// decode anything, so this is the hottest loop of a log scan.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

namespace QuorvelKit {

class Needle {
public:
    static constexpr std::size_t kNpos = std::string_view::npos;

    explicit Needle(std::string_view bytes);

    std::string_view bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

    // Offset of the first occurrence in `hay` at or after `from`, or npos.
    std::size_t find(std::string_view hay, std::size_t from = 0) const;
    bool in(std::string_view hay) const { return find(hay) != kNpos; }
    // Offset of the last occurrence, or npos. For presence tests of needles
    // that usually stand near the end of a line.
    std::size_t findLast(std::string_view hay) const;
    bool inFromEnd(std::string_view hay) const { return findLast(hay) != kNpos; }

private:
    std::string bytes_;
    // Three positions of the needle compared at once before a full compare:
    // the first byte, `middle_` and the last byte.
    std::size_t middle_ = 0;
};

// Appends to `out` the offset of every byte `first` that is directly
// followed by `second`, in order (hay shorter than 4 GiB).
void findPairs(std::string_view hay, char first, char second, std::vector<std::uint32_t>& out);

} // namespace QuorvelKit
