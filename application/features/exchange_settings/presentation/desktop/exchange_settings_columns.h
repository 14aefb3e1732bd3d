#pragma once
// The exchange settings tabs' column descriptions: what each tab's table shows and sorts by of
// each column. The tabs and their tests read them; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QMap>
#include <QSet>

#include <functional>
#include <optional>

namespace brakenvale::exchange_settings {

// What a switch tab's exchange list asks of it: its ticked rows, a row's tick flipped, and (the
// Allow Trade tab's symbol view) an exchange's symbols opened from its name.
struct ExchangeSwitchColumnHooks {
    QSet<qint64> ticked{};
    std::function<void(qint64 id)> toggle;
    std::function<void(const QString& exchange)> openDetail; // none: the name is plain text
};

// The tick (`tick`: the tab's tick column with its tick-all header; on screen only), the exchange,
// the switch's own column ("Yes"/"No", the order types, the market price type) and when and by
// whom it changed. Each sorts by the text it shows (the exchange by the setting's own name).
TableColumnDescriptions<ExchangeSettingApiRecord> exchangeSwitchColumns(ExchangeSwitch kind, ViewTableColumn tick,
                                                                        ExchangeSwitchColumnHooks hooks = {});

// One exchange's symbols in the Allow Trade tab: the tick (`ticked`, flipped by `toggle`; `tickAll`
// heads it, on screen only), the symbol, its trade attribute and when and by whom it changed
// ("-" for none), each sorted by its text.
TableColumnDescriptions<SymbolSetting> tradeDetailColumns(QList<qint64> ticked = {},
                                                          std::function<void(qint64 symbolId)> toggle = {},
                                                          HeaderContent tickAll = {});

// What the market timing table asks of its tab: the slots of each exchange, a timing's slots
// opened from its name, its switch turned, and the exchange whose switch is being turned.
struct MarketTimingColumnHooks {
    QMap<qint64, QList<ExchangeSessionSlot>> slotsByExchangeId{};
    std::function<void(const ExchangeMarketTiming&)> openSlots;
    std::function<void(const ExchangeMarketTiming&, bool on)> setActive;
    std::optional<qint64> switching{};
};

// The exchange (a link to its slots), its open days and timing slots, its status ("-" for none),
// "Yes"/"No" crypto and its switch ("On"/"Off"; still while it turns). Each sorts by its text.
TableColumnDescriptions<ExchangeMarketTiming> marketTimingColumns(MarketTimingColumnHooks hooks = {});

// What the holiday table asks of its tab: its ticked rows, a row's tick flipped, a holiday's edit
// and delete, and the holiday being deleted.
struct HolidayColumnHooks {
    QSet<qint64> ticked{};
    std::function<void(qint64 id)> toggle;
    std::function<void(const ExchangeHoliday&)> edit;
    std::function<void(const ExchangeHoliday&)> remove;
    std::optional<qint64> deleting{};
};

// The tick (`tick`: the tab's tick column with its tick-all header; on screen only), the exchange,
// the holiday's name and date, its start and end (IST wall clock) and "Edit | Delete" (the left
// half edits, the right half deletes; neither while the holiday is being deleted). Each sorts by
// its text.
TableColumnDescriptions<ExchangeHoliday> holidayColumns(ViewTableColumn tick, HolidayColumnHooks hooks = {});

// What the default symbols table asks of its tab: its ticked symbols, a tick flipped, a symbol's
// watchlist switch turned, and whether switches stand still (a save runs, or this symbol's turns).
struct DefaultSymbolColumnHooks {
    QList<qint64> ticked{};
    std::function<void(qint64 symbolId)> toggle;
    std::function<void(qint64 symbolId, bool on)> setShownInWatchlist;
    bool saving = false;
    std::optional<qint64> updating{};
};

// The tick (`tickAll` heads it; on screen only), the exchange (`withExchange`: the list of every
// exchange), the symbol, when and by whom it changed and its watchlist switch ("On"/"Off"). Each
// sorts by its text.
TableColumnDescriptions<DefaultSymbol> defaultSymbolColumns(bool withExchange, DefaultSymbolColumnHooks hooks = {},
                                                            HeaderContent tickAll = {});

// What a list with "Edit | Delete" asks of its tab: a row's edit and delete, and whether the row is
// busy (being updated or deleted), when neither runs.
template <class Row>
struct EditDeleteColumnHooks {
    std::function<void(const Row&)> edit;
    std::function<void(const Row&)> remove;
    std::function<bool(const Row&)> busy;
};

// The exchanges: the name, type, sequence (sorted as text), when and by whom it was created and
// "Edit | Delete" (the left half edits, the right half deletes). Each sorts by its text.
TableColumnDescriptions<ExchangeSettingApiRecord>
addExchangeColumns(EditDeleteColumnHooks<ExchangeSettingApiRecord> hooks = {});

// The admin's symbols: the exchange, symbol, title, description ("-" for none), the whole lot
// size, the status ("-" for none), "Yes"/"No" in the watchlist and allowed to trade, and
// "Edit | Delete". Each sorts by its text.
TableColumnDescriptions<SymbolSetting> addSymbolColumns(EditDeleteColumnHooks<SymbolSetting> hooks = {});

} // namespace brakenvale::exchange_settings
