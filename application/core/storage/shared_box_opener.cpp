#include "core/storage/shared_box_opener.h"

#include "core/storage/box_file.h"

#include <QCoroSignal>
#include <QPointer>

namespace brakenvale {

SharedBoxOpener::SharedBoxOpener(Open open, QObject* parent) : QObject(parent), m_open(std::move(open)) {}

SharedBoxOpener::~SharedBoxOpener() = default;

QCoro::Task<std::shared_ptr<BoxFile>> SharedBoxOpener::box() {
    QPointer<SharedBoxOpener> self(this);
    while (m_opening) {
        auto ended = qCoro(this, &SharedBoxOpener::openEnded);
        co_await ended;
        if (!self)
            co_return std::shared_ptr<BoxFile>();
    }
    // A copy: `co_return` of a member lvalue moves from it (QCoro forwards it as a U&&).
    if (m_box || !m_open)
        co_return std::shared_ptr<BoxFile>(m_box);
    m_opening = true;
    auto opening = m_open();
    std::shared_ptr<BoxFile> opened = co_await opening;
    if (!self)
        co_return opened;
    m_opening = false;
    m_box = std::move(opened);
    Q_EMIT openEnded();
    co_return std::shared_ptr<BoxFile>(m_box);
}

} // namespace brakenvale
