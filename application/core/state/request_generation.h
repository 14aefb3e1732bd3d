#pragma once

#include <QtGlobal>

#include <memory>

class QObject;

namespace brakenvale {

class RequestGeneration;

// One request's claim to its reply. It is current while no newer request of the same
// generation was begun, the generation was not voided and its owner is alive and open.
// A ticket outlives its generation safely, so a coroutine checks it after every wait before
// it touches its holder:
//
//     const auto ticket = m_requests.begin();
//     auto result = co_await reply;          // (a named local, see the coroutine notes)
//     if (!ticket.isCurrent())
//         co_return;                          // superseded, cancelled or the holder is gone
//     updateState([&](State s) { ...; return s; });   // applied to the state current now
class RequestTicket {
public:
    RequestTicket() = default;
    bool isCurrent() const;
    explicit operator bool() const { return isCurrent(); }
    quint64 number() const { return m_number; }

private:
    friend class RequestGeneration;
    struct Shared;
    RequestTicket(std::shared_ptr<const Shared> shared, quint64 number)
        : m_shared(std::move(shared)), m_number(number) {}

    std::shared_ptr<const Shared> m_shared;
    quint64 m_number = 0;
};

// The request generation of one holder: a new request voids the replies of older ones.
// Given an owner, every ticket is voided when the owner is destroyed or, for a state holder,
// closed.
class RequestGeneration {
public:
    explicit RequestGeneration(QObject* owner = nullptr);
    ~RequestGeneration();
    RequestGeneration(const RequestGeneration&) = delete;
    RequestGeneration& operator=(const RequestGeneration&) = delete;

    // Begins a request: its ticket is current, every earlier one is not.
    RequestTicket begin();
    // The ticket of the latest request (not current once voided).
    RequestTicket latest() const;
    // Voids every ticket handed out so far (a cancel, a sign-out, a close).
    void voidAll();

private:
    std::shared_ptr<RequestTicket::Shared> m_shared;
};

} // namespace brakenvale
