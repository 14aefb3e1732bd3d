#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <utility>

namespace brakenvale {

// The form a person presses in to act: an order ticket, a payment dialog, a settings dialog. A
// request that acts, sent from a form, goes under a new idempotency key, except when the same
// request from the same form met an outcome that is not known: a second press then asks again
// under that press's key, so the server answers what the first did instead of doing it twice.
// The key ends when the form goes (it is closed), when the person changes what it sends
// (`changed()`), and when an answer or "nothing was done" settles it. Another form, even with
// the same content, is another action with its own key; a request sent from no form is always new.
//
// A form is held by value by its widget or state holder; the request layer keeps only a weak hold
// on it, so a form closed while its request is in flight keeps nothing after.
class ActingForm {
public:
    // What the request layer keeps of a form while a call is in flight.
    struct Keys {
        QHash<QByteArray, QString> unsettled{}; // by request identity
        // The latest answer to a press of the form was the server's answer to an earlier press,
        // given again under its key: what it tells is that press's result, not a new one.
        bool latestAnswerReplayed = false;
        quint64 changes = 0; // how often the person changed the form
    };
    using Weak = std::weak_ptr<Keys>;

    ActingForm() : m_keys(std::make_shared<Keys>()) {}
    ActingForm(const ActingForm&) = delete;
    ActingForm& operator=(const ActingForm&) = delete;

    // The person changed the form: a press from now on is a new action.
    void changed() {
        m_keys->unsettled.clear();
        ++m_keys->changes;
    }
    bool hasUnsettled() const { return !m_keys->unsettled.isEmpty(); }
    // Whether the latest answer to a press of this form was an earlier press's, given again.
    bool latestAnswerReplayed() const { return m_keys->latestAnswerReplayed; }

    // What a screen tells of the answer to a press of `form`: `done`, its words for a new action,
    // unless the answer was the server's to an earlier press of the form given again; then that
    // press is what acted: "Your earlier press " + `earlierDeed` + "." (`earlierDeed` says what it
    // did: "cancelled this order"). A form that has gone, or none, tells `done`.
    static QString toldOfAnswer(const Weak& form, const QString& done, const QString& earlierDeed);
    static QString toldOfAnswer(const ActingForm* form, const QString& done, const QString& earlierDeed);
    // The same, from whether the answer was an earlier press's, as a state holder keeps it.
    static QString toldOfAnswer(bool earlier, const QString& done, const QString& earlierDeed);
    // Whether the latest answer to a press of `form` was an earlier press's; false for none.
    static bool answeredEarlierPress(const Weak& form);
    static bool answeredEarlierPress(const ActingForm* form) { return form && form->latestAnswerReplayed(); }
    Weak weak() const { return m_keys; }

    // While a `Scope` lives, the acting requests begun on this thread belong to its form. A scope
    // must not live across a `co_await`: while its coroutine waits, every other press would be
    // taken for its form's. A caller that waits before it sends takes `current()` first and begins
    // its request with `sendFrom` after the wait.
    class Scope {
    public:
        explicit Scope(const ActingForm& form) : Scope(Weak(form.m_keys)) {}
        explicit Scope(Weak form);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Weak m_previous;
    };

    // What `begin()` returns (a request's task, begun at once), begun as a press of `form`: the
    // form is the request's while it begins, never while its coroutine waits for the answer.
    template <class Begin>
    static auto sendFrom(Weak form, Begin&& begin) {
        const Scope pressed(std::move(form));
        return std::forward<Begin>(begin)();
    }

    // The form of the innermost `Scope` open now; outside every one, the form of the person's
    // latest press while its handling runs (`setPressedIn`); else empty.
    static Weak current();
    // The form the person pressed in, set by the window's watch of its input as a press arrives
    // and cleared once the press has been handled: what the press begins at once belongs to it.
    static void setPressedIn(Weak form);

private:
    std::shared_ptr<Keys> m_keys;
};

} // namespace brakenvale
