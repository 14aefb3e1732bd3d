// The exchange settings page's Market Timing tab and the Allow Trade tab's symbol view of one exchange.
#include "features/exchange_settings/presentation/desktop/exchange_settings_page.h"

#include "features/exchange_settings/presentation/desktop/exchange_edit_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_holiday_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_schedule_form.h"
#include "features/exchange_settings/presentation/desktop/exchange_sequence_cards.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"
#include "features/exchange_settings/presentation/desktop/holiday_settings_tab.h"

#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc_support.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/symbol_edit_opener.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace brakenvale::exchange_settings {

// The Market Timing tab: every exchange, or the one chosen.
QWidget* ExchangeSettingsPage::buildMarketTimingBar() {
    // Qt deletes the panel with its parent m_toolbars. renderMarketTimings uses the dropdown and
    // the count label without a null check, so the bar has to be built before that first runs.
    auto* timingPanel = new QWidget(m_toolbars);
    auto* timingRow = new QHBoxLayout(timingPanel);
    timingRow->setContentsMargins(0, 0, 0, 0);
    m_timingExchangeChoice = new AppDropdown(
        {.hint = QStringLiteral("Exchange"), .width = 180, .height = 35, .label = QStringLiteral("Exchange")},
        timingPanel);
    m_timingExchangeChoice->setObjectName(QStringLiteral("marketTimingExchange"));
    connect(m_timingExchangeChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (value.isEmpty())
            return;
        // All is sent as an event without an id, which is how the filter is lifted. It is tested
        // before the names, so this entry never reaches the lookup below.
        if (value == u"All") {
            m_bloc->add(UpdateMarketTimingFiltersEvent{});
            return;
        }
        // The name is turned back into an id through the bloc's records, and the first match wins.
        // The dropdown's value is not set here; renderMarketTimings sets it from the bloc state,
        // so the state decides what is shown as chosen.
        for (const ExchangeSettingApiRecord& r : m_bloc->state().exchangeRecords)
            if (r.name == value) {
                m_bloc->add(UpdateMarketTimingFiltersEvent{r.id});
                return;
            }
    });
    timingRow->addWidget(m_timingExchangeChoice, 0, Qt::AlignBottom);
    timingRow->addStretch(1);
    m_timingCount = new QLabel(timingPanel);
    timingRow->addWidget(m_timingCount, 0, Qt::AlignBottom);
    return timingPanel;
}

