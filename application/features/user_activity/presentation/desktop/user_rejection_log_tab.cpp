/*
 * Shows a user's rejected orders for a range of dates, with a filter bar above the table. The
 * constructor wires bar, bloc and export, then asks for the current week. After that, each edit of
 * the bar becomes one filter event built from the loaded state, and the bloc's answer returns
 * through render(), which sets both the bar and the rows. Edits and resets are ignored until a log
 * is loaded.
 */
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"
#include "features/user_activity/presentation/desktop/user_rejection_log_columns.h"

#include "core/state/state_holder.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/amount_in_words.h"
#include "core/utils/date_formatter.h"
#include "core/utils/input_formatters.h"
#include "core/utils/json_readers.h"
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/positions/net_position_footer.h"
#include "features/user_activity/domain/user_rejection_log.h"
#include "features/user_activity/presentation/user_accounting_bloc.h"
#include "features/user_activity/presentation/user_credit_bloc.h"
#include "features/user_activity/presentation/user_pending_order_bloc.h"
#include "features/user_activity/presentation/user_position_bloc.h"
#include "features/user_activity/presentation/user_rejection_log_bloc.h"
#include "features/user_activity/presentation/user_trades_bloc.h"
#include "features/user_activity/user_details_table_export.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace brakenvale {

namespace {

// Keeps no rows or filter values of its own: render(), filter() and the export read them from the
// bloc's state each time, so they cannot drift apart.
class UserRejectionLogTabView : public UserActivityTabFrame {
public:
    UserRejectionLogTabView(std::shared_ptr<UserRejectionLogBloc> bloc, const UserDetailsStreamUser& user,
                            const UserActivityTabServices& services, QWidget* parent)
        : UserActivityTabFrame(userRejectionLogColumns().columns(), parent), m_bloc(std::move(bloc)) {
        binding = std::make_unique<UserDetailsStreamBinding>(user, services.pages, services.broadcasts);
        binding->bindRejectionLog(*m_bloc);
        // Taken once and used for both the bar's default dates and the first load, so the dates
        // shown are the dates asked for.
        const DateRange week = DateFilterDefaults::currentWeekRange();
        ScreenFilterBarOptions options;
        options.defaults.from = week.start;
        options.defaults.to = week.end;
        options.fields = {activityFilterField("exchange", "Exchange"),
                          activityFilterField("symbol", "Symbol", {}, AppDropdownType::search)};
        m_bar =
            new ActivityFilterBar(std::move(options), this,
                                  [this](const QString& changed, const ScreenFilters& now) { filter(changed, now); });
        // Every choice takes effect as it is made: "View" has nothing left to do.
        connect(m_bar, &ScreenFilterBar::resetRequested, this, [this] {
            // Without a loaded log the reset does nothing at all; the bar is left as it is, so it
            // never shows a reset that the bloc was not told about.
            if (m_bloc->state().status != LoadStatus::loaded)
                return;
            m_bar->resetShown();
            // Sent with none of its fields set, in contrast to filter(), which carries over the
            // current range and choices.
            m_bloc->add(FilterUserRejectionLogs{});
        });
        if (services.exporter)
            m_bar->addTrailing(activityExportButton(
                this, services.exporter, QStringLiteral("userRejectionLogExport"), [this]() -> ExportTable {
                    const UserRejectionLogState& state = m_bloc->state();
                    // When no log is loaded an empty list is exported, so the exporter always gets
                    // a table.
                    return UserDetailsTableExport::rejectionLogs(
                        state.status == LoadStatus::loaded ? state.filteredLogs : QList<UserRejectionLog>());
                }));
        // The unchecked cast relies on the frame's layout being a vertical box; index 0 places the
        // bar over the table.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_bar);
        // Connected before the load is sent, so changes made while handling it are seen. The tab
        // is the context, which ends the connection with it even if the shared bloc lives on.
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { render(); });
        m_bloc->add(LoadUserRejectionLog{
            {user.userId, user.userName, QDateTime(week.start, QTime(0, 0)), QDateTime(week.end, QTime(0, 0))}});
        // Shows the bloc's present state straight away, normally the loading text until the log
        // arrives.
        render();
    }

private:
    // A picked range (kept inside this and the previous week) reads the log again; an exchange
    // or a symbol narrows the rows read.
    void filter(const QString& changed, const ScreenFilters& now) {
        const UserRejectionLogState& loaded = m_bloc->state();
        if (loaded.status != LoadStatus::loaded)
            return;
        FilterUserRejectionLogs event;
        // The event starts as a copy of the filters in force, so changing one of them keeps the
        // others: a new symbol leaves the dates and the exchange as they were.
        event.dateRange = loaded.dateRange;
        event.selectedExchange = loaded.selectedExchange;
        event.selectedSymbol = loaded.selectedSymbol;
        // A date edit counts only once both ends are set; a half-picked range does not take this
        // branch.
        if (changed == QLatin1String(ActivityFilterBar::kDates) && now.from && now.to) {
            event.dateRange = DateFilterDefaults::clampToCurrentAndPreviousWeek(DateRange{*now.from, *now.to});
        } else if (!ActivityFilterBar::takeExchangeOrSymbol(changed, now, loaded.selectedExchange,
                                                            event.selectedExchange, event.selectedSymbol,
                                                            event.clearSelectedSymbol)) {
            // The edit was neither a full range nor an exchange or symbol to take over, so the
            // bloc is not bothered.
            return;
        }
        m_bloc->add(event);
    }
    // Redraws everything from the state. Any status other than failure or loaded ends in the
    // loading text.
    void render() {
        const UserRejectionLogState& state = m_bloc->state();
        if (state.status == LoadStatus::failure) {
            showMessage(QStringLiteral("Error: ") + state.errorMessage.value_or(QString()));
        } else if (state.status == LoadStatus::loaded) {
            // The bar takes its range from the state, so a picked range that was cut back by
            // filter() is replaced by the one really in use.
            m_bar->showRange(state.dateRange);
            m_bar->showChoices(QStringLiteral("exchange"), state.metadata.exchangeOptions, state.selectedExchange);
            m_bar->showChoices(QStringLiteral("symbol"), state.metadata.symbolOptions, state.selectedSymbol);
            TableRows<UserRejectionLog>::Functions functions;
            functions.rowKey = [](const UserRejectionLog& row) { return row.id; };
            // The columns are made once per render and kept inside the builder. They read only the
            // row, so no pointer to the tab is needed.
            functions.cellBuilder = [columns = userRejectionLogColumns()](const UserRejectionLog& row,
                                                                          const ViewTableColumn& column) {
                return columns.cell(row, column);
            };
            showRows(state.filteredLogs, functions, int(state.filteredLogs.size()));
        } else {
            showMessage(QStringLiteral("Loading..."));
        }
    }
    // Shared with whoever supplied it; the tab's share keeps the bloc alive for the handlers that
    // use it.
    std::shared_ptr<UserRejectionLogBloc> m_bloc;
    ActivityFilterBar* m_bar = nullptr;
};

} // namespace

// Takes the bloc ready-made and uses it at once in the constructor, so it must not be null. The
// parent owns the returned widget.
QWidget* makeUserRejectionLogTab(std::shared_ptr<UserRejectionLogBloc> bloc, const UserDetailsStreamUser& user,
                                 const UserActivityTabServices& services, QWidget* parent) {
    return new UserRejectionLogTabView(std::move(bloc), user, services, parent);
}

} // namespace brakenvale
