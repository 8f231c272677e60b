#pragma once
// A clipboard the tests fill by hand: each copy() is one change.
#include "Quorvel/Tools/Clipboard/ClipboardAccess.h"

class FakeClipboard : public Quorvel::ClipboardAccess {
public:
    Contents now;
    bool refuse = false; // writes fail (another owner took it)
    int writes = 0;

    void copy(Contents contents) {
        now = std::move(contents);
        Q_EMIT changed();
    }
    void copyText(const QString& text, QStringList formats = {QStringLiteral("text/plain")}) {
        Contents c;
        c.text = text;
        c.formats = formats;
        copy(c);
    }
    Contents read() override { return now; }
    bool writeText(const QString& text) override {
        return write([&] { now.text = text; });
    }
    bool writeFiles(const QStringList& paths) override {
        return write([&] { now.filePaths = paths; });
    }
    bool writeImage(const QByteArray& bytes, const QString& format) override {
        return write([&] {
            now.image = bytes;
            now.imageFormat = format;
        });
    }

private:
    template <class F> bool write(F f) {
        if (refuse) return false;
        ++writes;
        now = Contents{};
        f();
        now.ours = true;
        Q_EMIT changed(); // the clipboard reports our own change too
        return true;
    }
};