// Draws the tab from the bloc state: first the dropdown, then the rows that pass m_filter, then
// either a placeholder or the table. The exchange filter is kept in the bloc, while the text
// filter is applied here on each render.
void ExchangeSettingsPage::renderMarketTimings() {
    const ExchangeSettingsState& s = m_bloc->state();
    QStringList choices{QStringLiteral("All")};
    // All stays chosen when no exchange is set in the state, and also when the id set there
    // belongs to none of the records.
    QString chosen = QStringLiteral("All");
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords) {
        choices.append(r.name);
        if (s.marketTimingExchangeId == r.id)
            chosen = r.name;
    }
    // The items are replaced only when the names have changed, so an ordinary render does not
    // disturb the dropdown.
    if (choices != m_timingExchangeChoices) {
        m_timingExchangeChoices = choices;
        m_timingExchangeChoice->setItems(choices);
    }
    if (m_timingExchangeChoice->options().value != chosen)
        m_timingExchangeChoice->setValue(chosen);
    // This counts the timings in the state, before m_filter is applied, so it can be higher than
    // the number of rows shown.
    m_timingCount->setText(QStringLiteral("RECORD : ") + QString::number(s.marketTimings.size()));

    // The slots are held by value because the lambdas below end up in the table's row source and
    // run after this method has returned. QMap shares its data implicitly, so the copies cost
    // little. An exchange without an entry gives an empty slot list.
    const QMap<qint64, QList<ExchangeSessionSlot>> slots = s.marketTimingSessionSlotsByExchangeId;
    const auto daysOf = [slots](const ExchangeMarketTiming& t) {
        return formatSessionSlotsOpenDaysColumn(slots.value(t.exchangeId));
    };
    const auto timesOf = [slots](const ExchangeMarketTiming& t) {
        return formatSessionSlotsTimingColumn(slots.value(t.exchangeId));
    };
    QList<ExchangeMarketTiming> rows;
    for (const ExchangeMarketTiming& t : s.marketTimings) {
        // The filter looks through one lower-case line made of all the columns, so m_filter has to
        // be in lower case itself. The words "crypto yes" find the crypto exchanges, which a bare
        // "yes" in the column could not tell apart. Parts of words match too: "on" finds active
        // exchanges but also one named London.
        const QStringList parts{t.name,
                                daysOf(t),
                                timesOf(t),
                                t.status,
                                t.isCrypto ? QStringLiteral("crypto yes") : QStringLiteral("crypto no"),
                                t.isActive ? QStringLiteral("on") : QStringLiteral("off")};
        if (m_filter.isEmpty() || parts.join(QLatin1Char(' ')).toLower().contains(m_filter))
            rows.append(t);
    }
    QString placeholder;
    // Loading comes first here, so rows already held are hidden during a read.
    if (s.marketTimingsLoading)
        placeholder = QStringLiteral("Loading...");
    else if (rows.isEmpty())
        placeholder = QStringLiteral("No data found");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(placeholder.isEmpty());
    if (!placeholder.isEmpty())
        return;

    ++m_generation;
    QPointer<ExchangeSettingsPage> self(this);
    // The id is copied out of the state, so the cells describe the moment of this render, and a
    // later change shows only after the next one.
    const std::optional<qint64> switching = s.marketTimingStatusUpdatingId;
    TableRows<ExchangeMarketTiming>::Functions f;
    f.rowKey = [](const ExchangeMarketTiming& t) { return QString::number(t.exchangeId); };
    // Cells and sorting share this text. A dash for a missing status exists only here and not in
    // the filter line above, so typing a dash does not search for it.
    auto text = [daysOf, timesOf](const ExchangeMarketTiming& t, const QString& k) -> QString {
        if (k == u"exchange")
            return t.name;
        if (k == u"openDays")
            return daysOf(t);
        if (k == u"timing")
            return timesOf(t);
        if (k == u"status")
            return t.status.isEmpty() ? QStringLiteral("-") : t.status;
        if (k == u"crypto")
            return t.isCrypto ? QStringLiteral("Yes") : QStringLiteral("No");
        if (k == u"active")
            return t.isActive ? QStringLiteral("On") : QStringLiteral("Off");
        return {};
    };
    f.cellBuilder = [self, text, switching](const ExchangeMarketTiming& t, const ViewTableColumn& c) -> CellContent {
        // The link keeps its own copy of the timing, so the dialog opens with the values as they
        // were when the row was built.
        if (c.id == u"exchange")
            return CellContent::linkCell(t.name, [self, t] {
                if (self)
                    openMarketTimingSlotsDialog(self, self->m_bloc.get(), t);
            });
        if (c.id == u"active") {
            // Only the row whose status is being updated is disabled. When no update runs, the
            // optional is empty and differs from each id, so all switches are enabled.
            const bool enabled = switching != t.exchangeId;
            CellContent cell = CellContent::customCell(
                [on = t.isActive, enabled](QPainter& p, const QRectF& r, bool dark) {
                    // The switch is 40 by 22 and centred in the cell. In a cell 100 wide and 40
                    // high that starts at 0, 0, the centre is 50, 20 and the switch begins at 30,
                    // 9.
                    const QRectF area(r.center().x() - 20, r.center().y() - 11, 40, 22);
                    paintExchangeSettingsSwitch(p, area, on, enabled, ThemePalette(dark));
                },
                text(t, c.id));
            cell.alignment = Qt::AlignCenter;
            // A disabled switch gets no tap handler at all, so a second tap during the update has
            // no effect.
            if (enabled)
                cell.onTapAt = [self, t](QPointF, QSizeF) {
                    if (self)
                        self->m_bloc->add(LoadMarketTimingsEvent{t, !t.isActive});
                };
            return cell;
        }
        CellContent cell = CellContent::textCell(text(t, c.id));
        cell.alignment = c.alignment;
        return cell;
    };
    f.sortValue = [text](const ExchangeMarketTiming& t, const QString& k) -> SortValue { return text(t, k); };
    m_table->setRows(std::make_shared<TableRows<ExchangeMarketTiming>>(
                         std::vector<ExchangeMarketTiming>(rows.begin(), rows.end()), std::move(f)),
                     m_generation);
}

