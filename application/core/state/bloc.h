#pragma once

#include "core/network/acting_form.h"
#include "core/state/cubit.h"
#include "core/utils/logging.h"
#include "core/utils/soft_assert.h"

#include <QCoroTask>
#include <QPointer>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>

namespace brakenvale {

// How a Bloc runs a handler when another event of the same type is still being handled.
enum class EventRule {
    concurrent,  // start at once; handlers overlap
    sequential,  // queue; one after another in arrival order
    droppable,   // ignore the new event while one is being handled
    restartable, // start the new one; the earlier handler's emitter goes inactive
};

// What a handler uses to publish states. It stays valid after the bloc is gone: once the
// bloc is destroyed or closed, or a restartable handler was superseded, it is inactive and
// emits nothing. A handler checks isActive() after every co_await before touching members.
template <class State>
class Emitter {
public:
    Emitter(Cubit<State>* holder, std::shared_ptr<bool> live, ActingForm::Weak form = {})
        : m_holder(holder), m_live(std::move(live)), m_form(std::move(form)) {}

    bool isActive() const { return m_holder && !m_holder->isClosed() && *m_live; }

    // The state current now (the default state once inactive).
    State state() const { return isActive() ? m_holder->state() : State{}; }

    void operator()(State next) const {
        if (isActive())
            m_holder->emitState(std::move(next));
    }

    template <class F>
    void update(F&& change) const {
        if (isActive())
            m_holder->updateState(std::forward<F>(change));
    }

    // The form the event was added from (empty for one from no form). A handler that sends after
    // a wait sends with `ActingForm::sendFrom(emit.form(), …)`, so its request stays that press's.
    const ActingForm::Weak& form() const { return m_form; }

private:
    QPointer<Cubit<State>> m_holder;
    std::shared_ptr<bool> m_live;
    ActingForm::Weak m_form;
};

// A Cubit driven by typed events. Each event type has one handler, registered with on<E>();
// handlers may be coroutines and follow the EventRule given at registration.
template <class State, class... Events>
class Bloc : public Cubit<State> {
public:
    using Event = std::variant<Events...>;
    using Handler = std::function<QCoro::Task<>(Event, Emitter<State>)>;

    explicit Bloc(State initial, QObject* parent = nullptr) : Cubit<State>(std::move(initial), parent) {}

    ~Bloc() override {
        for (auto& [type, slot] : m_slots)
            for (auto& live : slot.running)
                *live = false;
    }

    // Hands an event to its handler. A closed bloc ignores it. The event belongs to the form of
    // the press adding it (`ActingForm::current()` now): its handler begins as that form's press,
    // even when it waits its turn behind another, and its emitter names that form.
    void add(Event event) {
        if (this->isClosed())
            return;
        ActingForm::Weak form = ActingForm::current();
        const std::type_index type = std::visit([](const auto& e) { return std::type_index(typeid(e)); }, event);
        auto it = m_slots.find(type);
        if (it == m_slots.end()) {
            qCWarning(lcState, "event without a handler: %s", type.name());
            return;
        }
        Slot& slot = it->second;
        switch (slot.rule) {
        case EventRule::concurrent:
            start(type, std::move(event), std::move(form));
            break;
        case EventRule::sequential:
            if (slot.running.empty())
                start(type, std::move(event), std::move(form));
            else
                slot.queue.push_back({std::move(event), std::move(form)});
            break;
        case EventRule::droppable:
            if (slot.running.empty())
                start(type, std::move(event), std::move(form));
            break;
        case EventRule::restartable:
            for (auto& live : slot.running)
                *live = false;
            start(type, std::move(event), std::move(form));
            break;
        }
    }

protected:
    // Registers the handler of event type E: a callable (E, Emitter<State>) returning
    // QCoro::Task<> (a coroutine) or void (synchronous).
    template <class E, class F>
    void on(F handler, EventRule rule = EventRule::concurrent) {
        Slot slot;
        slot.rule = rule;
        slot.handler = [handler = std::move(handler)](Event event, Emitter<State> emit) -> QCoro::Task<> {
            if constexpr (std::is_void_v<std::invoke_result_t<F&, E, Emitter<State>>>) {
                handler(std::get<E>(std::move(event)), std::move(emit));
                co_return;
            } else {
                co_await handler(std::get<E>(std::move(event)), std::move(emit));
            }
        };
        BV_SOFT_ASSERT(!m_slots.contains(typeid(E)), "a second handler for one event type");
        m_slots[typeid(E)] = std::move(slot);
    }

private:
    struct Slot {
        EventRule rule = EventRule::concurrent;
        Handler handler{};
        std::vector<std::shared_ptr<bool>> running{};
        // Waiting events, each with the form it was added from.
        std::deque<std::pair<Event, ActingForm::Weak>> queue{};
    };

    // The handler begins (up to its first wait) as a press of `form`, the form the event was
    // added from: a queued event starts once the one before has finished, long after its press.
    void start(std::type_index type, Event event, ActingForm::Weak form) {
        auto live = std::make_shared<bool>(true);
        Slot& slot = m_slots[type];
        slot.running.push_back(live);
        ActingForm::sendFrom(
            form, [&] { return run(QPointer<Cubit<State>>(this), type, slot.handler, std::move(event), live, form); });
    }

    // Fire and forget: the task frees itself when done. `self` guards every step after the
    // handler's own waits, since the bloc may be gone by then.
    static QCoro::Task<> run(QPointer<Cubit<State>> self, std::type_index type, Handler handler, Event event,
                             std::shared_ptr<bool> live, ActingForm::Weak form) {
        try {
            co_await handler(std::move(event), Emitter<State>(self.data(), live, std::move(form)));
        } catch (const std::exception& e) {
            qCWarning(lcState, "event handler failed: %s", e.what());
        }
        if (!self)
            co_return;
        auto* bloc = static_cast<Bloc*>(self.data());
        bloc->finished(type, live);
    }

    void finished(std::type_index type, const std::shared_ptr<bool>& live) {
        auto it = m_slots.find(type);
        if (it == m_slots.end())
            return;
        Slot& slot = it->second;
        std::erase(slot.running, live);
        if (slot.rule == EventRule::sequential && slot.running.empty() && !slot.queue.empty() && !this->isClosed()) {
            auto [next, form] = std::move(slot.queue.front());
            slot.queue.pop_front();
            start(type, std::move(next), std::move(form));
        }
    }

    std::unordered_map<std::type_index, Slot> m_slots;
};

} // namespace brakenvale
