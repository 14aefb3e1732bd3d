/*
 * Applies the rules of a multi-choice selection to a list that the caller owns. The functions keep
 * no state: toggle, selectAll and remove edit the list in place and answer with a bool, while the
 * others only read it to tell what a row or the closed field shows. Locked values are tested
 * before an edit, so they need not be in the list to count as ticked.
 */
#include "core/widgets/desktop/common/dropdown_multi_select.h"

#include <QSet>

namespace brakenvale {

DropdownMultiSelect::RowState DropdownMultiSelect::rowState(const QString& item, const QStringList& selected,
                                                            const Rules& rules) {
    RowState state;
    state.locked = rules.lockedValues.contains(item);
    state.ticked = state.locked || selected.contains(item);
    // The query returns an optional, so only an answer that holds false refuses; an empty optional
    // does not compare equal to false.
    state.enabled = !state.locked && !(rules.canSelect && rules.canSelect(item, state.ticked) == false);
    return state;
}

bool DropdownMultiSelect::toggle(QStringList& selected, const QString& item, const Rules& rules) {
    if (rules.lockedValues.contains(item))
        return false;
    const bool wasTicked = selected.contains(item);
    const bool allowed = !(rules.canSelect && rules.canSelect(item, wasTicked) == false);
    if (wasTicked) {
        selected.removeAll(item);
        return true;
    }
    if (!allowed)
        return false;
    selected.append(item);
    return true;
}

bool DropdownMultiSelect::selectAll(QStringList& selected, bool on, const QStringList& items, const Rules& rules) {
    if (on && !rules.allowSelectAll)
        return false;
    if (on) {
        selected = ordered(items);
        return true;
    }
    selected.clear();
    // With items A, B, C and locked values C, X, only C remains, since X is not offered.
    for (const QString& locked : rules.lockedValues) {
        if (items.contains(locked) && !selected.contains(locked))
            selected.append(locked);
    }
    return true;
}

bool DropdownMultiSelect::remove(QStringList& selected, const QString& value, const Rules& rules) {
    if (!selected.contains(value) || rules.lockedValues.contains(value))
        return false;
    selected.removeAll(value);
    return true;
}

bool DropdownMultiSelect::allTicked(const QStringList& items, const QStringList& selected) {
    return !items.isEmpty() && selected.size() == items.size();
}

QString DropdownMultiSelect::summaryText(const QString& hint, const QStringList& items, const QStringList& selected) {
    QStringList inItems;
    for (const QString& item : items) {
        if (selected.contains(item) && !inItems.contains(item))
            inItems.append(item);
    }
    QStringList shown = inItems;
    // When no selected value is among the items, the non-blank selected values are shown instead,
    // so a single value that is no longer offered still appears by its own text.
    if (shown.isEmpty()) {
        for (const QString& value : selected) {
            if (!value.trimmed().isEmpty())
                shown.append(value);
        }
    }
    if (shown.isEmpty())
        return hint;
    if (shown.size() == 1)
        return shown.first();
    // inItems has no repeats, so it is measured against the items without theirs: A, A, B with
    // both values selected is 2 against 2. A lone item has already returned its own text above.
    if (!items.isEmpty() && inItems.size() == ordered(items).size())
        return QStringLiteral("All Selected");
    return QStringLiteral("%1 Selected").arg(shown.size());
}

bool DropdownMultiSelect::sameSet(const QStringList& a, const QStringList& b) {
    // Sets drop repeats as well as order, so A, A, B equals B, A.
    return QSet<QString>(a.begin(), a.end()) == QSet<QString>(b.begin(), b.end());
}

QStringList DropdownMultiSelect::ordered(const QStringList& values) {
    QStringList out;
    for (const QString& v : values) {
        if (!out.contains(v))
            out.append(v);
    }
    return out;
}

} // namespace brakenvale
