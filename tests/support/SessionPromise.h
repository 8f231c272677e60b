#pragma once
// Integration tests skip on a machine that lacks a piece they need (a bus,
// a display, a keyring, a sound server). Inside the session harness those
// pieces are promised: the harness lists what it started in
// QUORVEL_SESSION_PROVIDES ("bus display keyring sound"), and a promised
// piece the test cannot reach is a failure, never a skip, so `make test`
// cannot pass over a broken session or a broken program.
#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace QuorvelTest {

inline bool sessionPromises(const char* piece) {
    const QList<QByteArray> pieces = qgetenv("QUORVEL_SESSION_PROVIDES").split(' ');
    return pieces.contains(QByteArray(piece));
}

} // namespace QuorvelTest

// Skips the test when `available` is false on a machine that does not
// promise `piece`; fails it when the session harness promised it. Usable in
// a test body or any function returning void.
#define QUORVEL_NEEDS(available, piece)                                                                      \
    do {                                                                                                     \
        if (!(available)) {                                                                                  \
            if (::QuorvelTest::sessionPromises(piece))                                                       \
                FAIL() << "the session promised a " piece " but the test cannot reach it";                   \
            else                                                                                             \
                GTEST_SKIP() << "needs a " piece;                                                            \
        }                                                                                                    \
    } while (0)
