#pragma once
// The symbol settings table's column description: what it shows and sorts by of each column. The
// page and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace brakenvale {
class NetworkImageCache;
}

namespace brakenvale::symbol_settings {

// What the table asks of its page: the ticked rows (a tap on a box is the row's tap, which
// toggles it), the tick-all box, the symbols' pictures and the ones that did not load, the edit of
// a row and the widget whose theme paints the mark of a missing picture.
struct SymbolSettingsTableHooks {
    std::function<bool(const SymbolSetting&)> isTicked{};
    std::function<bool()> allTicked{};
    std::function<void()> toggleAll{};
    std::function<NetworkImageCache*()> images{};
    std::function<bool(const QString& url)> imageFailed{};
    std::function<void(const SymbolSetting&)> edit{};
    QPointer<const QWidget> themeOf{};
};

// The tick, the picture ("—" for no address, a blank while it loads), the symbol's exchange,
// title (its symbol when blank), dates, trading symbol, lot size, trade attribute ("Full" in the
// accent, any other in the negative), "Yes"/"No" flags, tick size, status and the edit link. The
// texts sort as shown: a lot size of 100 before one of 25.
TableColumnDescriptions<SymbolSetting> symbolSettingsColumns(SymbolSettingsTableHooks hooks = {});

} // namespace brakenvale::symbol_settings
