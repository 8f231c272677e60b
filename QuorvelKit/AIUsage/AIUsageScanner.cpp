/*
 * Keeps a running table of usage records from a coding agent's log folder, reading each file on
 * from where the last scan left it. `update` gathers changed files from the folder watch, or from
 * a full walk, and `State::read` cuts each one into lines. The line reader's views go through
 * `store`, which reduces them to fixed-size records: a 128-bit digest for the key, interned ids
 * for the names. A key seen again replaces its record. `scan` updates first and copies the table
 * out, while `days` sums up whatever the last `update` left.
 */
#include "QuorvelKit/AIUsage/AIUsageScanner.h"

#include "QuorvelKit/AIUsage/AIUsageAnalyzer.h"
#include "QuorvelKit/AIUsage/AIUsageParser.h"
#include "QuorvelKit/Base/ByteSearch.h"
#include "QuorvelKit/IO/FolderWatch.h"
#include "QuorvelKit/IO/UniqueFd.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvelKit {

namespace {

using Kind = AIUsageEntry::Kind;

// MARK: Keys as 128-bit digests (MurmurHash3, x64, 128-bit)

inline std::uint64_t rotl(std::uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

inline std::uint64_t fmix(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

struct Digest {
    std::uint64_t a = 0, b = 0;
    friend bool operator==(const Digest&, const Digest&) = default;
};

// Hashes whole 16-byte blocks first, then the 0 to 15 bytes left over. With len 21 there is one
// block and rest is 5, so only k1 gets tail bytes; with len 27 rest is 11, so k1 takes eight and
// k2 three. Blocks are loaded in the machine's byte order, so digests compare only between
// machines that share it.
Digest murmur128(const unsigned char* data, std::size_t len) {
    constexpr std::uint64_t kC1 = 0x87c37b91114253d5ULL, c2 = 0x4cf5ad432745937fULL;
    std::uint64_t h1 = 0x51ed270b27a8c3a1ULL, h2 = h1;
    const std::size_t blocks = len / 16;
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint64_t k1, k2;
        std::memcpy(&k1, data + i * 16, 8);
        std::memcpy(&k2, data + i * 16 + 8, 8);
        k1 *= kC1;
        k1 = rotl(k1, 31);
        k1 *= c2;
        h1 ^= k1;
        h1 = rotl(h1, 27);
        h1 += h2;
        h1 = h1 * 5 + 0x52dce729;
        k2 *= c2;
        k2 = rotl(k2, 33);
        k2 *= kC1;
        h2 ^= k2;
        h2 = rotl(h2, 31);
        h2 += h1;
        h2 = h2 * 5 + 0x38495ab5;
    }
    const unsigned char* tail = data + blocks * 16;
    std::uint64_t k1 = 0, k2 = 0;
    const std::size_t rest = len & 15;
    for (std::size_t i = rest; i > 8; --i)
        k2 ^= static_cast<std::uint64_t>(tail[i - 1]) << ((i - 9) * 8);
    if (rest > 8) {
        k2 *= c2;
        k2 = rotl(k2, 33);
        k2 *= kC1;
        h2 ^= k2;
    }
    for (std::size_t i = std::min<std::size_t>(rest, 8); i > 0; --i)
        k1 ^= static_cast<std::uint64_t>(tail[i - 1]) << ((i - 1) * 8);
    if (rest > 0) {
        k1 *= kC1;
        k1 = rotl(k1, 31);
        k1 *= c2;
        h1 ^= k1;
    }
    // The length goes in last, because tails that differ only in trailing zero bytes leave k1 and
    // k2 the same.
    h1 ^= len;
    h2 ^= len;
    h1 += h2;
    h2 += h1;
    h1 = fmix(h1);
    h2 = fmix(h2);
    h1 += h2;
    h2 += h1;
    return {h1, h2};
}

// Hashes the parts joined without a separator, so only the joined text counts: {"ab", "c"} and
// {"a", "bc"} give the same digest. Keys up to 256 bytes are joined on the stack; `scratch` serves
// longer ones and keeps its memory for later calls.
Digest digestOf(const std::array<std::string_view, 4>& parts, std::string& scratch) {
    std::size_t total = 0;
    for (const auto p : parts)
        total += p.size();
    unsigned char small[256];
    unsigned char* out = small;
    if (total > sizeof small) {
        scratch.resize(total);
        out = reinterpret_cast<unsigned char*>(scratch.data());
    }
    std::size_t at = 0;
    for (const auto p : parts) {
        if (!p.empty()) std::memcpy(out + at, p.data(), p.size());
        at += p.size();
    }
    return murmur128(out, total);
}

// MARK: Interned names

struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Gives each distinct text a small number, counting up from 0, and never takes one back, so the
// ids in stored records stay valid after other records are dropped. `names_` points at the map's
// own keys, which works because an unordered_map keeps its elements in place when it rehashes.
class Interner {
public:
    Interner() { id(""); } // id 0 is the empty text
    std::uint32_t id(std::string_view s) {
        // A repeat of the previous text skips the look-up. The UINT32_MAX test matters for the
        // very first call, where "" equals the still empty `last_` although no id exists yet.
        if (lastId_ != UINT32_MAX && s == last_) return lastId_;
        auto it = ids_.find(s);
        if (it == ids_.end()) {
            it = ids_.emplace(std::string(s), static_cast<std::uint32_t>(names_.size())).first;
            names_.push_back(&it->first);
        }
        last_ = it->first;
        lastId_ = it->second;
        return lastId_;
    }
    const std::string& name(std::uint32_t id) const { return *names_[id]; }
    std::size_t size() const { return names_.size(); }

private:
    std::unordered_map<std::string, std::uint32_t, ViewHash, std::equal_to<>> ids_;
    std::vector<const std::string*> names_;
    std::string_view last_;
    std::uint32_t lastId_ = UINT32_MAX;
};

// MARK: Memory

// Zero-filled memory for large arrays, in whole 2 MiB pages where the system
// offers them: touching fresh memory costs a page fault per page, which is
// much of a first scan's time in 4 KiB pages (far more so in a virtual
// machine).
class Block {
public:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;

    Block() = default;
    // Sizes from 1 MiB up are rounded to 2 MiB pages. mmap promises only ordinary page alignment,
    // so one huge page more is mapped and the surplus around the aligned part is given back: for 3
    // MiB, size_ is 4 MiB and 6 MiB are mapped, then 2 MiB trimmed. Smaller requests round to the
    // system page and need no trimming. Zero bytes throws, as mmap refuses an empty mapping.
    explicit Block(std::size_t bytes) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const bool huge = bytes >= kHugePage / 2;
        const std::size_t align = huge ? kHugePage : page;
        size_ = (bytes + align - 1) / align * align;
        const std::size_t mapped = size_ + (huge ? kHugePage : 0);
        void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::bad_alloc();
        auto* start = static_cast<char*>(base);
        auto* aligned =
            reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + align - 1) / align * align);
        if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
        const std::size_t tail = mapped - static_cast<std::size_t>(aligned - start) - size_;
        if (tail > 0) munmap(aligned + size_, tail);
        if (huge) madvise(aligned, size_, MADV_HUGEPAGE);
        data_ = aligned;
    }
    ~Block() {
        if (data_) munmap(data_, size_);
    }
    Block(Block&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    Block& operator=(Block&& other) noexcept {
        if (this != &other) {
            if (data_) munmap(data_, size_);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    char* data() const { return static_cast<char*>(data_); }
    std::size_t size() const { return size_; }
    template <class T> T* as() const { return static_cast<T*>(data_); }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// MARK: Records

struct Record { // a plain aggregate: it lives in raw pages
    // Records are assigned straight into mapped pages, with no constructor or destructor run, so
    // each member must stay trivially copyable; names are therefore held as interner ids.
    Digest key;
    double date;
    std::int64_t tokens;
    std::uint32_t model, session, project;
    Kind kind;
};

// Records in chunks of one huge page each (growing never copies them) with
// an open-addressing index by key digest.
class RecordTable {
public:
    std::size_t size() const { return size_; }
    const Record& at(std::size_t i) const { return chunks_[i / kPerChunk].as<Record>()[i % kPerChunk]; }
    Record& at(std::size_t i) { return chunks_[i / kPerChunk].as<Record>()[i % kPerChunk]; }

    void put(const Record& r) {
        // A message streamed over several lines repeats its key on
        // consecutive lines: replace it without a look-up.
        if (last_ < size_ && at(last_).key == r.key) {
            at(last_) = r;
            return;
        }
        // At most half of the slots are filled: 1024 slots take 512 records and the 513th doubles
        // them. An empty slot thus remains, which is what ends the probing below for a new key.
        if ((size_ + 1) * 2 > capacity_) grow();
        const std::size_t mask = capacity_ - 1;
        std::uint64_t* index = index_.as<std::uint64_t>();
        const std::uint64_t tag = r.key.b >> 32 << 32;
        for (std::size_t slot = r.key.a & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t v = index[slot];
            if (v == 0) {
                append(r);
                // `append` has just raised size_, so size_ is the new record's index plus 1. That
                // keeps a used slot nonzero even when the tag is 0.
                index[slot] = tag | size_;
                last_ = size_ - 1;
                return;
            }
            // The slot's tag saves a visit to a record that cannot match.
            if ((v >> 32 << 32) != tag) continue;
            const std::size_t i = (v & 0xFFFFFFFFu) - 1;
            Record& held = at(i);
            if (held.key == r.key) {
                held = r;
                last_ = i;
                return;
            }
        }
    }

    // Moves the kept records together in place, in their old order, then frees the chunks no
    // longer needed. The index is rebuilt at the same capacity rather than edited: the indices
    // have shifted, and emptying a single slot would cut the probe chains that run across it.
    template <class Pred> void removeIf(Pred pred) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            if (pred(at(i))) continue;
            if (kept != i) at(kept) = at(i);
            ++kept;
        }
        if (kept == size_) return;
        size_ = kept;
        // `last_` may name a record that moved or is gone, so the shortcut in `put` is switched
        // off until the next record is put.
        last_ = SIZE_MAX;
        chunks_.resize((size_ + kPerChunk - 1) / kPerChunk);
        rebuildIndex(capacity_);
    }

private:
    static constexpr std::size_t kPerChunk = Block::kHugePage / sizeof(Record);

    void append(const Record& r) {
        if (size_ / kPerChunk >= chunks_.size()) chunks_.emplace_back(kPerChunk * sizeof(Record));
        at(size_) = r;
        ++size_;
    }
    void grow() { rebuildIndex(capacity_ == 0 ? 1024 : capacity_ * 2); }
    void rebuildIndex(std::size_t capacity) {
        // The old index is unmapped before the new one is mapped, so the two never take memory at
        // once. Nothing is lost, because the records alone suffice to rebuild it.
        index_ = Block(); // fresh pages come zero-filled
        index_ = Block(capacity * sizeof(std::uint64_t));
        capacity_ = capacity;
        std::uint64_t* index = index_.as<std::uint64_t>();
        const std::size_t mask = capacity - 1;
        for (std::size_t i = 0; i < size_; ++i) {
            const Record& r = at(i);
            std::size_t slot = r.key.a & mask;
            while (index[slot] != 0)
                slot = (slot + 1) & mask;
            index[slot] = (r.key.b >> 32 << 32) | (i + 1);
        }
    }

    std::vector<Block> chunks_;
    std::size_t size_ = 0;
    Block index_; // per slot: high 32 bits of the key's second half, record index + 1; 0 is empty
    std::size_t capacity_ = 0;
    std::size_t last_ = SIZE_MAX; // the record put last
};

// MARK: Files

struct Listed {
    std::string path;
    std::uint64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

struct FileState {
    std::uint64_t offset = 0; // first byte not yet consumed
    dev_t device = 0;
    ino_t inode = 0;
    bool skipping = false; // inside an over-long line: skip to its line feed
};

// What the latest context lines of a Codex log said. Until one names a model, replies are counted
// under "codex".
struct CodexContext {
    std::string project;
    std::string model = "codex";
};

constexpr int kMaxDepth = 64;

bool isLogName(std::string_view n) {
    return n.size() > 6 && n.front() != '.' && n.ends_with(".jsonl");
}

// Files last changed before the horizon are not listed.
bool changedSince(const struct stat& st, double cutoff) {
    return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9 >= cutoff;
}

Listed listed(std::string path, const struct stat& st) {
    return {std::move(path), static_cast<std::uint64_t>(st.st_size), st.st_dev, st.st_ino};
}

// Lists the logs under one folder; with a watch, each folder is watched
// before its entries are read, so nothing written meanwhile is missed.
void walk(int fd, const std::string& path, double cutoff, std::vector<Listed>& out, int depth,
          FolderWatch* watch) {
    // fdopendir takes the descriptor over: on success closedir releases it, and on failure it has
    // to be closed here.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    if (watch) watch->add(path, depth);
    const int dfd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.') continue; // hidden items, "." and ".."
        const std::string_view n(name);
        const bool jsonl = isLogName(n);
        // Some file systems report no type; DT_UNKNOWN therefore passes and the fstatat below
        // decides. Symbolic links are neither folders nor regular files there, so they are
        // skipped, which also keeps the walk out of link cycles.
        const bool maybeDir = e->d_type == DT_DIR || e->d_type == DT_UNKNOWN;
        const bool maybeFile = jsonl && (e->d_type == DT_REG || e->d_type == DT_UNKNOWN);
        if (!maybeDir && !maybeFile) continue;
        struct stat st;
        if (fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // Each level of recursion keeps a directory open, so the depth limit also bounds the
            // descriptors in use. Folders at depth 64 still have their logs listed, but their
            // subfolders are not entered.
            if (depth >= kMaxDepth) continue;
            const int child = openat(dfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) walk(child, path + "/" + name, cutoff, out, depth + 1, watch);
        } else if (S_ISREG(st.st_mode) && jsonl && changedSince(st, cutoff)) {
            out.push_back(listed(path + "/" + name, st));
        }
    }
    closedir(dir);
}

// One file named by a change notice, when it is a log to read.
void look(const std::string& path, double cutoff, std::vector<Listed>& out) {
    const std::size_t slash = path.rfind('/');
    if (!isLogName(std::string_view(path).substr(slash + 1))) return;
    struct stat st;
    if (fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return;
    if (changedSince(st, cutoff)) out.push_back(listed(path, st));
}

std::string hex(const Digest& d) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "k:";
    for (const std::uint64_t v : {d.a, d.b})
        for (int shift = 60; shift >= 0; shift -= 4)
            out += digits[(v >> shift) & 15];
    return out;
}

// The byte sequences are matched as they stand, without a space after the colon. `call` is just
// the end of a quoted string, so that it covers any name ending in _call; the reader makes the
// final choice.
struct ScannerNeedles {
    Needle outputTokens{"\"output_tokens\""};
    Needle assistant{"\"type\":\"assistant\""};
    Needle user{"\"type\":\"user\""};
    Needle toolResult{"\"tool_use_id\""};
    Needle tokenCount{"\"token_count\""};
    Needle sessionMeta{"\"type\":\"session_meta\""};
    Needle turnContext{"\"type\":\"turn_context\""};
    Needle taskStarted{"\"type\":\"task_started\""};
    Needle responseItem{"\"type\":\"response_item\""};
    Needle lastUsage{"\"last_token_usage\""};
    Needle call{"_call\""};
};

const ScannerNeedles& scannerNeedles() {
    static const ScannerNeedles n;
    return n;
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

// MARK: State

struct AIUsageScanner::State {
    Source source;
    std::string root;
    std::size_t lineCap = kDefaultLineCap;

    std::unordered_map<std::string, FileState> files;
    // Change notices, so that an update looks only at the files that changed.
    FolderWatch watch;
    double lastFullListing = 0;
    // Codex only: the context in force at the stored offset of each file. A later scan starts in
    // mid-file and would otherwise not know the project and model.
    std::unordered_map<std::string, CodexContext> contexts;
    Interner models, sessions, projects;
    RecordTable records;
    Statistics stats;

    // Per scan.
    AIUsageLineReader reader;
    std::vector<AIUsageRecordView> tools;
    // The read buffer: one chunk plus the unfinished line carried over. It
    // is kept between scans while it has its usual size, so that a small
    // incremental scan touches no fresh memory.
    Block buffer;
    // Grows the buffer and carries over its first `keep` bytes. Pointers into the old buffer are
    // dead afterwards, so `read` calls this before it takes `data`.
    void reserve(std::size_t size, std::size_t keep) {
        if (size <= buffer.size()) return;
        // Doubling: a line growing towards the cap is copied a bounded number
        // of times, not once per chunk.
        Block bigger(std::max({size, std::size_t{2} * buffer.size(), std::size_t{2} * kChunkSize}));
        if (keep > 0) std::memcpy(bigger.data(), buffer.data(), keep);
        buffer = std::move(bigger);
    }
    std::string keyBuffer, digestScratch;
    double cutoff = 0;

    // Copies everything it needs out of the view, whose texts last only until the reader's next
    // line. Records older than the cutoff are dropped before hashing, as `update` would remove
    // them again at its end.
    void store(const AIUsageRecordView& v) {
        if (v.date.unixSeconds < cutoff) return;
        Record r{};
        r.key = digestOf(v.key, digestScratch);
        r.date = v.date.unixSeconds;
        r.tokens = v.tokens;
        r.model = models.id(v.model);
        r.session = sessions.id(v.session);
        r.project = projects.id(v.project);
        r.kind = v.kind;
        records.put(r);
    }

    void claudeLine(std::string_view line) {
        const ScannerNeedles& n = scannerNeedles();
        // Both stand near the end of an assistant line.
        if (n.outputTokens.inFromEnd(line) && n.assistant.inFromEnd(line)) {
            // The order of the reader calls is fixed: `claudeAssistantReply` reads the line's
            // keys, and the three calls after it rely on that reading.
            if (const auto reply = reader.claudeAssistantReply(line)) store(*reply);
            if (reader.scannedLineHasToolUse()) {
                reader.claudeToolsOfScannedLine(line, tools);
                for (const auto& t : tools)
                    store(t);
            }
            // A user line may quote an assistant-like object (a tool's
            // result): its own prompt is still to be read.
            if (reader.scannedLineIsAssistant(line)) return;
        }
        // Tool results also come as lines of type user, and "tool_use_id" tells them from prompts.
        if (n.user.in(line) && !n.toolResult.in(line)) {
            if (const auto prompt = reader.claudePromptOfTestedLine(line)) store(*prompt);
        }
    }

    void codexLine(std::string_view line, const std::string& path, std::uint64_t offset,
                   std::string_view session, CodexContext*& context) {
        const ScannerNeedles& n = scannerNeedles();
        static const CodexContext none;
        const CodexContext& ctx = context ? *context : none;
        // Codex records are keyed by path and line offset, such as "/s/a.jsonl:120", so reading
        // the same line again replaces its record instead of counting it twice. The view points
        // into `keyBuffer` and holds until the next call; building it on demand spares lines that
        // fail the needle tests.
        auto key = [&]() -> std::string_view {
            keyBuffer.assign(path);
            keyBuffer += ':';
            char digits[24];
            const auto res = std::to_chars(digits, digits + sizeof digits, offset);
            keyBuffer.append(digits, res.ptr);
            return keyBuffer;
        };
        if (n.sessionMeta.in(line) || n.turnContext.in(line)) {
            const auto found = reader.codexContext(line);
            if (!found) return;
            // A line may bring only one of the two values; starting from a copy of the current
            // context keeps the other.
            CodexContext next = ctx;
            if (found->project) next.project = *found->project;
            if (found->model) next.model = *found->model;
            // The map's elements stay put when it grows, so the pointer handed back to `read`
            // serves the following lines of this file.
            context = &(contexts[path] = std::move(next));
            return;
        }
        if (n.tokenCount.in(line) && n.lastUsage.in(line)) {
            if (const auto r = reader.codexReply(line, session, key(), ctx.model, ctx.project)) store(*r);
            return;
        }
        if (n.taskStarted.in(line)) {
            if (const auto r = reader.codexPrompt(line, session, key(), ctx.project)) store(*r);
            return;
        }
        if (n.responseItem.in(line) && n.call.in(line)) {
            if (const auto r = reader.codexTool(line, session, key(), ctx.project)) store(*r);
        }
    }

    void read(const Listed& file) {
        auto [it, created] = files.try_emplace(file.path);
        FileState& state = it->second;
        std::uint64_t start = 0;
        const bool sameFile = !created && state.device == file.device && state.inode == file.inode;
        // state.offset stops at the start of an unfinished last line, so the two are equal only
        // when every byte was consumed.
        if (sameFile && file.size == state.offset) return;
        if (sameFile && file.size > state.offset) {
            start = state.offset;
        } else {
            // New, replaced (another inode) or cut: from the first byte.
            state = FileState{0, file.device, file.inode, false};
            contexts.erase(file.path);
            if (file.size == 0) return;
        }

        // Non-blocking: a FIFO put in the place of a listed log never
        // holds the scan (its inode differs from the listed one anyway).
        const UniqueFd fd(open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (!fd) return;
        struct stat st;
        if (fstat(fd.get(), &st) != 0 || st.st_dev != file.device || st.st_ino != file.inode ||
            !S_ISREG(st.st_mode))
            return; // replaced since the listing: next scan
        ++stats.filesOpened;
        posix_fadvise(fd.get(), static_cast<off_t>(start), 0, POSIX_FADV_SEQUENTIAL);

        const std::string_view name = std::string_view(file.path).substr(file.path.rfind('/') + 1);
        const std::string_view session = name.substr(0, name.rfind('.')); // Codex: the rollout's name
        auto contextIt = contexts.find(file.path);
        CodexContext* context = contextIt == contexts.end() ? nullptr : &contextIt->second;

        std::uint64_t position = start; // file offset of buffer[0]
        // Between rounds readAt equals position + leftover: position marks the first byte still
        // held, readAt the next one to fetch.
        std::uint64_t readAt = start;
        std::size_t leftover = 0;
        bool skipping = state.skipping;
        for (;;) {
            reserve(leftover + kChunkSize, leftover);
            const ssize_t got =
                pread(fd.get(), buffer.data() + leftover, kChunkSize, static_cast<off_t>(readAt));
            // End of file and a read error end the loop alike; bytes not yet consumed are left for
            // a later scan.
            if (got <= 0) break;
            readAt += static_cast<std::uint64_t>(got);
            stats.bytesRead += static_cast<std::uint64_t>(got);
            const std::size_t total = leftover + static_cast<std::size_t>(got);
            const char* data = buffer.data();
            std::size_t p = 0;
            // The bytes carried over are the start of a line without its line
            // feed yet: they are not searched again, so a line growing up to
            // the cap costs its length once, not once per chunk.
            std::size_t searchFrom = leftover;
            if (skipping) {
                const void* nl = std::memchr(data, '\n', total);
                if (!nl) {
                    position += total;
                    leftover = 0;
                    continue;
                }
                p = static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1;
                searchFrom = p;
                skipping = false;
            }
            for (;;) {
                const void* nl = std::memchr(data + searchFrom, '\n', total - searchFrom);
                if (!nl) break;
                const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nl) - data);
                if (end > p) {
                    ++stats.linesRead;
                    const std::string_view line(data + p, end - p);
                    if (source == Source::claude)
                        claudeLine(line);
                    else
                        codexLine(line, file.path, position + p, session, context);
                }
                p = end + 1;
                searchFrom = p;
            }
            const std::size_t rest = total - p;
            // The cap applies to the unfinished rest only; a line whose line feed is already in
            // the buffer is parsed whatever its length. Beyond the cap the bytes are dropped and
            // counted as consumed, which bounds the buffer.
            if (rest > lineCap) {
                skipping = true;
                position += total;
                leftover = 0;
            } else {
                // The unfinished line moves to the front, with memmove since the ranges can
                // overlap. Example: position is 100, 50 bytes are read and the last line feed is
                // at index 39. Then p is 40, rest is 10, position becomes 140 and the next read
                // fetches from 150, behind the 10 carried bytes.
                if (rest > 0 && p > 0) std::memmove(buffer.data(), buffer.data() + p, rest);
                position += p;
                leftover = rest;
            }
        }
        // An unfinished last line stays unconsumed, in the example above from 140, and is parsed
        // once its line feed has been written. `skipping` is kept too, or the tail of an over-long
        // line would be taken for a line of its own.
        state.offset = position;
        state.skipping = skipping;
    }
};

// MARK: Scanner

AIUsageScanner::AIUsageScanner(Source source, std::string home, std::optional<std::string> codexHome)
    : state_(std::make_unique<State>()) {
    state_->source = source;
    state_->root = source == Source::claude ? withoutTrailingSlashes(std::move(home)) + "/.claude/projects"
                                            : codexFolder(home, codexHome) + "/sessions";
}

// Defaulted here because unique_ptr needs the complete State to delete it. A moved-from scanner
// holds no State, so its non-static methods must not be called until it is assigned again.
AIUsageScanner::~AIUsageScanner() = default;
AIUsageScanner::AIUsageScanner(AIUsageScanner&&) noexcept = default;
AIUsageScanner& AIUsageScanner::operator=(AIUsageScanner&&) noexcept = default;

std::optional<std::string> AIUsageScanner::codexHomeFromEnvironment() {
    const char* value = std::getenv("CODEX_HOME");
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::string AIUsageScanner::codexFolder(std::string_view home, const std::optional<std::string>& codexHome) {
    if (codexHome && !codexHome->empty()) return withoutTrailingSlashes(*codexHome);
    return withoutTrailingSlashes(std::string(home)) + "/.codex";
}

AIUsageScanner::Source AIUsageScanner::source() const {
    return state_->source;
}
const std::string& AIUsageScanner::root() const {
    return state_->root;
}
std::size_t AIUsageScanner::recordCount() const {
    return state_->records.size();
}
const AIUsageScanner::Statistics& AIUsageScanner::lastUpdate() const {
    return state_->stats;
}
void AIUsageScanner::setLineCap(std::size_t bytes) {
    state_->lineCap = std::max<std::size_t>(bytes, 1);
}

void AIUsageScanner::update(Date now) {
    State& s = *state_;
    s.stats = {};
    s.cutoff = now.unixSeconds - kHorizon;
    std::vector<Listed> files;
    FolderWatch* watch = s.watch.usable() ? &s.watch : nullptr;
    // The regular full listing backs up the change notices. abs makes it due as well when the
    // clock was set back by the interval or more.
    bool listAll =
        !s.watch.complete() || std::abs(now.unixSeconds - s.lastFullListing) >= kFullListingInterval;
    if (!listAll) {
        const FolderWatch::Changes changes = s.watch.drain();
        listAll = changes.relist;
        if (!listAll) {
            // Each folder comes with its depth below the root, so that a walk started in the
            // middle keeps the same limit.
            for (const auto& [folder, depth] : changes.folders) {
                if (depth > kMaxDepth) continue;
                const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (fd >= 0) walk(fd, folder, s.cutoff, files, depth, watch);
            }
            for (const auto& path : changes.files)
                look(path, s.cutoff, files);
        }
    }
    if (listAll) {
        s.watch.restart();
        watch = s.watch.usable() ? &s.watch : nullptr;
        // Unlike the folders below it, the root may be a symbolic link, so O_NOFOLLOW is left out
        // here. When it cannot be opened the list stays empty, and the held records remain until
        // they age out.
        const int fd = open(s.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) walk(fd, s.root, s.cutoff, files, 0, watch);
        s.lastFullListing = now.unixSeconds;
    }
    s.stats.listedAll = listAll;
    s.stats.filesListed = files.size();
    for (const auto& f : files)
        s.read(f);
    // A buffer grown for a long line is given back.
    if (s.buffer.size() > 2 * kChunkSize) s.buffer = Block();
    const double cutoff = s.cutoff;
    // Records stored by earlier scans age past the moving cutoff; the limit is the same as in
    // `store`.
    s.records.removeIf([cutoff](const Record& r) { return r.date < cutoff; });
}

// The entries come in table order, not by date, and carry the digest in hex as their key rather
// than the original key text.
std::vector<AIUsageEntry> AIUsageScanner::scan(Date now) {
    update(now);
    const State& s = *state_;
    std::vector<AIUsageEntry> out;
    out.reserve(s.records.size());
    for (std::size_t i = 0; i < s.records.size(); ++i) {
        const Record& r = s.records.at(i);
        out.push_back(AIUsageEntry{Date::fromUnix(r.date), s.models.name(r.model), r.tokens,
                                   s.sessions.name(r.session), hex(r.key), r.kind,
                                   s.projects.name(r.project)});
    }
    return out;
}

AIUsageDays AIUsageScanner::days(const Calendar& calendar) const {
    const State& s = *state_;
    // Families by model id, then everything counted by interned ids; names
    // are written out once per day at the end.
    Interner familyNames;
    // One slot per model id, filled on first use, so the family of a model is worked out once
    // however many records name it. UINT32_MAX marks a slot not yet filled.
    std::vector<std::uint32_t> familyOf(s.models.size(), UINT32_MAX);
    struct Acc {
        AIUsageDay day; // counts and hours; the maps stay empty here
        std::unordered_map<std::uint32_t, std::int64_t> families, projects;
        std::unordered_set<std::uint32_t> sessions;
    };
    std::unordered_map<std::string, Acc> acc;
    AIUsageAnalyzer::DayFinder finder(calendar);
    std::string lastKey;
    Acc* current = nullptr;
    for (std::size_t i = 0; i < s.records.size(); ++i) {
        const Record& r = s.records.at(i);
        const auto found = finder.find(Date::fromUnix(r.date));
        // When the day is the same as for the record before, the look-up is spared. `current`
        // stays valid while `acc` grows, since unordered_map elements do not move.
        if (!current || *found.key != lastKey) {
            lastKey = *found.key;
            current = &acc[lastKey];
        }
        Acc& a = *current;
        std::uint32_t family = 0;
        if (r.kind == Kind::reply) {
            if (familyOf[r.model] == UINT32_MAX)
                familyOf[r.model] = familyNames.id(AIUsageAnalyzer::family(s.models.name(r.model)));
            family = familyOf[r.model];
        }
        // A record that `add` turns down must not bring its session into the day's count either.
        if (!AIUsageAnalyzer::add(a.day, a.families, a.projects, r.kind, r.tokens, family,
                                  r.project != 0 ? &r.project : nullptr, found.hour))
            continue;
        if (r.session != 0) a.sessions.insert(r.session);
    }
    AIUsageDays out;
    for (auto& [key, a] : acc) {
        if (a.day.replies == 0 && a.day.prompts == 0 && a.day.tools == 0) continue; // only dropped records
        AIUsageDay day = a.day;
        // Family ids belong to `familyNames` and project ids to `s.projects`; the two number their
        // names separately and must not be mixed.
        for (const auto& [id, tokens] : a.families)
            day.models[familyNames.name(id)] = tokens;
        for (const auto& [id, tokens] : a.projects)
            day.projects[s.projects.name(id)] = tokens;
        day.sessions = static_cast<std::int64_t>(a.sessions.size());
        out.emplace(key, std::move(day));
    }
    return out;
}

} // namespace QuorvelKit