// Switches the tab from the exchange list to one exchange's symbols. The state of an earlier visit
// is cleared first, so its symbols and ticks cannot appear under the new name.
void ExchangeSettingsPage::openTradeDetail(const QString& exchange) {
    std::optional<qint64> id;
    // The table hands over a name, and the first record with that name supplies the id.
    for (const ExchangeSettingApiRecord& r : m_bloc->state().exchangeRecords)
        if (r.name == exchange) {
            id = r.id;
            break;
        }
    m_detailName = exchange;
    m_detailId = id;
    m_detailSymbols.clear();
    m_detailSelection.clear();
    // This makes renderTradeDetail install the symbol columns the next time it has rows to show.
    m_detailColumns = false;
    // Each opening gets its own number. A read still running for the exchange viewed before
    // carries the older number, and its reply is dropped.
    const quint64 visit = ++m_detailVisit;
    // An id of 0 is treated like a missing one. The name stays set, so the view still shows which
    // exchange was asked for, but no read is started.
    if (!id || *id == 0) {
        AppToast::show(this, {.message = QStringLiteral("Exchange id missing."), .tone = SnackBarTone::error});
        render();
        return;
    }
    loadTradeDetail(QPointer<ExchangeSettingsPage>(this), visit, false);
}

// Goes back to the exchange list and drops everything that belonged to the visit.
void ExchangeSettingsPage::closeTradeDetail() {
    m_detailName.reset();
    m_detailId.reset();
    m_detailSymbols.clear();
    m_detailSelection.clear();
    // The flag has to be cleared here, because a read that is still running returns early once the
    // visit number has changed and never reaches its own reset.
    m_detailLoading = false;
    ++m_detailVisit;
    // renderTradeDetail replaced the table's columns with its own, so those of the exchange list
    // are put back before the render.
    m_table->setColumns({selectColumn(), espColumn("exchange", "EXCHANGE", 120),
                         espColumn("marketPriceType", "MARKET PRICE TYPE", 250),
                         espColumn("updatedOn", "UPDATED ON", 280), espColumn("updatedBy", "UPDATED BY", 150)});
    render();
}

// Every symbol of the exchange, all of them ticked; `quietly` keeps the rows shown while it reads.
QCoro::Task<> ExchangeSettingsPage::loadTradeDetail(QPointer<ExchangeSettingsPage> self, quint64 visit, bool quietly) {
    if (!self || !self->m_symbols || !self->m_detailId)
        co_return;
    if (!quietly) {
        self->m_detailLoading = true;
        self->render();
    }
    // The local copy keeps the source alive through the wait, even if the page is destroyed
    // meanwhile.
    std::shared_ptr<symbol_settings::SymbolMasterSource> source = self->m_symbols;
    auto read = source->fetchAllSymbolSettingsForExchange(*self->m_detailId, self->m_detailName.value_or(QString()));
    const Result<QList<SymbolSetting>> symbols = co_await read;
    if (!self || self->m_detailVisit != visit)
        co_return; // the view was closed or opened for another exchange meanwhile
    self->m_detailLoading = false;
    // A failed read empties the view even when it was a quiet one, so rows that could not be
    // confirmed do not stay on screen and cannot be submitted.
    if (!symbols) {
        self->m_detailSymbols.clear();
        self->m_detailSelection.clear();
        AppToast::show(self, {.message = symbols.failure().message(), .tone = SnackBarTone::error});
        self->render();
        co_return;
    }
    self->m_detailSymbols = symbols.value();
    // This also holds for the quiet read after a save: symbols that were unticked before it come
    // back ticked.
    self->m_detailSelection.clear();
    for (const SymbolSetting& symbol : self->m_detailSymbols)
        self->m_detailSelection.append(symbol.symbolId);
    self->render();
}

// Gives the symbols that pass m_filter, in their loaded order; an empty filter passes them all.
// The rows, the record count and the header checkbox all use this method, so they agree on what is
// shown.
QList<SymbolSetting> ExchangeSettingsPage::tradeDetailRows() const {
    QList<SymbolSetting> rows;
    for (const SymbolSetting& symbol : m_detailSymbols) {
        // The filter looks at the displayed symbol name and the mapped attribute instead of the
        // raw values, so people can search for what they read in the table.
        const QStringList parts{symbol_settings::SymbolSettingReader::displaySymbol(symbol),
                                mapTradeAttribute(symbol.tradeAttribute.trimmed()), symbol.updatedOn, symbol.updatedBy};
        if (m_filter.isEmpty() || parts.join(QLatin1Char(' ')).toLower().contains(m_filter))
            rows.append(symbol);
    }
    return rows;
}

