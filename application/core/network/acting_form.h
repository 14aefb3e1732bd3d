#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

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
    };
    using Weak = std::weak_ptr<Keys>;

    ActingForm() : m_keys(std::make_shared<Keys>()) {}
    ActingForm(const ActingForm&) = delete;
    ActingForm& operator=(const ActingForm&) = delete;

    // The person changed the form: a press from now on is a new action.
    void changed() { m_keys->unsettled.clear(); }
    bool hasUnsettled() const { return !m_keys->unsettled.isEmpty(); }
    Weak weak() const { return m_keys; }

    // While a `Scope` lives, the acting requests begun on this thread belong to its form. A caller
    // that waits before it sends takes `current()` first and opens a `Scope` over it again after
    // the wait, right where it sends.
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
