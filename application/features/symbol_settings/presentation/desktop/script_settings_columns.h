#pragma once
// The script settings page's column descriptions: what each of its tables (Ban Script, Split
// Script, Roll Over and the Bonus and Dividend examples) shows and sorts by of each column. The
// page and its tests read them; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/symbol_settings/domain/script_setting.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace brakenvale::symbol_settings {

// What the Ban Script and Split Script tables ask of their page: whether a row is ticked, the
// ban of a row turned on or off by its switch, and the widget whose theme paints the switch.
struct ScriptSettingsTableHooks {
    std::function<bool(const ScriptSetting&)> isTicked;
    std::function<void(const ScriptSetting&, bool banned)> setBanned;
    QPointer<const QWidget> themeOf{};
};

// The symbol (its tick and its title; `tickAll` heads it), who banned it, when and by whom it
// changed, and its ban switch, which takes a tap on the whole cell. The dates, the user and the
// switch sort; the switch's text is "On" or "Off".
TableColumnDescriptions<ScriptSetting> banScriptColumns(ScriptSettingsTableHooks hooks, HeaderContent tickAll = {});

// The tick (`tickAll` heads it), the symbol (its title shown, its symbol sorted), its cut date
// and when and by whom it changed.
TableColumnDescriptions<ScriptSetting> splitScriptColumns(ScriptSettingsTableHooks hooks, HeaderContent tickAll = {});

// The exchange, the two symbols, "Yes" or "No" for an active mapping, its notes and when it
// changed ("MMM dd, yyyy HH:mm" in local time, sorted by the text as received).
TableColumnDescriptions<RolloverMapping> rolloverMappingColumns();

// The Bonus (`bonus`) or Dividend example: the user, the symbol, whole numbers centred (the
// quantities in the accent tone) and the ratio; each sorts by value.
TableColumnDescriptions<BonusDividendEntry> bonusDividendColumns(bool bonus);

} // namespace brakenvale::symbol_settings
