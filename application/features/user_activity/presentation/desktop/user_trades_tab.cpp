/*
 * Shows one user's trades in a table under a filter bar, with optional upload and export buttons.
 * Control runs in a circle: edits, View, Reset and scrolling become events for the trades holder,
 * and its state changes come back through render(), which redraws the bar's choices and the table.
 * The tab keeps no rows of its own; the export, too, reads the holder's current state. The
 * constructor wires all of this before it sends the first load.
 */
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"
#include "features/user_activity/presentation/desktop/user_trades_columns.h"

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

#include <algorithm>
#include <cmath>
#include <utility>

namespace brakenvale {

namespace {

// The Trades tab: the range, exchange, symbol and type filters over the viewed user's trades of
// that range, "View" reading the range again and "Reset" going back to today with no filter.
class UserTradesTabView : public UserActivityTabFrame {
public:
    // The frame is built before the members, so it cannot take its headers from m_columns and the
    // description is made twice. The session is asked at construction, which fixes the columns for
    // the life of the tab. `bloc` is moved from here on; the body uses m_bloc.
    UserTradesTabView(std::shared_ptr<UserTradesBloc> bloc, const UserDetailsStreamUser& user,
                      const UserActivityTabServices& services, QWidget* parent)
        : UserActivityTabFrame(userTradesColumns(services.adminSession && services.adminSession()).columns(), parent),
          m_bloc(std::move(bloc)), m_columns(userTradesColumns(services.adminSession && services.adminSession())) {
        binding = std::make_unique<UserDetailsStreamBinding>(user, services.pages, services.broadcasts);
        binding->bindTrades(*m_bloc);
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { render(); });
        // The table asks for the next page near its end; the holder decides whether one exists.
        QPointer<UserTradesBloc> target(m_bloc.get());
        // The table keeps this function, so it holds a guarded pointer and does nothing once the
        // holder is gone.
        table().setOnLoadMore([target] {
            if (target)
                target->add(LoadMoreUserTrades{});
        });
        // The type choices are known up front. Exchange and symbol start without options and get
        // them from the state's metadata in render().
        ScreenFilterBarOptions options;
        options.fields = {activityFilterField("exchange", "Exchange"),
                          activityFilterField("symbol", "Symbol", {}, AppDropdownType::search),
                          activityFilterField("orderType", "Select Type", UserTradesBloc::tradeTypes())};
        m_bar =
            new ActivityFilterBar(std::move(options), this,
                                  [this](const QString& changed, const ScreenFilters& now) { filter(changed, now); });
        connect(m_bar, &ScreenFilterBar::viewRequested, this, [this] { m_bloc->add(ApplyUserTradesFilters{}); });
        // render() writes back exchange, symbol and type but no dates, so the bar has to reset
        // itself here besides telling the holder.
        connect(m_bar, &ScreenFilterBar::resetRequested, this, [this] {
            m_bar->resetShown();
            m_bloc->add(ResetUserTradesFilters{});
        });
        // The button needs everything the dialog needs plus the permission, which is asked once,
        // while the tab is built.
        if (services.positions && services.filePicker && services.mayUploadTrades && services.mayUploadTrades()) {
            auto* upload = new QPushButton(QStringLiteral("Upload Trade"), this);
            upload->setObjectName(QStringLiteral("userTradesUpload"));
            upload->setFixedSize(140, 35);
            // The parameters are references that may be gone by the time of a click, so the
            // handler keeps copies.
            const UserActivityTabServices kept = services;
            const UserDetailsStreamUser viewed = user;
            connect(upload, &QPushButton::clicked, this, [this, kept, viewed] {
                QPointer<UserTradesBloc> target(m_bloc.get());
                // After a successful import the trades are read again with the filters in force.
                // The callback holds the trades holder and not the tab, so it does not depend on
                // the tab being there.
                showUserTradeUploadDialog(this, viewed, true, kept, [target] {
                    if (target)
                        target->add(ApplyUserTradesFilters{});
                });
            });
            m_bar->addTrailing(upload);
        }
        // The export members are filled only together with the button. That button is the only way
        // into exportRows, which may therefore count on them.
        if (services.exporter) {
            m_exporter = services.exporter;
            m_exportTrades = services.exportTrades;
            m_withOrderId = services.adminSession && services.adminSession();
            m_user = user;
            // An export can still be running when the tab is closed, so the button's functions
            // hold a guarded pointer instead of `this`.
            QPointer<UserTradesTabView> self(this);
            auto* button =
                new AnimatedExportButton([self] { return exportRows(self, TableExportService::Format::pdf); },
                                         [self] { return exportRows(self, TableExportService::Format::xlsx); }, this);
            button->setObjectName(QStringLiteral("userTradesExport"));
            m_bar->addTrailing(button);
        }
        // Index 0 puts the bar above what the frame has already laid out. The cast requires that
        // the frame's layout is a QVBoxLayout.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_bar);
        const QString today = DateFilterDefaults::apiDate(DateFilterDefaults::today());
        // The first range starts and ends today. The state connection is already in place, so the
        // answer reaches render().
        m_bloc->add(LoadUserTrades{{user.userId, user.userName, user.authId, today, today, 1, 100}});
        // Draws the present state at once instead of leaving the tab blank until the next change.
        render();
    }

private:
    // The order id leads only for an administrator's or a super administrator's session.
    // An edit of the bar goes to the holder as the one choice it changed.
    void filter(const QString& changed, const ScreenFilters& now) {
        // Edits made before the trades are loaded are dropped.
        const UserTradesState& loaded = m_bloc->state();
        if (loaded.status != LoadStatus::loaded)
            return;
        UpdateUserTradesFilters event;
        // A date change counts only when both ends are set; with one missing this branch is
        // skipped.
        if (changed == QLatin1String(ActivityFilterBar::kDates) && now.from && now.to) {
            event.dateRange = DateRange{*now.from, *now.to};
        } else if (changed == u"orderType") {
            event.selectedStatus = ActivityFilterBar::stored(now, changed);
        } else if (!ActivityFilterBar::takeExchangeOrSymbol(changed, now, loaded.selectedExchange,
                                                            event.selectedExchange, event.selectedSymbol,
                                                            event.clearSelectedSymbol)) {
            return;
        }
        m_bloc->add(event);
    }
    // Unfiltered, the server's total (pages may still be unread); filtered, the rows left.
    static int recordCount(const UserTradesState& loaded) {
        // With 100 trades read and a server total of 250, no filter gives 250, a filter leaving 12
        // gives 12 and one leaving none gives 0. Filtering is recognised by size alone. The larger
        // number is taken at the end so that the count never falls below the rows already read.
        if (loaded.filteredTrades.isEmpty())
            return 0;
        if (loaded.filteredTrades.size() < loaded.allTrades.size())
            return int(loaded.filteredTrades.size());
        return std::max(int(loaded.allTrades.size()), loaded.totalRecords);
    }
    void render() {
        // Failure and loaded are handled by name; every other status shows the loading message in
        // place of the rows.
        const UserTradesState& state = m_bloc->state();
        if (state.status == LoadStatus::failure) {
            showMessage(QStringLiteral("Error: ") + state.errorMessage.value_or(QString()));
        } else if (state.status == LoadStatus::loaded) {
            m_bar->showChoices(QStringLiteral("exchange"), state.metadata.exchangeOptions, state.selectedExchange);
            m_bar->showChoices(QStringLiteral("symbol"), state.metadata.symbolOptions, state.selectedSymbol);
            m_bar->showChoices(QStringLiteral("orderType"), UserTradesBloc::tradeTypes(), state.selectedStatus);
            TableRows<UserTrade>::Functions functions;
            // Rows are told apart by order id even when the session does not get to see that
            // column.
            functions.rowKey = [](const UserTrade& row) { return row.orderId; };
            // Captures a copy of the columns, so the builder does not reach back into the tab.
            functions.cellBuilder = [columns = m_columns](const UserTrade& row, const ViewTableColumn& column) {
                return columns.cell(row, column);
            };
            showRows(state.filteredTrades, functions, recordCount(state));
        } else {
            showMessage(QStringLiteral("Loading..."));
        }
    }
    // The rows shown, through the server's export when the session may have it (over the range
    // and filters in force), else written here. Nothing while the tab is not loaded.
    static QCoro::Task<> exportRows(QPointer<UserTradesTabView> self, TableExportService::Format format) {
        // A coroutine that may outlive the tab: whatever it needs from `self` or `loaded` is
        // copied into locals or the request before the first wait, and neither is touched after
        // one.
        if (!self)
            co_return;
        const UserTradesState& loaded = self->m_bloc->state();
        if (loaded.status != LoadStatus::loaded)
            co_return;
        if (loaded.filteredTrades.isEmpty()) {
            AppToast::show(self, {.message = QStringLiteral("No data to export"), .tone = SnackBarTone::warning});
            co_return;
        }
        const QPointer<QWidget> context(self.data());
        const std::shared_ptr<TableExportService> exporter = self->m_exporter;
        // Fixes the rows and columns at the moment of the click; a page or filter arriving during
        // the export does not change the file.
        const ExportTable table = UserDetailsTableExport::trades(loaded.filteredTrades, self->m_withOrderId);
        std::function<QCoro::Task<>()> local = [context, exporter, table, format]() {
            return UserDetailsTableExport::run(context, exporter, table, format);
        };
        // Without a server export the file is written locally. Otherwise the same local writer is
        // passed along as the last argument, for the server export to use.
        if (!self->m_exportTrades) {
            co_await local();
            co_return;
        }
        // Turns a filter choice into a limit for the server: unset, blank or " All " in any case
        // means no limit, and " ABC " becomes "ABC".
        const auto chosen = [](const std::optional<QString>& value) -> std::optional<QString> {
            if (!value || value->trimmed().isEmpty() || value->trimmed().compare(u"all", Qt::CaseInsensitive) == 0)
                return std::nullopt;
            return value->trimmed();
        };
        UserTradesServerExport request;
        // The server writes the rows shown: the range they were read for, not one picked since.
        request.start = loaded.viewedDateRange.start;
        request.end = loaded.viewedDateRange.end;
        request.exchange = chosen(loaded.selectedExchange);
        request.symbol = chosen(loaded.selectedSymbol);
        request.orderType = chosen(loaded.selectedStatus);
        // The id is text: " 42 " is sent as 42, while "U42" does not convert and leaves the
        // request's profile id unset by this code.
        bool ok = false;
        const int profileId = self->m_user.userId.trimmed().toInt(&ok);
        if (ok)
            request.profileId = profileId;
        // Any format other than xlsx is requested as pdf.
        request.format = format == TableExportService::Format::xlsx ? QStringLiteral("xlsx") : QStringLiteral("pdf");
        request.title = QStringLiteral("Trades_") + self->m_user.userName;
        auto running = self->m_exportTrades(context, request, local);
        co_await running;
    }
    std::shared_ptr<UserTradesBloc> m_bloc;
    // Supplies the cells; the headers in the frame come from an equal description made with the
    // same session answer.
    TableColumnDescriptions<UserTrade> m_columns;
    ActivityFilterBar* m_bar = nullptr;
    std::shared_ptr<TableExportService> m_exporter;
    std::function<QCoro::Task<>(QPointer<QWidget>, UserTradesServerExport, std::function<QCoro::Task<>()>)>
        m_exportTrades;
    bool m_withOrderId = false;
    UserDetailsStreamUser m_user;
};

} // namespace

// The tab sends its first load while it is being built, so the holder must be ready to take
// events. A given parent owns the returned widget; without one the caller does.
QWidget* makeUserTradesTab(std::shared_ptr<UserTradesBloc> bloc, const UserDetailsStreamUser& user,
                           const UserActivityTabServices& services, QWidget* parent) {
    return new UserTradesTabView(std::move(bloc), user, services, parent);
}

} // namespace brakenvale
