#pragma once

#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/view_table_column.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"

#include <QString>

#include <functional>

class QLayout;
class QLineEdit;
class QWidget;

namespace brakenvale::exchange_settings {

// The pieces every tab of the exchange settings page builds with.

// A warning toast over `context`.
void espWarn(QWidget* context, const QString& message);
// A text field `width` wide with its hint, added to `into`; its edit is named `name` + "Edit".
QLineEdit* espInput(const QString& name, const QString& hint, double width, QWidget* parent, QLayout* into);
// A 200-wide "Search" field with its icon, added to `into`.
QLineEdit* espSearch(const QString& name, QWidget* parent, QLayout* into);
// A row's checkbox, drawn ticked or not; its text is the box character for readers.
CellContent espCheckboxCell(bool checked);
// The tick column (`width` wide): its header box is ticked while `allTicked` says every row shown
// is ticked, and a tap on it runs `onTap`.
ViewTableColumn espSelectColumn(double width, std::function<bool()> allTicked, std::function<void()> onTap);
// A column; the checkbox, sequence, actions and status columns are centred, the rest left.
ViewTableColumn espColumn(const char* key, const char* title, double width, bool sortable = true);

// A switch tab's row of an exchange record (`tab` one of the page's switch tabs).
ExchangeSetting espRowOf(const ExchangeSettingApiRecord& record, int tab);

} // namespace brakenvale::exchange_settings
