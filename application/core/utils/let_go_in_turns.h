#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <utility>

namespace brakenvale {

namespace let_go_in_turns_detail {

template <class Hash>
void nextSlice(std::shared_ptr<Hash> rest, qsizetype perTurn) {
    QTimer::singleShot(0, QCoreApplication::instance(), [rest = std::move(rest), perTurn]() mutable {
        auto it = rest->begin();
        for (qsizetype i = 0; i < perTurn && it != rest->end(); ++i)
            it = rest->erase(it);
        if (!rest->isEmpty())
            nextSlice(std::move(rest), perTurn);
    });
}

} // namespace let_go_in_turns_detail

// Lets go of `held`, a hash of what only this thread may free (laid-out texts hold the thread's
// font engines), `perTurn` entries at each turn of the event loop from the next one on, so that
// no one turn holds the thread for all of them: a table's cache of thousands of texts took 2 ms
// to free as its page closed. A short hash, or one let go while the program ends, goes at once.
// Called on the thread of the application object.
template <class Hash>
void letGoInTurns(Hash held, qsizetype perTurn) {
    if (held.size() <= perTurn || !QCoreApplication::instance() || QCoreApplication::closingDown())
        return;
    let_go_in_turns_detail::nextSlice(std::make_shared<Hash>(std::move(held)), perTurn);
}

} // namespace brakenvale
