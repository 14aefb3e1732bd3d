/*
 * Builds the column lists of the page's tables, one function for each kind of row. The small
 * templates at the top make the parts that several tables share: the tick, the switch and the edit
 * and delete cell. Cells take their hooks, ticked ids and busy ids as copies when the columns are
 * built, so a change of these shows only after the owner has built the columns again. A tap
 * changes no data here: it calls a hook with the row or its id, and the owner does the rest.
 */
#include "features/exchange_settings/presentation/desktop/exchange_settings_columns.h"

#include "core/themes/theme_palette.h"
#include "features/exchange_settings/presentation/desktop/exchange_holiday_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_sequence_cards.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"

#include <QPainter>

namespace brakenvale::exchange_settings {

namespace {

QString estYesNo(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Text of blanks alone also becomes a dash; other text is returned untrimmed.
QString estOrDash(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

// A row's tick (ticked while `ticked` holds the row's id, `idOf`), flipped by `toggle` on a tap;
// on screen only. `aligned`: the cell takes its column's alignment.
template <class Row, class Ids>
TableColumnDescription<Row> espTickColumn(ViewTableColumn column, Ids ticked, qint64 (*idOf)(const Row&),
                                          std::function<void(qint64)> toggle, bool aligned) {
    // Read before `column` is moved into the description below. Without `aligned` it stays empty,
    // and the cell keeps the alignment that espCheckboxCell gave it.
    const auto alignment = aligned ? column.alignment : std::nullopt;
    return {.column = std::move(column),
            .cell =
                [ticked = std::move(ticked), idOf, toggle = std::move(toggle), alignment](const Row& r) {
                    // `ticked` is the copy taken when the column was built. Flipping an id through
                    // the hook does not alter it, so the tick changes on screen once the table
                    // gets new columns.
                    CellContent cell = espCheckboxCell(ticked.contains(idOf(r)));
                    if (alignment)
                        cell.alignment = alignment;
                    // The tap keeps the row's id and not a reference to the row, which may be gone
                    // by the time of the tap. An empty hook makes the tap do nothing.
                    cell.onTapAt = [toggle, id = idOf(r)](QPointF, QSizeF) {
                        if (toggle)
                            toggle(id);
                    };
                    return cell;
                },
            .exported = false};
}

// A row's switch centred in its cell, with its text; a tap runs `flip`, unless it stands still
// (`enabled` false).
CellContent espSwitchCell(bool on, bool enabled, const QString& text, std::function<void()> flip) {
    CellContent cell = CellContent::customCell(
        [on, enabled](QPainter& p, const QRectF& r, bool dark) {
            // The same 40 by 22 size as on the cards, centred: in a cell 90 wide the switch runs
            // from 25 to 65.
            const QRectF area(r.center().x() - 20, r.center().y() - 11, 40, 22);
            // A cell's painter is handed only the dark flag and has no widget to take a palette
            // from, as the cards do, so the palette is made from the flag.
            paintExchangeSettingsSwitch(p, area, on, enabled, ThemePalette(dark));
        },
        text);
    cell.alignment = Qt::AlignCenter;
    // A switch that stands still gets no tap handler at all. `flip` is called without a test, so
    // it must not be empty; the callers here pass a lambda that tests its own hook.
    if (enabled)
        cell.onTapAt = [flip = std::move(flip)](QPointF, QSizeF) { flip(); };
    return cell;
}

// "Edit | Delete" centred: the left half edits, the right half deletes; neither while the row is
// busy.
template <class Row>
TableColumnDescription<Row> espEditDeleteColumn(ViewTableColumn column, EditDeleteColumnHooks<Row> hooks) {
    // The text column supplies the words and the alignment; only its cell function is wrapped
    // below to add the tap and the key areas.
    TableColumnDescription<Row> actions = textColumnDescription<Row>(
        std::move(column), [](const Row&) { return QStringLiteral("Edit | Delete"); }, TextCellAlignment::column);
    // `shown` copies the old cell function before the assignment replaces it. Calling actions.cell
    // from inside the lambda instead would make it call itself.
    actions.cell = [shown = actions.cell, hooks](const Row& r) {
        CellContent cell = shown(r);
        // Whether the row is busy is settled when the cell is made and not at the tap, and the row
        // is copied so that the hooks get the values that were on screen.
        cell.onTapAt = [hooks, r, busy = hooks.busy && hooks.busy(r)](QPointF at, QSizeF size) {
            if (busy)
                return;
            // In a cell 160 wide, x below 80 edits, and 80 or more deletes. A hook that was not
            // given leaves its half without effect.
            const auto& act = at.x() < size.width() / 2 ? hooks.edit : hooks.remove;
            if (act)
                act(r);
        };
        // The same halves as the tap tests, edit first. If the split changes in one place it has
        // to change in the other, or the keys would mark one action and run the other.
        cell.keyParts = [](QSizeF size) {
            return QList<QRectF>{QRectF(0, 0, size.width() / 2, size.height()),
                                 QRectF(size.width() / 2, 0, size.width() / 2, size.height())};
        };
        return cell;
    };
    return actions;
}

} // namespace

TableColumnDescriptions<ExchangeSettingApiRecord> exchangeSwitchColumns(ExchangeSwitch kind, ViewTableColumn tick,
                                                                        ExchangeSwitchColumnHooks hooks) {
    using Record = ExchangeSettingApiRecord;
    using RecordColumn = TableColumnDescription<Record>;
    // Makes a column's text function out of one that reads an ExchangeSetting: the record is
    // turned into the row for this `kind` at every call. `text` is a plain function pointer, so
    // the lambdas handed in cannot capture anything.
    const auto rowText = [kind](QString (*text)(const ExchangeSetting&)) {
        return std::function<QString(const Record&)>([kind, text](const Record& r) { return text(espRowOf(r, kind)); });
    };
    QList<RecordColumn> out;
    out.append(espTickColumn<Record>(
        std::move(tick), hooks.ticked, [](const Record& r) { return r.id; }, hooks.toggle, true));
    RecordColumn exchange = textColumnDescription<Record>(espColumn("exchange", "EXCHANGE", 120),
                                                          rowText([](const ExchangeSetting& s) { return s.exchange; }),
                                                          TextCellAlignment::column);
    // Without the hook the name stays plain text. With it only the cell is replaced, and the rest
    // of the text column's description is left as it was.
    if (hooks.openDetail) {
        // The link cell is built apart from the text column, so the column's alignment is carried
        // over to it by hand, keeping the name under its heading.
        const auto shownAt = exchange.column.alignment;
        exchange.cell = [openDetail = hooks.openDetail, shownAt](const Record& r) {
            CellContent link = CellContent::linkCell(r.name, [openDetail, name = r.name] { openDetail(name); });
            link.alignment = shownAt;
            return link;
        };
    }
    out.append(std::move(exchange));
    // One column in the middle depends on the switch that the table is about; the tick, the
    // exchange and the two update columns are common to all four. There is no default branch, so a
    // new kind needs its own case here or its table has no value column.
    switch (kind) {
    case ExchangeSwitch::highLow:
        out.append(textColumnDescription<Record>(
            espColumn("betweenHighLow", "BETWEEN HIGH &\nLOW LIMIT PLACE", 300),
            rowText([](const ExchangeSetting& s) { return estYesNo(s.betweenHighLowLimitPlace); }),
            TextCellAlignment::column));
        break;
    case ExchangeSwitch::orderType:
        out.append(textColumnDescription<Record>(
            espColumn("orderType", "ORDER TYPE", 250),
            rowText([](const ExchangeSetting& s) { return s.orderType.join(QStringLiteral(", ")); }),
            TextCellAlignment::column));
        break;
    case ExchangeSwitch::oddLot:
        out.append(textColumnDescription<Record>(espColumn("oddLot", "ODD LOT", 200),
                                                 rowText([](const ExchangeSetting& s) { return estYesNo(s.oddLot); }),
                                                 TextCellAlignment::column));
        break;
    case ExchangeSwitch::allowTrade:
        out.append(textColumnDescription<Record>(espColumn("marketPriceType", "MARKET PRICE TYPE", 250),
                                                 rowText([](const ExchangeSetting& s) { return s.marketPriceType; }),
                                                 TextCellAlignment::column));
        break;
    }
    out.append(textColumnDescription<Record>(espColumn("updatedOn", "UPDATED ON", 280),
                                             rowText([](const ExchangeSetting& s) { return s.updatedOn; }),
                                             TextCellAlignment::column));
    out.append(textColumnDescription<Record>(espColumn("updatedBy", "UPDATED BY", 150),
                                             rowText([](const ExchangeSetting& s) { return s.updatedBy; }),
                                             TextCellAlignment::column));
    return TableColumnDescriptions<Record>(std::move(out));
}

TableColumnDescriptions<SymbolSetting> tradeDetailColumns(QList<qint64> ticked, std::function<void(qint64)> toggle,
                                                          HeaderContent tickAll) {
    // The heading text is empty because the header shows `tickAll`, the control for all rows, in
    // its place.
    ViewTableColumn box = espColumn("checkbox", "", 40, false, true);
    box.headerContent = std::move(tickAll);
    return TableColumnDescriptions<SymbolSetting>(
        {espTickColumn<SymbolSetting>(
             std::move(box), std::move(ticked), [](const SymbolSetting& r) { return r.symbolId; }, std::move(toggle),
             false),
         textColumnDescription<SymbolSetting>(
             espColumn("symbol", "SYMBOL", 180),
             [](const SymbolSetting& r) { return symbol_settings::SymbolSettingReader::displaySymbol(r); },
             TextCellAlignment::column),
         textColumnDescription<SymbolSetting>(
             espColumn("marketPriceType", "MARKET PRICE TYPE", 250),
             [](const SymbolSetting& r) { return mapTradeAttribute(r.tradeAttribute.trimmed()); },
             TextCellAlignment::column),
         textColumnDescription<SymbolSetting>(
             espColumn("updatedOn", "UPDATED ON", 280), [](const SymbolSetting& r) { return estOrDash(r.updatedOn); },
             TextCellAlignment::column),
         textColumnDescription<SymbolSetting>(
             espColumn("updatedBy", "UPDATED BY", 150), [](const SymbolSetting& r) { return estOrDash(r.updatedBy); },
             TextCellAlignment::column)});
}

TableColumnDescriptions<ExchangeMarketTiming> marketTimingColumns(MarketTimingColumnHooks hooks) {
    using Timing = ExchangeMarketTiming;
    using TimingColumn = TableColumnDescription<Timing>;
    // One copy of the map serves both slot columns. For an exchange without an entry QMap::value()
    // gives an empty list, so the two format functions have to cope with no slots.
    const QMap<qint64, QList<ExchangeSessionSlot>> slots = hooks.slotsByExchangeId;
    TimingColumn exchange = textColumnDescription<Timing>(
        espColumn("exchange", "EXCHANGE NAME", 140), [](const Timing& t) { return t.name; }, TextCellAlignment::column);
    // The name is a link in this table whether or not the hook is set; the test is made at the
    // tap. The whole timing is copied, since the hook takes the row and not just its id.
    exchange.cell = [openSlots = hooks.openSlots](const Timing& t) {
        return CellContent::linkCell(t.name, [openSlots, t] {
            if (openSlots)
                openSlots(t);
        });
    };
    // Shared by the switch cell's text and by the sort key, so that the column sorts by the same
    // word that the cell carries.
    const auto activeText = [](const Timing& t) { return t.isActive ? QStringLiteral("On") : QStringLiteral("Off"); };
    return TableColumnDescriptions<Timing>(
        {std::move(exchange),
         textColumnDescription<Timing>(
             espColumn("openDays", "OPEN DAYS", 240),
             [slots](const Timing& t) { return formatSessionSlotsOpenDaysColumn(slots.value(t.exchangeId)); },
             TextCellAlignment::column),
         textColumnDescription<Timing>(
             espColumn("timing", "MARKET TIMING SLOT", 320),
             [slots](const Timing& t) { return formatSessionSlotsTimingColumn(slots.value(t.exchangeId)); },
             TextCellAlignment::column),
         textColumnDescription<Timing>(
             espColumn("status", "STATUS", 90, true, true),
             [](const Timing& t) { return t.status.isEmpty() ? QStringLiteral("-") : t.status; },
             TextCellAlignment::column),
         textColumnDescription<Timing>(
             espColumn("crypto", "CRYPTO", 80, true, true), [](const Timing& t) { return estYesNo(t.isCrypto); },
             TextCellAlignment::column),
         TimingColumn{.column = espColumn("active", "OFF / ON", 90, false, true),
                      .cell =
                          [hooks, activeText](const Timing& t) {
                              // Only the row whose change is under way has its switch held still;
                              // the switches of the other exchanges can still be tapped.
                              return espSwitchCell(t.isActive, hooks.switching != t.exchangeId, activeText(t),
                                                   [setActive = hooks.setActive, t] {
                                                       // The hook gets the state asked for, the opposite of
                                                       // the one drawn: a row shown as on calls
                                                       // setActive(t, false). The switch itself moves only
                                                       // when the table is given a timing with the new
                                                       // state.
                                                       if (setActive)
                                                           setActive(t, !t.isActive);
                                                   });
                          },
                      .sortKey = [activeText](const Timing& t) { return SortValue(activeText(t)); }}});
}

TableColumnDescriptions<ExchangeHoliday> holidayColumns(ViewTableColumn tick, HolidayColumnHooks hooks) {
    using Holiday = ExchangeHoliday;
    using HolidayColumn = TableColumnDescription<Holiday>;
    // Copied by itself because the busy test needs no other hook. While nothing is being deleted
    // the optional is empty and equals no id, so no row is busy.
    const std::optional<qint64> deleting = hooks.deleting;
    // Built ahead of the list below, which moves it in as the last column.
    HolidayColumn actions =
        espEditDeleteColumn<Holiday>(espColumn("actions", "ACTIONS", 160, false, true),
                                     {.edit = hooks.edit, .remove = hooks.remove, .busy = [deleting](const Holiday& h) {
                                          return deleting == h.id;
                                      }});
    // The date and the two times go through the holiday dialog's text functions, so the table and
    // the dialog write them alike, with a dash where there is nothing to show. The tick works on
    // the holiday's own id, not the exchange's, as one exchange may have several holidays.
    return TableColumnDescriptions<Holiday>(
        {espTickColumn<Holiday>(
             std::move(tick), hooks.ticked, [](const Holiday& h) { return h.id; }, hooks.toggle, true),
         textColumnDescription<Holiday>(
             espColumn("exchange", "EXCHANGE NAME", 140), [](const Holiday& h) { return h.exchangeName; },
             TextCellAlignment::column),
         textColumnDescription<Holiday>(
             espColumn("name", "HOLIDAY NAME", 180), [](const Holiday& h) { return h.name; },
             TextCellAlignment::column),
         textColumnDescription<Holiday>(
             espColumn("date", "HOLIDAY DATE", 130), [](const Holiday& h) { return holidayDateText(h); },
             TextCellAlignment::column),
         textColumnDescription<Holiday>(
             espColumn("start", "START TIME (IST)", 160),
             [](const Holiday& h) { return holidayWallClockText(h.startAtIst); }, TextCellAlignment::column),
         textColumnDescription<Holiday>(
             espColumn("end", "END TIME (IST)", 160), [](const Holiday& h) { return holidayWallClockText(h.endAtIst); },
             TextCellAlignment::column),
         std::move(actions)});
}

TableColumnDescriptions<DefaultSymbol> defaultSymbolColumns(bool withExchange, DefaultSymbolColumnHooks hooks,
                                                            HeaderContent tickAll) {
    using SymbolColumn = TableColumnDescription<DefaultSymbol>;
    ViewTableColumn box = espColumn("checkbox", "", 40, false, true);
    box.headerContent = std::move(tickAll);
    QList<SymbolColumn> out;
    out.append(espTickColumn<DefaultSymbol>(
        std::move(box), hooks.ticked, [](const DefaultSymbol& d) { return d.symbolId; }, hooks.toggle, false));
    // The exchange column is worth its width only when the rows can come from different exchanges;
    // the caller decides, and the columns after it keep their order either way.
    if (withExchange)
        out.append(textColumnDescription<DefaultSymbol>(
            espColumn("exchange", "EXCHANGE", 140), [](const DefaultSymbol& d) { return d.exchange; },
            TextCellAlignment::column));
    out.append(textColumnDescription<DefaultSymbol>(
        espColumn("symbol", "SYMBOL", 180), [](const DefaultSymbol& d) { return d.symbol; },
        TextCellAlignment::column));
    out.append(textColumnDescription<DefaultSymbol>(
        espColumn("updatedOn", "UPDATED ON", 280), [](const DefaultSymbol& d) { return d.updatedOn; },
        TextCellAlignment::column));
    out.append(textColumnDescription<DefaultSymbol>(
        espColumn("updatedBy", "UPDATED BY", 180), [](const DefaultSymbol& d) { return d.updatedBy; },
        TextCellAlignment::column));
    // Gives both the switch cell's text and the sort key, as activeText does for the market
    // timings.
    const auto onOff = [](const DefaultSymbol& d) {
        return d.showInWatchlist ? QStringLiteral("On") : QStringLiteral("Off");
    };
    out.append({.column = espColumn("showInWatchlist", "SHOW IN WATCHLIST", 150, false),
                .cell =
                    [hooks, onOff](const DefaultSymbol& d) {
                        // Two things hold the switch still: `saving` stops it in every row, while
                        // `updating` stops only the row with that symbol id. With updating at 7
                        // and no save running, symbol 8 can still be switched.
                        return espSwitchCell(
                            d.showInWatchlist, !hooks.saving && hooks.updating != d.symbolId, onOff(d),
                            [set = hooks.setShownInWatchlist, id = d.symbolId, on = d.showInWatchlist] {
                                if (set)
                                    set(id, !on);
                            });
                    },
                .sortKey = [onOff](const DefaultSymbol& d) { return SortValue(onOff(d)); }});
    return TableColumnDescriptions<DefaultSymbol>(std::move(out));
}

TableColumnDescriptions<ExchangeSettingApiRecord>
addExchangeColumns(EditDeleteColumnHooks<ExchangeSettingApiRecord> hooks) {
    using Record = ExchangeSettingApiRecord;
    // No tick column here: these rows are handled one at a time through the last column. The
    // creation time goes through the same formatter that the page uses for update times, and the
    // sequence is turned into plain digits.
    return TableColumnDescriptions<Record>(
        {textColumnDescription<Record>(
             espColumn("name", "EXCHANGE NAME", 200), [](const Record& r) { return r.name; },
             TextCellAlignment::column),
         textColumnDescription<Record>(
             espColumn("type", "TYPE", 110), [](const Record& r) { return r.type; }, TextCellAlignment::column),
         textColumnDescription<Record>(
             espColumn("sequence", "SEQUENCE", 110, true, true),
             [](const Record& r) { return QString::number(r.sequence); }, TextCellAlignment::column),
         textColumnDescription<Record>(
             espColumn("createdOn", "CREATED ON", 240),
             [](const Record& r) { return formatUpdatedOnForUi(r.createdAt); }, TextCellAlignment::column),
         textColumnDescription<Record>(
             espColumn("createdBy", "CREATED BY", 160), [](const Record& r) { return r.createdBy.username; },
             TextCellAlignment::column),
         espEditDeleteColumn<Record>(espColumn("actions", "ACTION", 100, false, true), std::move(hooks))});
}

TableColumnDescriptions<SymbolSetting> addSymbolColumns(EditDeleteColumnHooks<SymbolSetting> hooks) {
    using Symbol = SymbolSetting;
    // Texts that may be missing go through estOrDash(), so an empty field is told apart from a
    // cell that failed to draw, and the two flags read Yes or No. The lot size comes from
    // SymbolSettingReader as a whole number and is not read off the record here.
    return TableColumnDescriptions<Symbol>(
        {textColumnDescription<Symbol>(
             espColumn("exchange", "EXCHANGE", 120), [](const Symbol& r) { return estOrDash(r.exchangeName); },
             TextCellAlignment::column),
         textColumnDescription<Symbol>(
             espColumn("symbol", "SYMBOL", 150), [](const Symbol& r) { return estOrDash(r.symbol); },
             TextCellAlignment::column),
         textColumnDescription<Symbol>(
             espColumn("title", "TITLE", 180), [](const Symbol& r) { return estOrDash(r.title); },
             TextCellAlignment::column),
         textColumnDescription<Symbol>(
             espColumn("description", "DESCRIPTION", 220), [](const Symbol& r) { return estOrDash(r.description); },
             TextCellAlignment::column),
         textColumnDescription<Symbol>(
             espColumn("lotSize", "LOT SIZE", 100),
             [](const Symbol& r) { return QString::number(symbol_settings::SymbolSettingReader::lotSizeInt(r)); },
             TextCellAlignment::column),
         textColumnDescription<Symbol>(
             espColumn("status", "STATUS", 100, true, true), [](const Symbol& r) { return estOrDash(r.status); },
             TextCellAlignment::column),
         textColumnDescription<Symbol>(
             espColumn("watchlist", "WATCHLIST", 110), [](const Symbol& r) { return estYesNo(r.defaultInWatchlist); },
             TextCellAlignment::column),
         textColumnDescription<Symbol>(
             espColumn("allowTrade", "ALLOW TRADE", 120), [](const Symbol& r) { return estYesNo(r.allowTrade); },
             TextCellAlignment::column),
         espEditDeleteColumn<Symbol>(espColumn("actions", "ACTION", 120, false, true), std::move(hooks))});
}

} // namespace brakenvale::exchange_settings