// Sends the chosen attribute for the ticked symbols after a confirmation. The selection and the
// attribute are read when the answer comes, not when the dialog opens.
void ExchangeSettingsPage::submitTradeDetail() {
    if (m_detailSaving)
        return;
    QPointer<ExchangeSettingsPage> self(this);
    ConfirmActionDialog::confirmUpdate(this, [self] {
        // The saving flag is tested again because the dialog leaves time for another submit to
        // have started since the first test.
        if (!self || self->m_detailSaving)
            return;
        if (self->m_detailSelection.isEmpty()) {
            AppToast::show(self, {.message = QStringLiteral("Select at least one symbol to update."),
                                  .tone = SnackBarTone::error});
            return;
        }
        const QString choice = self->m_attribute.trimmed();
        // The label is turned into the value the server gets: Close becomes CLOSE and Block
        // becomes BLOCK. Any other choice, an empty one included, becomes FULL.
        const QString attribute = choice == u"Close"   ? QStringLiteral("CLOSE")
                                  : choice == u"Block" ? QStringLiteral("BLOCK")
                                                       : QStringLiteral("FULL");
        QJsonArray items;
        // The selection decides what is sent and not the visible rows, so a ticked symbol hidden
        // by the filter is included. An id that is no longer among the loaded symbols adds
        // nothing, which is why the array can still be empty afterwards.
        for (qint64 id : self->m_detailSelection)
            for (const SymbolSetting& symbol : self->m_detailSymbols)
                if (symbol.symbolId == id) {
                    // Title and trade permission go along with the values they already have; only
                    // the attribute carries the new choice.
                    items.append(QJsonObject{{QStringLiteral("symbol_id"), id},
                                             {QStringLiteral("trade_attribute"), attribute},
                                             {QStringLiteral("title"), symbol.title},
                                             {QStringLiteral("symbol_title"), symbol.title},
                                             {QStringLiteral("allow_trade"), symbol.allowTrade}});
                    break;
                }
        if (items.isEmpty()) {
            AppToast::show(self, {.message = QStringLiteral("Nothing to update."), .tone = SnackBarTone::error});
            return;
        }
        sendTradeDetail(self, self->m_detailVisit, items);
    });
}

// Writes the items, reports the outcome, and then refreshes the view if it is still the one the
// write was started from.
QCoro::Task<> ExchangeSettingsPage::sendTradeDetail(QPointer<ExchangeSettingsPage> self, quint64 visit,
                                                    QJsonArray items) {
    if (!self || !self->m_symbols)
        co_return;
    // The flag is set before the first wait, so a further submit is turned away for as long as the
    // write runs.
    self->m_detailSaving = true;
    self->render();
    std::shared_ptr<symbol_settings::SymbolMasterSource> source = self->m_symbols;
    // Name and id are copied because closeTradeDetail may clear the members while the write is
    // under way.
    const std::optional<QString> exchange = self->m_detailName;
    const std::optional<qint64> exchangeId = self->m_detailId;
    auto write = source->bulkUpdateSymbols(items, exchange, exchangeId);
    const Result<symbol_settings::SymbolBulkUpdateResult> result = co_await write;
    // Only the page is checked here and not the visit. The outcome should be told even if the view
    // was left, and the saving flag must be cleared or no later submit would get through.
    if (!self)
        co_return;
    self->m_detailSaving = false;
    // There are two ways to fail: no usable reply, or a reply that itself reports no success. The
    // message is taken from whichever of the two applies.
    if (!result || !result.value().success) {
        AppToast::show(self, {.message = result ? result.value().message : result.failure().message(),
                              .tone = SnackBarTone::error});
        self->render();
        co_return;
    }
    const symbol_settings::SymbolBulkUpdateResult& done = result.value();
    // A write can succeed in part. At most three failures are spelled out to keep the toast short,
    // while the number covers all of them: with five failures it says "(5 failed)" and lists the
    // first three.
    if (done.hasFailures()) {
        QStringList firstFailures;
        for (const auto& failure : done.failures.mid(0, 3))
            firstFailures.append(failure.symbolId + QStringLiteral(": ") + failure.reason);
        AppToast::show(self, {.message = done.message + QStringLiteral(" (") + QString::number(done.failures.size()) +
                                         QStringLiteral(" failed). ") + firstFailures.join(QStringLiteral("; ")),
                              .tone = SnackBarTone::warning});
    } else {
        AppToast::show(self, {.message = done.message, .tone = SnackBarTone::success});
    }
    self->render();
    // The quiet read brings in the stored values without hiding the rows. If the view was closed
    // or opened again during the write, the numbers differ and no read is started.
    if (self->m_detailVisit == visit)
        loadTradeDetail(self, visit, true);
}

