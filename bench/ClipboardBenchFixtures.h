#pragma once
// What the clipboard benchmarks share: a system clipboard that holds
// nothing and takes nothing, and the stable ids of a made-up history.
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"

#include <cstdio>
#include <string>

namespace QuorvelBench {

class QuietClipboard : public Quorvel::ClipboardAccess {
public:
    Contents read() override { return {}; }
    bool writeText(const QString&) override { return false; }
    bool writeFiles(const QStringList&) override { return false; }
    bool writeImage(const QByteArray&, const QString&) override { return false; }
};

inline std::string uuid(int i) {
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", i);
    return id;
}

} // namespace QuorvelBench
