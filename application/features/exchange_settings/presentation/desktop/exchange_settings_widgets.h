#pragma once

#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/view_table_column.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

class QLayout;
class QLineEdit;
class QWidget;

namespace brakenvale {
class AppDropdown;
}

namespace brakenvale::exchange_settings {

class ExchangeSettingsBloc;
struct ExchangeSettingsState;

// The pieces every tab of the exchange settings page builds with.

// The switch that one of the High Low, Order Type, Odd Lot and Allow Trade tabs sets.
enum class ExchangeSwitch { highLow, orderType, oddLot, allowTrade };

// A warning toast over `context`.
void espWarn(QWidget* context, const QString& message);
// A text field `width` wide with its hint, added to `into`; its edit is named `name` + "Edit".
QLineEdit* espInput(const QString& name, const QString& hint, double width, QWidget* parent, QLayout* into);
// Keeps `choice`'s pick in `kept` (a member of the tab that owns the dropdown) and shows it; an
// empty pick changes nothing.
void espKeepChoice(AppDropdown* choice, QString* kept);
// A 200-wide "Search" field with its icon, added to `into`.
QLineEdit* espSearch(const QString& name, QWidget* parent, QLayout* into);
// A row's checkbox, drawn ticked or not; its text is the box character for readers.
CellContent espCheckboxCell(bool checked);
// The tick column (`width` wide): its header box is ticked while `allTicked` says every row shown
// is ticked, and a tap on it runs `onTap`.
ViewTableColumn espSelectColumn(double width, std::function<bool()> allTicked, std::function<void()> onTap);
// The tick column over the rows a tab shows (`shown()`): ticked while there is one and each is in
// `*selected` by its id; a tap runs `onTap`. Neither asks anything once `owner` (the tab that holds
// `selected`) is gone.
template <class Shown>
ViewTableColumn espSelectColumn(double width, QObject* owner, Shown shown, const QSet<qint64>* selected,
                                std::function<void()> onTap) {
    const QPointer<QObject> self(owner);
    return espSelectColumn(
        width,
        [self, shown, selected] {
            if (!self)
                return false;
            const auto rows = shown();
            return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(),
                                                  [selected](const auto& r) { return selected->contains(r.id); });
        },
        [self, onTap = std::move(onTap)] {
            if (self)
                onTap();
        });
}
// The rows the page's search shows: every row for an empty query, else those whose texts, joined
// by a space and in lower case, hold `lowerCaseQuery`. `textsOf(row)` gives a row's texts.
template <class Row, class TextsOf>
QList<Row> espRowsMatching(const QList<Row>& rows, const QString& lowerCaseQuery, TextsOf textsOf) {
    if (lowerCaseQuery.isEmpty())
        return rows;
    QList<Row> shown;
    for (const Row& row : rows) {
        const QStringList texts = textsOf(row);
        if (texts.join(QLatin1Char(' ')).toLower().contains(lowerCaseQuery))
            shown.append(row);
    }
    return shown;
}
// A column, centred (the tick, the sequence, the actions, the switches and the short states) or
// to the left.
ViewTableColumn espColumn(const char* key, const char* title, double width, bool sortable = true, bool centred = false);

// The "Delete <name>?" dialog titled `title`, asking for a remark in the edit named `remarkEditName`:
// Delete hands the remark to `send` and Cancel closes, both only while `deleting` says no delete of
// this record runs; the dialog closes on the first success after its delete ran.
void espOpenRemarkDelete(QWidget* context, ExchangeSettingsBloc* bloc, const QString& title, const QString& name,
                         const QString& remarkEditName, std::function<bool(const ExchangeSettingsState&)> deleting,
                         std::function<void(const QString& remark)> send);

// A switch tab's row of an exchange record.
ExchangeSetting espRowOf(const ExchangeSettingApiRecord& record, ExchangeSwitch kind);

} // namespace brakenvale::exchange_settings