// Draws the symbol view from the detail fields. Ticks are part of the row data, so each change of
// the selection comes back through here.
void ExchangeSettingsPage::renderTradeDetail() {
    m_detailTitle->setText(QStringLiteral("Trade Settings  (") + m_detailName.value_or(QString()) +
                           QStringLiteral(")"));
    const QList<SymbolSetting> rows = tradeDetailRows();
    // Here the count follows the filter and gives the number of rows shown.
    for (QLabel* count : m_recordCounts)
        count->setText(QStringLiteral("RECORD : ") + QString::number(rows.size()));
    QString placeholder;
    if (m_detailLoading)
        placeholder = QStringLiteral("Loading...");
    else if (rows.isEmpty())
        placeholder = QStringLiteral("No data found");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(placeholder.isEmpty());
    if (!placeholder.isEmpty())
        return;
    QPointer<ExchangeSettingsPage> self(this);
    // The columns are installed once per visit and not on each render. The header's lambdas
    // therefore look at the page when they run instead of keeping a copy of the selection, which
    // would soon be out of date.
    if (!m_detailColumns) {
        m_detailColumns = true;
        ViewTableColumn box = espColumn("checkbox", "", 40, false);
        HeaderContent header;
        const auto allTicked = [](const ExchangeSettingsPage& page) {
            const QList<SymbolSetting> shown = page.tradeDetailRows();
            // all_of is true for an empty list, so the extra test keeps the header unticked when
            // the filter leaves no rows.
            return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](const SymbolSetting& s) {
                return page.m_detailSelection.contains(s.symbolId);
            });
        };
        header.paint = [self, allTicked](QPainter& p, const QRectF& cell, bool dark) {
            TableSelectionCheckbox::paint(p, cell, self && allTicked(*self) ? 1.0 : 0.0, dark);
        };
        header.onTap = [self, allTicked] {
            if (!self)
                return;
            // This has to be worked out before the selection is cleared. With 2 and 3 shown and 1
            // and 2 ticked, the first tap leaves 2 and 3 ticked, since ticks on hidden rows are
            // dropped too; a second tap then leaves none.
            const bool all = allTicked(*self);
            self->m_detailSelection.clear();
            if (!all)
                for (const SymbolSetting& s : self->tradeDetailRows())
                    self->m_detailSelection.append(s.symbolId);
            self->render();
            // The render does not install the columns again, so the header is asked to repaint and
            // show its new tick.
            self->m_table->header().update();
        };
        box.headerContent = header;
        m_table->setColumns({box, espColumn("symbol", "SYMBOL", 180),
                             espColumn("marketPriceType", "MARKET PRICE TYPE", 250),
                             espColumn("updatedOn", "UPDATED ON", 280), espColumn("updatedBy", "UPDATED BY", 150)});
    }
    ++m_generation;
    // The cells work with a copy of the selection from this render, so a row set stays consistent
    // in itself until the next one replaces it.
    const QList<qint64> selected = m_detailSelection;
    TableRows<SymbolSetting>::Functions f;
    f.rowKey = [](const SymbolSetting& r) { return QString::number(r.symbolId); };
    auto text = [selected](const SymbolSetting& r, const QString& k) -> QString {
        const auto orDash = [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("-") : t; };
        // The checkbox cell is painted without this text, but sortValue uses it, so ticked and
        // unticked rows have different sort values.
        if (k == u"checkbox")
            return selected.contains(r.symbolId) ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
        if (k == u"symbol")
            return symbol_settings::SymbolSettingReader::displaySymbol(r);
        if (k == u"marketPriceType")
            return mapTradeAttribute(r.tradeAttribute.trimmed());
        if (k == u"updatedOn")
            return orDash(r.updatedOn);
        if (k == u"updatedBy")
            return orDash(r.updatedBy);
        return {};
    };
    f.cellBuilder = [self, text, selected](const SymbolSetting& r, const ViewTableColumn& c) -> CellContent {
        if (c.id == u"checkbox") {
            CellContent cell = espCheckboxCell(selected.contains(r.symbolId));
            cell.onTapAt = [self, id = r.symbolId](QPointF, QSizeF) {
                if (!self)
                    return;
                // removeOne returns false when the id was not in the list, so this one test turns
                // a tick on or off and keeps the id from being added twice.
                if (!self->m_detailSelection.removeOne(id))
                    self->m_detailSelection.append(id);
                self->render();
            };
            return cell;
        }
        CellContent cell = CellContent::textCell(text(r, c.id));
        cell.alignment = c.alignment;
        return cell;
    };
    f.sortValue = [text](const SymbolSetting& r, const QString& k) -> SortValue { return text(r, k); };
    // The filtered rows are copied into the source along with the functions, so the table does not
    // refer to the local list after this method ends.
    m_table->setRows(
        std::make_shared<TableRows<SymbolSetting>>(std::vector<SymbolSetting>(rows.begin(), rows.end()), std::move(f)),
        m_generation);
}

} // namespace brakenvale::exchange_settings
