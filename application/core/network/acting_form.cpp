#include "core/network/acting_form.h"

namespace brakenvale {

namespace {

// Presses happen on the UI thread; a worker thread has no form of its own.
thread_local ActingForm::Weak tCurrent;
thread_local int tScopes = 0;
thread_local ActingForm::Weak tPressedIn;

} // namespace

ActingForm::Scope::Scope(Weak form) : m_previous(std::move(tCurrent)) {
    tCurrent = std::move(form);
    ++tScopes;
}

ActingForm::Scope::~Scope() {
    tCurrent = std::move(m_previous);
    --tScopes;
}

ActingForm::Weak ActingForm::current() {
    // A scope of a form that has gone is no form: its press is new.
    return tScopes > 0 ? tCurrent : tPressedIn;
}

void ActingForm::setPressedIn(Weak form) {
    tPressedIn = std::move(form);
}

bool ActingForm::answeredEarlierPress(const Weak& form) {
    const std::shared_ptr<Keys> keys = form.lock();
    return keys && keys->latestAnswerReplayed;
}

QString ActingForm::toldOfAnswer(bool earlier, const QString& done, const QString& earlierDeed) {
    return earlier ? QStringLiteral("Your earlier press ") + earlierDeed + u'.' : done;
}

QString ActingForm::toldOfAnswer(const Weak& form, const QString& done, const QString& earlierDeed) {
    return toldOfAnswer(answeredEarlierPress(form), done, earlierDeed);
}

QString ActingForm::toldOfAnswer(const ActingForm* form, const QString& done, const QString& earlierDeed) {
    return toldOfAnswer(answeredEarlierPress(form), done, earlierDeed);
}

} // namespace brakenvale
