#pragma once

#include "core/state/state_holder.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brakenvale {

// What a person chose on the pages of one signed-in session (a statement's period, its column
// switches), each under a key its page names. Every visit to a page builds the page afresh (the
// top bar and the open-pages strip replace the route), so a page that keeps its choices reads them
// here when it is built and writes them as they change. One per session scope: a sign-out ends it,
// and the next session's pages start at their defaults.
//
// A page whose state is more than a few texts (a generated bill, a list's exchange and search)
// keeps its state holder here instead, under its route: every build of the page while its tab
// stays open in the open-pages strip takes the same holder, with whatever it holds or is still
// doing. The holder is closed and let go once its tab is closed, and with the session.
class PageChoices {
public:
    PageChoices() = default;
    PageChoices(const PageChoices&) = delete;
    PageChoices& operator=(const PageChoices&) = delete;
    ~PageChoices() {
        for (const KeptHolder& kept : std::as_const(m_holders))
            kept.holder->close();
    }

    // The holder kept for `route`, made by `make` when none is kept (or one of another type).
    template <class Holder>
    std::shared_ptr<Holder> keptHolder(const QString& route, const std::function<std::shared_ptr<Holder>()>& make) {
        if (const auto it = m_holders.constFind(route); it != m_holders.constEnd())
            if (std::shared_ptr<Holder> kept = std::dynamic_pointer_cast<Holder>(it->holder); kept && !kept->isClosed())
                return kept;
        std::shared_ptr<Holder> made = make();
        if (made)
            m_holders.insert(route, KeptHolder{made, false});
        return made;
    }
    bool keepsHolderOf(const QString& route) const { return m_holders.contains(route); }
    // The routes whose tabs are open now: a holder whose tab was open and is no longer goes (one
    // not yet seen open is a page being built before its tab shows, and stays).
    void keepHoldersOf(const QStringList& openRoutes) {
        for (auto it = m_holders.begin(); it != m_holders.end();) {
            if (openRoutes.contains(it.key())) {
                it->seenOpen = true;
                ++it;
            } else if (it->seenOpen) {
                it->holder->close();
                it = m_holders.erase(it);
            } else {
                ++it;
            }
        }
    }

    void remember(const QString& key, const QString& value) { m_values.insert(key, value); }
    std::optional<QString> recalled(const QString& key) const {
        const auto it = m_values.constFind(key);
        return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    // A remembered switch; `fallback` when nothing was remembered under `key`.
    bool recalledSwitch(const QString& key, bool fallback) const {
        const std::optional<QString> value = recalled(key);
        return value ? *value == u"1" : fallback;
    }
    void rememberSwitch(const QString& key, bool on) { remember(key, on ? QStringLiteral("1") : QStringLiteral("0")); }
    // A remembered whole number (an id); none when nothing, or no number, was remembered.
    std::optional<qint64> recalledId(const QString& key) const {
        const std::optional<QString> value = recalled(key);
        bool ok = false;
        const qint64 id = value ? value->toLongLong(&ok) : 0;
        return ok ? std::optional<qint64>(id) : std::nullopt;
    }

private:
    struct KeptHolder {
        std::shared_ptr<StateHolder> holder{};
        bool seenOpen = false;
    };
    QHash<QString, QString> m_values;
    QHash<QString, KeptHolder> m_holders;
};

} // namespace brakenvale
