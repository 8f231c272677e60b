#pragma once
// How many views on screen need a store's periodic work. A view counts
// itself in when it appears and out when it disappears; the store runs its
// timer while the count is above zero. The count never goes below zero, so
// an extra disappearance cannot leave a later viewer uncounted.
#include <QObject>

namespace Quorvel {

class ViewerCount : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int count() const { return count_; }
    bool watched() const { return count_ > 0; }

    void appear() {
        ++count_;
        Q_EMIT changed(count_);
    }
    void disappear() {
        if (count_ > 0) --count_;
        Q_EMIT changed(count_);
    }

Q_SIGNALS:
    // After every appearance and disappearance: the owner re-arms its timer.
    void changed(int count);

private:
    int count_ = 0;
};

} // namespace Quorvel
