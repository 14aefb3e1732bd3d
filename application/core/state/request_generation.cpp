/*
 * A generation and its tickets share one block, so raising its counter or setting its voided flag
 * outdates tickets already handed out without tracking them.
 */
#include "core/state/request_generation.h"

#include "core/state/state_holder.h"

#include <QObject>
#include <QPointer>

namespace brakenvale {

struct RequestTicket::Shared {
    quint64 current = 0;
    bool voided = false;
    // Tells a generation made without an owner from one whose owner was destroyed, as both leave
    // the pointer null.
    bool hasOwner = false;
    QPointer<QObject> owner;
};

bool RequestTicket::isCurrent() const {
    if (!m_shared || m_shared->voided || m_shared->current != m_number)
        return false;
    if (!m_shared->hasOwner)
        return true;
    if (!m_shared->owner)
        return false;
    // An owner that is not a StateHolder only has to be alive.
    const auto* holder = qobject_cast<const StateHolder*>(m_shared->owner.data());
    return !holder || !holder->isClosed();
}

RequestGeneration::RequestGeneration(QObject* owner) : m_shared(std::make_shared<RequestTicket::Shared>()) {
    m_shared->hasOwner = owner != nullptr;
    m_shared->owner = owner;
}

RequestGeneration::~RequestGeneration() {
    // Tickets can keep the block alive past this point, so the flag ends them.
    m_shared->voided = true;
}

RequestTicket RequestGeneration::begin() {
    return RequestTicket(m_shared, ++m_shared->current);
}

RequestTicket RequestGeneration::latest() const {
    return RequestTicket(m_shared, m_shared->current);
}

void RequestGeneration::voidAll() {
    // Voiding is final for the tickets handed out; later requests begin a fresh count.
    m_shared->voided = true;
    auto fresh = std::make_shared<RequestTicket::Shared>();
    // Numbering carries on: after ticket 3, the next begin() gives 4.
    fresh->current = m_shared->current;
    fresh->hasOwner = m_shared->hasOwner;
    fresh->owner = m_shared->owner;
    m_shared = std::move(fresh);
}

} // namespace brakenvale
