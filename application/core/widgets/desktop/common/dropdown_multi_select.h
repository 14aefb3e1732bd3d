#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brakenvale {

// The working selection of a multi-choice dropdown and its rules, apart from any widget: an
// ordered set of item texts (insertion order, no duplicates), locked values that are always
// ticked, and an optional query that may refuse ticking an item.
class DropdownMultiSelect {
public:
    // (item, currently ticked) -> false refuses ticking; none or true allows it.
    using CanSelect = std::function<std::optional<bool>(const QString& item, bool ticked)>;

    struct Rules {
        QStringList lockedValues{};
        CanSelect canSelect{};
        bool allowSelectAll = true;
    };

    struct RowState {
        bool ticked = false;
        bool enabled = true;
        bool locked = false;
        bool operator==(const RowState&) const = default;
    };

    // How the row of `item` is drawn.
    static RowState rowState(const QString& item, const QStringList& selected, const Rules& rules);

    // Ticks or unticks `item`. Locked items never change; unticking never needs the query's
    // consent. Returns whether the selection changed.
    static bool toggle(QStringList& selected, const QString& item, const Rules& rules);

    // "Select All" ticked: every item in item order (also those a search hides). Unticked:
    // only the locked values that are among the items, in locked order. Returns whether the
    // request was carried out (ticking is refused without `allowSelectAll`).
    static bool selectAll(QStringList& selected, bool on, const QStringList& items, const Rules& rules);

    // A chip's close button: removes `value` unless it is absent or locked.
    static bool remove(QStringList& selected, const QString& value, const Rules& rules);

    // The "Select All" row is ticked when items exist and the selection is as long as they are.
    static bool allTicked(const QStringList& items, const QStringList& selected);

    // The closed field's text: the hint, the one value, "All Selected" or "N Selected".
    static QString summaryText(const QString& hint, const QStringList& items, const QStringList& selected);

    // True when `a` and `b` hold the same values, in any order.
    static bool sameSet(const QStringList& a, const QStringList& b);

    // The values in order with repeats dropped.
    static QStringList ordered(const QStringList& values);
};

} // namespace brakenvale
