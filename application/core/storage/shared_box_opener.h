#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

namespace brakenvale {

class BoxFile;
class Failure;
class HiveStorage;

// One box of the engine opened once and handed to every cache over it: each session builds its
// own cache, and all of them read and write the same box (its clearing step empties it), where
// opening it afresh per session would find it locked by the previous session's cache. Holds the
// box and nothing of a session. An open that gave no box is tried again at the next ask.
class SharedBoxOpener : public QObject {
    Q_OBJECT
public:
    using Open = std::function<QCoro::Task<std::shared_ptr<BoxFile>>()>;

    explicit SharedBoxOpener(Open open, QObject* parent = nullptr);
    ~SharedBoxOpener() override;

    // The box, opened at the first ask; callers asking while it opens wait for that open.
    QCoro::Task<std::shared_ptr<BoxFile>> box();

Q_SIGNALS:
    void openEnded();

private:
    Open m_open;
    std::shared_ptr<BoxFile> m_box;
    bool m_opening = false;
};

// The opening of the box `name` in the folder of `hive`'s store, for a SharedBoxOpener: the store
// is not held across the wait, and a box that does not open is none once `failed` is told why.
SharedBoxOpener::Open openerOfHiveBox(std::weak_ptr<HiveStorage> hive, QString name,
                                      std::function<void(const Failure&)> failed);

} // namespace brakenvale
