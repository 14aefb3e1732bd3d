#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace brakenvale {

// Where a registered service lives: as long as the engine (the theme, the environment, the
// storage handles, the request layer, the engine's own seams), or as long as one signed-in
// session (whatever holds a user's data or requests).
enum class ServiceScope { application, session };

// What one session scope shares with the calls made in it: its number, whether it has ended,
// and how many calls begun in it are still on their way.
struct SessionScopeState {
    quint64 id = 0;
    // A signed-in session's scope (the one between a sign-out and the next sign-in is not).
    bool opened = false;
    bool ended = false;
    int callsInFlight = 0;
    // Told (once the scope has ended) when its last call has come back.
    std::function<void()> whenIdle;
};

// A call's hold on the scope it began in: the scope's objects stay whole until the call is back,
// and a reply landing after the scope ended is dropped by the caller that checks `ended()`.
class SessionCallTicket {
public:
    SessionCallTicket() = default;
    explicit SessionCallTicket(std::shared_ptr<SessionScopeState> state) : m_state(std::move(state)) {
        if (m_state)
            ++m_state->callsInFlight;
    }
    SessionCallTicket(SessionCallTicket&& other) noexcept : m_state(std::move(other.m_state)) {}
    SessionCallTicket& operator=(SessionCallTicket&& other) noexcept {
        if (this != &other) {
            release();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    SessionCallTicket(const SessionCallTicket&) = delete;
    SessionCallTicket& operator=(const SessionCallTicket&) = delete;
    ~SessionCallTicket() { release(); }

    // True once the signed-in session the call began in has ended: its reply goes nowhere.
    bool ended() const { return m_state && m_state->opened && m_state->ended; }

private:
    void release() {
        std::shared_ptr<SessionScopeState> state = std::move(m_state);
        if (!state)
            return;
        if (--state->callsInFlight == 0 && state->ended && state->whenIdle) {
            std::function<void()> idle = std::move(state->whenIdle);
            state->whenIdle = nullptr;
            idle();
        }
    }

    std::shared_ptr<SessionScopeState> m_state;
};

// The session scope that is current, as the request layer asks for it at the start of a call.
// The registry owns one; a request layer built without it scopes nothing.
class SessionScopeSource {
public:
    virtual ~SessionScopeSource() = default;
    virtual SessionCallTicket beginCall() = 0;
};

} // namespace brakenvale
