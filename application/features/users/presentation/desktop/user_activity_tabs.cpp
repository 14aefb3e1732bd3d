/*
 * Builds the desktop tabs for one viewed user's trades, positions, pending orders, rejections,
 * accounting and credit, plus the trade upload dialog. The factory functions at the end take a
 * state holder from the services and hand it to a view, or return null when that service is
 * absent. A view connects the holder's stateChanged to its render(), adds a load event and renders
 * once itself. render() turns the current state into a message or table rows through the shared
 * frame. Changes go back as events or through service callbacks, and work that finishes later
 * reaches the view through a QPointer, since the tab may be gone by then.
 */
#include "features/users/presentation/desktop/user_activity_tabs.h"

#include "core/state/state_holder.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/amount_in_words.h"
#include "core/utils/date_formatter.h"
#include "core/utils/input_formatters.h"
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
#include "features/users/domain/user_rejection_log.h"
#include "features/users/presentation/user_accounting_bloc.h"
#include "features/users/presentation/user_credit_bloc.h"
#include "features/users/presentation/user_pending_order_bloc.h"
#include "features/users/presentation/user_position_bloc.h"
#include "features/users/presentation/user_rejection_log_bloc.h"
#include "features/users/presentation/user_trades_bloc.h"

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

#include "core/widgets/desktop/common/animated_export_button.h"
#include "features/users/presentation/desktop/user_details_table_export.h"

namespace brakenvale {

namespace {

// Builds one column description. The id is the key that a view's cell() compares against, so an id
// changed in a columns() list must be changed in cell() too; an id that matches none of the tests
// there falls through to the last column's value. Both strings are read as Latin-1, which limits
// the labels to that character set.
ViewTableColumn activityColumn(const char* id, const char* label, double width, bool numeric = false) {
    ViewTableColumn column;
    column.id = QString::fromLatin1(id);
    column.label = QString::fromLatin1(label);
    column.width = width;
    column.numeric = numeric;
    return column;
}

// The frame every activity tab shares: a message in place of the table while loading or failed,
// the shared data table over the rows shown, and the record count under it.
class UserActivityTabFrame : public QWidget {
public:
    // `rowActions` runs with a row's index (in the rows last shown) on a right-click or a
    // double-click of it, when given.
    UserActivityTabFrame(const QList<ViewTableColumn>& columns, QWidget* parent,
                         std::function<void(int row)> rowActions = {})
        : QWidget(parent) {
        // The frame's layout must stay a QVBoxLayout: derived views cast layout() to that type and
        // insert their own bar or form at index 0, above the message. Message, table and count are
        // created in full before showMessage() runs at the end, because that method touches all
        // three.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_message = new QLabel(this);
        m_message->setObjectName(QStringLiteral("activityTabMessage"));
        m_message->setTextFormat(Qt::PlainText);
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        ViewDataTableOptions options;
        options.columns = columns;
        // Without a handler neither tap option is set. With one, both gestures share it, so a
        // right-click and a double-click on a row do the same thing.
        if (rowActions) {
            options.onRowSecondaryTap = rowActions;
            options.onRowDoubleTap = rowActions;
        }
        m_table = new ViewDataTable(std::move(options), this);
        m_table->setObjectName(QStringLiteral("activityTabTable"));
        m_count = new QLabel(this);
        m_count->setObjectName(QStringLiteral("activityTabRecordCount"));
        m_count->setTextFormat(Qt::PlainText);
        layout->addWidget(m_message);
        layout->addWidget(m_table, 1);
        layout->addWidget(m_count);
        showMessage(QStringLiteral("Loading..."));
    }

    // Replaces the table with a line of text. The table is hidden, not emptied, so the rows given
    // last stay in it until the next showRows(). The count goes back to zero so that it does not
    // describe rows that are out of sight.
    void showMessage(const QString& text) {
        m_message->setText(text);
        m_message->show();
        m_table->hide();
        m_count->setText(QStringLiteral("RECORD 0"));
    }

    // Row is deduced from the list alone, since the nested Functions type cannot take part in
    // deduction. The count is a separate argument because it need not equal rows.size(): the
    // trades tab passes the total number of records while a part of them is loaded. With 100 rows
    // loaded out of 250 the label reads "RECORD 250".
    template <class Row>
    void showRows(const QList<Row>& rows, typename TableRows<Row>::Functions functions, int count) {
        m_message->hide();
        m_table->show();
        // The rows are copied into a vector that the table shares, so the table does not depend on
        // the state object they came from, which the next state may replace. The generation is
        // raised before it is passed, so the first set carries 1 and a later set has a higher
        // number than the one before it, even when its rows are equal.
        m_table->setRows(std::make_shared<TableRows<Row>>(std::vector<Row>(rows.begin(), rows.end()), functions),
                         ++m_generation);
        m_count->setText(QStringLiteral("RECORD %1").arg(count));
    }

    ViewDataTable& table() { return *m_table; }
    // Ties the view's state holder to the page's streams for as long as the frame lives. The
    // derived view fills it in its constructor; the accounting tab does not, and leaves it null.
    std::unique_ptr<UserDetailsStreamBinding> binding;

private:
    QLabel* m_message = nullptr;
    ViewDataTable* m_table = nullptr;
    QLabel* m_count = nullptr;
    quint64 m_generation = 0;
};

// The tab's export control: either format writes the rows `table` gives at the moment of the tap
// and is awaited; nothing happens while `table` gives none (the tab is not loaded).
AnimatedExportButton* activityExportButton(QWidget* tab, std::shared_ptr<TableExportService> exporter,
                                           const QString& name, std::function<std::optional<ExportTable>()> table) {
    // A weak pointer, because the export is awaited and the tab may be closed before it ends. The
    // `table` callback has no such guard of its own, and callers capture a raw `this` in it; that
    // holds because the button is a child of the tab and goes with it.
    QPointer<QWidget> context = tab;
    const auto action = [context, exporter, table](TableExportService::Format format) {
        // Called once per tap. This lambda is not a coroutine itself: it reads the rows at once
        // and hands them by value to the export task, so nothing in the running export refers back
        // to the closure. The empty task returned when there are no rows comes from a lambda
        // without captures for the same reason, as a coroutine made from a capturing lambda would
        // use the closure after it is gone.
        return [context, exporter, table, format]() -> QCoro::Task<void> {
            std::optional<ExportTable> rows = table();
            if (!rows)
                return []() -> QCoro::Task<void> { co_return; }();
            return UserDetailsTableExport::run(context, exporter, std::move(*rows), format);
        };
    };
    auto* button = new AnimatedExportButton(action(TableExportService::Format::pdf),
                                            action(TableExportService::Format::xlsx), tab);
    button->setObjectName(name);
    return button;
}

// The rejection log and the pending orders show prices in plain text cells. Sending them through
// this one helper keeps both tabs in the same number format.
QString activityPriceText(double value) {
    return numberCellText(value, std::nullopt);
}

// Read-only list of the user's rejected orders, loaded for the current week when the tab is built.
// It offers no row action, so the frame gets no tap handler.
class UserRejectionLogTabView : public UserActivityTabFrame {
public:
    UserRejectionLogTabView(std::shared_ptr<UserRejectionLogBloc> bloc, const UserDetailsStreamUser& user,
                            const UserActivityTabServices& services, QWidget* parent)
        : UserActivityTabFrame(columns(), parent), m_bloc(std::move(bloc)) {
        // The binding is made before the first load is added, so the holder is already attached to
        // the streams when its data arrives.
        binding = std::make_unique<UserDetailsStreamBinding>(user, services.pages, services.broadcasts);
        binding->bindRejectionLog(*m_bloc);
        if (services.exporter) {
            auto* bar = new QHBoxLayout;
            bar->addStretch(1);
            bar->addWidget(activityExportButton(
                this, services.exporter, QStringLiteral("userRejectionLogExport"), [this]() -> ExportTable {
                    // Before the log is loaded this gives a table over an empty list, not an empty
                    // optional, so a tap still goes on to the exporter. The positions tab differs
                    // here: it gives no table until it is loaded.
                    const auto* loaded = std::get_if<UserRejectionLogLoaded>(&m_bloc->state());
                    return UserDetailsTableExport::rejectionLogs(loaded ? loaded->filteredLogs
                                                                        : QList<UserRejectionLog>());
                }));
            static_cast<QVBoxLayout*>(layout())->insertLayout(0, bar);
        }
        // Connected before the load event is added, so that a state change made while the event is
        // handled is not missed. The render() call at the end then draws the state the holder has
        // at that point, which covers a holder that has not announced anything yet.
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { render(); });
        const DateRange week = DateFilterDefaults::currentWeekRange();
        m_bloc->add(LoadUserRejectionLog{
            {user.userId, user.userName, QDateTime(week.start, QTime(0, 0)), QDateTime(week.end, QTime(0, 0))}});
        render();
    }

private:
    static QList<ViewTableColumn> columns() {
        return {activityColumn("date", "Order D/T", 210),    activityColumn("status", "STATUS", 100),
                activityColumn("uName", "U.Name", 110),      activityColumn("exchange", "EXCHANGE", 120),
                activityColumn("symbol", "SYMBOL", 170),     activityColumn("type", "TYPE", 150),
                activityColumn("qty", "QTY", 110, true),     activityColumn("lot", "LOT", 90, true),
                activityColumn("price", "PRICE", 110, true), activityColumn("referencePrice", "REF. PRICE", 120, true),
                activityColumn("comment", "COMMENT", 520)};
    }
    // Static, because a row's cells depend on nothing but the row, so no guard on the view is
    // needed in the cell builder. The ids are those from columns(); the comment is the
    // fall-through case at the end and has no test of its own.
    static CellContent cell(const UserRejectionLog& row, const ViewTableColumn& column) {
        const QString& id = column.id;
        if (id == u"date")
            return CellContent::textCell(DateFormatter::formatToPipeDateTime(row.dateTime.toLocalTime()));
        if (id == u"status")
            return CellContent::textCell(row.status);
        if (id == u"uName")
            return CellContent::textCell(row.userName);
        if (id == u"exchange")
            return CellContent::textCell(row.exchange);
        if (id == u"symbol")
            return CellContent::textCell(row.symbol);
        if (id == u"type")
            return CellContent::textCell(row.type);
        if (id == u"qty")
            return CellContent::textCell(QString::number(row.qty));
        if (id == u"lot")
            return CellContent::textCell(UserRejectionLogRows::displayLot(row));
        if (id == u"price")
            return CellContent::textCell(activityPriceText(row.price));
        // A reference price of exactly 0 is shown as a blank cell, so that it does not read as a
        // real price of zero. The order price in the column before it gets no such treatment and
        // shows 0 as a number.
        if (id == u"referencePrice")
            return CellContent::textCell(row.referencePrice == 0 ? QString() : activityPriceText(row.referencePrice));
        return CellContent::textCell(row.comment);
    }
    // The state is a variant, so the alternatives are tried in turn: an error wins, then loaded
    // rows, and whatever is left counts as loading. An empty but loaded log shows the table with
    // "RECORD 0", not the loading text.
    void render() {
        const UserRejectionLogState& state = m_bloc->state();
        if (const auto* error = std::get_if<UserRejectionLogError>(&state)) {
            showMessage(QStringLiteral("Error: ") + error->message);
        } else if (const auto* loaded = std::get_if<UserRejectionLogLoaded>(&state)) {
            TableRows<UserRejectionLog>::Functions functions;
            functions.rowKey = [](const UserRejectionLog& row) { return row.id; };
            functions.cellBuilder = &UserRejectionLogTabView::cell;
            showRows(loaded->filteredLogs, functions, int(loaded->filteredLogs.size()));
        } else {
            showMessage(QStringLiteral("Loading..."));
        }
    }
    std::shared_ptr<UserRejectionLogBloc> m_bloc;
};

// Pending orders of the user, with a bulk cancel, an export and a details dialog per row. What is
// offered depends on which callbacks the services carry. A cancel that succeeds or an order change
// made in the details dialog is followed by a fresh load; the list is not patched here.
class UserPendingOrdersTabView : public UserActivityTabFrame {
public:
    // The row handler is built from `this` before the base class is constructed. That works
    // because detailsActionOf() does no more than store the pointer in a lambda, which is first
    // used when a row is tapped.
    UserPendingOrdersTabView(std::shared_ptr<UserPendingOrderBloc> bloc, const UserDetailsStreamUser& user,
                             const UserActivityTabServices& services, QWidget* parent)
        : UserActivityTabFrame(columns(), parent, detailsActionOf(this, services)), m_bloc(std::move(bloc)),
          m_userId(user.userId), m_user(user), m_cancelOrders(services.cancelOrders),
          m_openPendingOrder(services.openPendingOrder) {
        binding = std::make_unique<UserDetailsStreamBinding>(user, services.pages, services.broadcasts);
        binding->bindPendingOrders(*m_bloc);
        auto* bar = new QHBoxLayout;
        bar->addStretch(1);
        // A missing mayCancel counts as permission here, while a missing cancelOrders removes the
        // button. The trade upload and the credit entry are stricter: for those a missing
        // permission callback means no. The answer is taken once, while the tab is built, and
        // later changes to it do not add or remove the button.
        if (m_cancelOrders && (!services.mayCancel || services.mayCancel())) {
            m_cancelAll = new QPushButton(QStringLiteral("Cancel All Orders"), this);
            m_cancelAll->setObjectName(QStringLiteral("userPendingCancelAll"));
            m_cancelAll->setProperty(kVisualStateProperty, visualStateName(VisualState::sell));
            m_cancelAll->setCursor(Qt::PointingHandCursor);
            connect(m_cancelAll, &QPushButton::clicked, this, [this] { askCancelAll(); });
            bar->addWidget(m_cancelAll);
        }
        if (services.exporter)
            bar->addWidget(activityExportButton(
                this, services.exporter, QStringLiteral("userPendingOrdersExport"), [this]() -> ExportTable {
                    const auto* loaded = std::get_if<UserPendingOrderLoaded>(&m_bloc->state());
                    return UserDetailsTableExport::pendingOrders(loaded ? loaded->filteredOrders
                                                                        : QList<UserPendingOrder>());
                }));
        // The stretch is itself an item of the bar, so a count of 1 means that neither button was
        // added. The bar is then deleted by hand, since a layout that was never inserted has no
        // parent to delete it. With one button the count is 2 and the bar goes in at the top.
        if (bar->count() > 1)
            static_cast<QVBoxLayout*>(layout())->insertLayout(0, bar);
        else
            delete bar;
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { render(); });
        m_bloc->add(LoadUserPendingOrders{{user.userId}});
        render();
    }

private:
    static QList<ViewTableColumn> columns() {
        return {activityColumn("time", "TIME", 210),          activityColumn("symbol", "SYMBOL", 170),
                activityColumn("exchange", "EXCHANGE", 120),  activityColumn("type", "TYPE", 150),
                activityColumn("quantity", "QTY", 100, true), activityColumn("lot", "LOT", 90, true),
                activityColumn("price", "PRICE", 110, true),  activityColumn("status", "STATUS", 110)};
    }
    // Quantity and lot are already text in the row and are shown as they come; the price is the
    // one number that is formatted here. The status is the fall-through case.
    static CellContent cell(const UserPendingOrder& row, const ViewTableColumn& column) {
        const QString& id = column.id;
        if (id == u"time")
            return CellContent::textCell(DateFormatter::formatToPipeDateTime(row.time));
        if (id == u"symbol")
            return CellContent::textCell(row.symbol);
        if (id == u"exchange")
            return CellContent::textCell(row.exchange);
        if (id == u"type")
            return CellContent::textCell(row.type);
        if (id == u"quantity")
            return CellContent::textCell(row.quantity);
        if (id == u"lot")
            return CellContent::textCell(row.lot);
        if (id == u"price")
            return CellContent::textCell(activityPriceText(row.price));
        return CellContent::textCell(row.status);
    }
    void render() {
        const UserPendingOrderState& state = m_bloc->state();
        const auto* loaded = std::get_if<UserPendingOrderLoaded>(&state);
        // The button may not exist, see the constructor. It is off during a running cancel, while
        // nothing is loaded and when the filters leave no order, which matches the early return in
        // askCancelAll(). Both have to agree, or the button would accept a press that does
        // nothing.
        if (m_cancelAll)
            m_cancelAll->setEnabled(!m_cancelling && loaded && !loaded->filteredOrders.isEmpty());
        if (const auto* error = std::get_if<UserPendingOrderError>(&state)) {
            showMessage(QStringLiteral("Error: ") + error->message);
        } else if (loaded) {
            TableRows<UserPendingOrder>::Functions functions;
            functions.rowKey = [](const UserPendingOrder& row) { return row.id; };
            functions.cellBuilder = &UserPendingOrdersTabView::cell;
            showRows(loaded->filteredOrders, functions, int(loaded->filteredOrders.size()));
        } else {
            showMessage(QStringLiteral("Loading..."));
        }
    }
    // A right-click or a double-click on a row opens the order's "Trade Details" with the
    // actions the session may take; after a change went through the orders are read again.
    static std::function<void(int)> detailsActionOf(UserPendingOrdersTabView* self,
                                                    const UserActivityTabServices& services) {
        // With no opener the empty function goes to the frame, which then sets no tap handlers at
        // all.
        if (!services.openPendingOrder)
            return {};
        return [self](int row) { self->openDetails(row); };
    }
    void openDetails(int index) {
        // The index comes from the table's rows, while the order is looked up in the holder's
        // present state. That list may have become shorter between drawing and tapping, so the
        // range is checked against the current one before at() is called.
        const auto* loaded = std::get_if<UserPendingOrderLoaded>(&m_bloc->state());
        if (!loaded || index < 0 || index >= loaded->filteredOrders.size() || !m_openPendingOrder)
            return;
        // The opener keeps the callback until the order has been changed, which may be after the
        // tab was closed. The weak pointer turns a late callback into no action.
        QPointer<UserPendingOrdersTabView> self(this);
        m_openPendingOrder(this, loaded->filteredOrders.at(index), m_user, [self] {
            if (self)
                self->m_bloc->add(LoadUserPendingOrders{{self->m_userId}});
        });
    }
    // Every order the filters leave is cancelled after one question; the orders are read again
    // once the server has answered.
    void askCancelAll() {
        // The same conditions as the button's enabled state, tested again on the press itself.
        const auto* loaded = std::get_if<UserPendingOrderLoaded>(&m_bloc->state());
        if (m_cancelling || !loaded || loaded->filteredOrders.isEmpty())
            return;
        QList<qint64> ids;
        for (const UserPendingOrder& order : loaded->filteredOrders) {
            // Ids are text and must become positive numbers for the server call. " 42 " gives 42,
            // while "abc", "0" and "-5" are left out without a message. If nothing usable is left,
            // the toast below replaces the question.
            bool ok = false;
            const qint64 id = order.id.trimmed().toLongLong(&ok);
            if (ok && id > 0)
                ids << id;
        }
        if (ids.isEmpty()) {
            AppToast::show(
                this, {.message = QStringLiteral("Please select at least one order."), .tone = SnackBarTone::error});
            return;
        }
        // The question carries the list of ids collected above. Orders that appear while the
        // dialog is open are therefore not cancelled by confirming it, and an order that has gone
        // in the meantime is still sent.
        QPointer<UserPendingOrdersTabView> self(this);
        ConfirmActionDialog::show(
            this, QStringLiteral("Are You Sure you want to Delete All Orders?"),
            [self, ids] {
                if (self)
                    runCancelAll(self, ids);
            },
            QStringLiteral("Want to Delete Orders ?"));
    }
    // A static coroutine whose arguments are copies: after the await it runs on with its own weak
    // pointer and id list, even if the tab and the dialog's closure are gone. As a member function
    // it would hold a bare `this` across the await. The caller drops the returned task, which is
    // fine with QCoro, where a task starts at once and runs on without its handle.
    static QCoro::Task<> runCancelAll(QPointer<UserPendingOrdersTabView> self, QList<qint64> ids) {
        // Confirming does not pass through the button, so the flag is tested once more here. This
        // keeps a second confirmed question from sending a second request while the first is still
        // out.
        if (!self || self->m_cancelling)
            co_return;
        // The flag is raised before render(), which reads it to switch the button off for the
        // duration of the call.
        self->m_cancelling = true;
        self->render();
        auto call = self->m_cancelOrders(ids);
        const Result<QJsonObject> reply = co_await call;
        // The tab may have been closed during the await. Everything after this point uses its
        // members, so the coroutine has to stop here; the server's answer is then not reported.
        if (!self)
            co_return;
        self->m_cancelling = false;
        // A reply from the server is not yet a success: it is weighed against the number of ids
        // sent. A failed call brings its own message. Both cases end in one outcome, so the code
        // below has a single path for errors.
        const PendingCancelOutcome outcome =
            reply ? pendingCancelOutcome(BulkCancelOrdersResult::fromApiRoot(reply.value()), int(ids.size()))
                  : PendingCancelOutcome{.ok = false, .message = reply.failure().message()};
        if (!outcome.ok) {
            // On failure the state has not changed, so no stateChanged will come from it. render()
            // is called by hand to switch the button back on.
            AppToast::show(self, {.message = outcome.message, .tone = SnackBarTone::error});
            self->render();
            co_return;
        }
        AppToast::show(self, {.message = pendingCancelSuccessText(outcome), .tone = SnackBarTone::success});
        // No render() here: the button's state is worked out again when the reload changes the
        // state and render() runs from the signal.
        self->m_bloc->add(LoadUserPendingOrders{{self->m_userId}});
    }
    std::shared_ptr<UserPendingOrderBloc> m_bloc;
    QString m_userId;
    UserDetailsStreamUser m_user;
    std::function<QCoro::Task<Result<QJsonObject>>(QList<qint64>)> m_cancelOrders;
    UserActivityTabServices::PendingOrderOpener m_openPendingOrder;
    QPushButton* m_cancelAll = nullptr;
    // True from the confirmed question until the server's reply has been taken in. render(),
    // askCancelAll() and runCancelAll() all test it.
    bool m_cancelling = false;
};

// The content of "Upload Trade" over its own positions state holder.
class UserTradeUploadContent final : public QWidget {
public:
    // The picker is taken by reference and has to outlive this widget. The `opener` is the widget
    // that asked for the dialog and is held weakly, since it can be closed on its own; `imported`
    // runs after a successful import and `close` ends the dialog.
    UserTradeUploadContent(std::shared_ptr<UserPositionBloc> bloc, FilePickerDialog& picker, UserDetailsStreamUser user,
                           bool isClient, QPointer<QWidget> opener, std::function<void()> imported,
                           std::function<void()> close)
        : m_bloc(std::move(bloc)), m_user(std::move(user)), m_client(isClient), m_opener(std::move(opener)),
          m_imported(std::move(imported)), m_close(std::move(close)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* row = new QHBoxLayout;
        AppFilePickerOptions options;
        options.extensions = {QStringLiteral("csv")};
        options.placeholder = QStringLiteral("CHOOSE FILE PATH");
        options.height = 35;
        // The picker is asked for the file's content too. upload() can then work with the bytes,
        // with the path, or with both, depending on what the picker delivers.
        options.readBytes = true;
        m_picker = new AppFilePicker(picker, options, this);
        m_picker->setObjectName(QStringLiteral("tradeUploadFile"));
        // Picking another file, or clearing the choice, removes the outcome of the previous
        // upload, so an old result cannot be mistaken for one of the new file. An empty optional
        // is stored as well and makes upload() ask for a file.
        connect(m_picker, &AppFilePicker::filePicked, this, [this](const std::optional<PickedFile>& file) {
            m_file = file;
            m_error->hide();
            m_result->hide();
            m_closeButton->hide();
        });
        m_upload = new QPushButton(QStringLiteral("Upload"), this);
        m_upload->setObjectName(QStringLiteral("tradeUploadButton"));
        m_upload->setFixedSize(100, 35);
        connect(m_upload, &QPushButton::clicked, this, [this] { upload(); });
        row->addWidget(m_picker, 1);
        row->addWidget(m_upload);
        column->addLayout(row);
        m_error = new QLabel(this);
        m_error->setObjectName(QStringLiteral("tradeUploadError"));
        m_error->setTextFormat(Qt::PlainText);
        m_error->setWordWrap(true);
        m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_error->setProperty(kVisualStateProperty, visualStateName(VisualState::negative));
        m_result = new QLabel(this);
        m_result->setObjectName(QStringLiteral("tradeUploadResult"));
        m_result->setTextFormat(Qt::PlainText);
        m_result->setWordWrap(true);
        m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_closeButton = new QPushButton(QStringLiteral("Close"), this);
        m_closeButton->setObjectName(QStringLiteral("tradeUploadClose"));
        connect(m_closeButton, &QPushButton::clicked, this, [this] {
            if (m_close)
                m_close();
        });
        column->addWidget(m_error);
        column->addWidget(m_result);
        column->addWidget(m_closeButton, 0, Qt::AlignRight);
        m_error->hide();
        m_result->hide();
        m_closeButton->hide();
        // The constructor adds no load event and does not call react(): the holder is used here
        // for the import and its answers, and there is nothing to show until the user presses
        // Upload.
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { react(); });
    }

private:
    // Toasts belong to the widget that opened the dialog, so that they can outlast the dialog. If
    // that widget is gone, the dialog's content stands in.
    void toast(const QString& message, SnackBarTone tone) {
        QWidget* at = m_opener ? m_opener.data() : this;
        AppToast::show(at, {.message = message, .tone = tone});
    }
    // The holder's own view of whether an import runs. It is false in any state other than loaded.
    // m_sending covers the time between adding the event and the holder announcing the import.
    bool importing() const {
        const auto* loaded = std::get_if<UserPositionLoaded>(&m_bloc->state());
        return loaded && loaded->isImporting;
    }
    // Checks the chosen file, puts the dialog into its uploading look and adds the import event.
    // Nothing is awaited: the answer arrives as a state change in react(). A failed check leaves
    // the button as it was and gives one warning.
    void upload() {
        if (m_sending || importing())
            return;
        if (!m_file) {
            toast(QStringLiteral("Choose a file first."), SnackBarTone::warning);
            return;
        }
        // The name is trimmed and lowered for the test, so "Trades.CSV " passes and
        // "trades.csv.txt" does not. It looks at the name and not at the content.
        if (!m_file->name.trimmed().toLower().endsWith(u".csv")) {
            toast(QStringLiteral("Only .csv files are accepted for trade import."), SnackBarTone::warning);
            return;
        }
        // A path or a non-empty content is enough. Bytes that are present but empty count as
        // missing, so a file with neither path nor content is turned down here; with a path it
        // goes on without the bytes.
        const bool hasBytes = m_file->bytes && !m_file->bytes->isEmpty();
        if (m_file->path.trimmed().isEmpty() && !hasBytes) {
            toast(QStringLiteral("Could not read the selected file."), SnackBarTone::warning);
            return;
        }
        m_error->hide();
        m_result->hide();
        m_closeButton->hide();
        // Forgetting the last result matters when the same file is sent twice: its answer may have
        // exactly the same text, and react() would drop it as a repetition.
        m_fingerprint.clear();
        m_sending = true;
        m_upload->setText(QStringLiteral("Uploading..."));
        m_upload->setEnabled(false);
        ImportUserPositionsParams importParams;
        importParams.fileName = m_file->name;
        if (!m_file->path.trimmed().isEmpty())
            importParams.filePath = m_file->path;
        if (hasBytes)
            importParams.fileBytes = *m_file->bytes;
        // The event carries the import and, next to it, the parameters for reading the positions
        // again. Both are built from the viewed user given to the constructor.
        importParams.profileId = m_user.userId;
        GetUserPositionsParams reload{m_user.userId, m_user.userName, m_user.authId, m_client};
        m_bloc->add(ImportUserPositionsEvent{importParams, reload});
    }
    // One toast and one callback per result, however often the state holder says it again.
    void react() {
        const auto* loaded = std::get_if<UserPositionLoaded>(&m_bloc->state());
        if (!loaded)
            return;
        // The button comes back when the import has stopped and an error or a success is present.
        // A loaded state without feedback is not enough: it may be one from before the import
        // began, and taking it as the end would allow a second upload.
        if (!loaded->isImporting && m_sending && (loaded->actionError || loaded->actionSuccess)) {
            m_sending = false;
            m_upload->setText(QStringLiteral("Upload"));
            m_upload->setEnabled(true);
        }
        const QString error = loaded->actionError.value_or(QString()).trimmed();
        const QString success = loaded->actionSuccess.value_or(QString()).trimmed();
        if (error.isEmpty() && success.isEmpty())
            return;
        // The separator keeps different pairs apart: without it the error "ab" with no success and
        // the error "a" with the success "b" would give the same text. The last character tells a
        // plain success from one with a warning. The comparison is needed because states can
        // arrive between showing the feedback and the holder dropping it.
        const QString fingerprint =
            error + QChar(0x1f) + success + QChar(0x1f) + (loaded->actionSuccessIsWarning ? u'1' : u'0');
        if (fingerprint == m_fingerprint)
            return;
        // Stored before the toast and the events below, because adding an event may lead to
        // another state change and so to another call of react(). That call then finds the result
        // already handled.
        m_fingerprint = fingerprint;
        if (!error.isEmpty()) {
            m_error->setText(QStringLiteral("Import failed\n") + error);
            m_error->show();
            m_result->hide();
            toast(error, SnackBarTone::error);
            // The feedback is cleared on the holder after it has been shown. The label stays,
            // since the state without feedback leaves react() at the test for two empty texts.
            m_bloc->add(ClearUserPositionActionFeedback{});
            return;
        }
        m_error->hide();
        // The details are optional; without them the toast is the whole report. With them the
        // label lists the message, the summary and one line per row, and the Close button appears.
        // A result with some failed rows is coloured as negative even though the import counts as
        // a success.
        if (loaded->importResult) {
            const TradeImportResult& result = *loaded->importResult;
            QStringList lines{result.message, result.summaryLine()};
            for (const TradeImportRowResult& row : result.rows)
                lines << rowLine(row);
            m_result->setText(lines.join(u'\n'));
            m_result->setProperty(kVisualStateProperty, visualStateName(result.hasFailures() ? VisualState::negative
                                                                                             : VisualState::positive));
            m_result->show();
            m_closeButton->show();
        }
        toast(success, loaded->actionSuccessIsWarning ? SnackBarTone::warning : SnackBarTone::success);
        m_bloc->add(ClearUserPositionActionFeedback{});
        // Runs after a success and not after an error, whether or not the result contains failed
        // rows. The trades tab uses it to refresh its list.
        if (m_imported)
            m_imported();
    }
    // Joins the parts that are present with two spaces. Status " ", row 3, symbol "ABC" and error
    // "Bad qty" give "UNKNOWN  Row 3  ABC  Bad qty"; with a status of "OK" and no error it is "OK
    // Row 3  ABC".
    static QString rowLine(const TradeImportRowResult& row) {
        QString status = row.status.trimmed();
        if (status.isEmpty())
            status = QStringLiteral("UNKNOWN");
        QString line = status + QStringLiteral("  Row ") + QString::number(row.rowNumber);
        if (!row.symbol.trimmed().isEmpty())
            line += QStringLiteral("  ") + row.symbol.trimmed();
        if (!row.error.trimmed().isEmpty())
            line += QStringLiteral("  ") + row.error.trimmed();
        return line;
    }

    std::shared_ptr<UserPositionBloc> m_bloc;
    UserDetailsStreamUser m_user;
    bool m_client = false;
    QPointer<QWidget> m_opener;
    std::function<void()> m_imported;
    std::function<void()> m_close;
    AppFilePicker* m_picker = nullptr;
    QPushButton* m_upload = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_result = nullptr;
    QPushButton* m_closeButton = nullptr;
    std::optional<PickedFile> m_file;
    // The last result reported, as built in react(). Empty means that the next result is new.
    QString m_fingerprint;
    // True from the press on Upload until a state with feedback and no running import arrives. It
    // blocks a second press before the holder has reported the import.
    bool m_sending = false;
};

// A payment is a debit entry when it debits and credits nothing; every other one is a credit.
bool accountingIsDebitEntry(const SettlementPayment& payment) {
    // Debit 250 with credit 0 is a debit entry. Debit 250 with credit 100, or both at 0, counts as
    // a credit. The edit dialog uses this for its label, for the amount it fills in and for the
    // side it sends back.
    return !payment.debitAmount.isZero() && payment.creditAmount.isZero();
}
// The id is text in the payment but a number in the edit event. Blanks around it are accepted; an
// empty or non-numeric text gives no value, so callers can tell it from a real number. The sign is
// not judged here.
std::optional<qint64> accountingPaymentId(const SettlementPayment& payment) {
    bool ok = false;
    const qint64 id = payment.id.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}
// A voided payment and one without a positive numeric id get no Edit link. An id that cannot be
// read becomes 0 and fails the same comparison, so submit() can rely on the payment having a
// usable id.
bool accountingIsEditable(const SettlementPayment& payment) {
    return !payment.voidedAt && accountingPaymentId(payment).value_or(0) > 0;
}
// A result without a tone is shown neutrally. The switch has no default branch, and the return
// after it covers a value outside the three listed.
SnackBarTone accountingToastTone(std::optional<UserAccountingFeedbackTone> tone) {
    if (!tone)
        return SnackBarTone::neutral;
    switch (*tone) {
    case UserAccountingFeedbackTone::warning:
        return SnackBarTone::warning;
    case UserAccountingFeedbackTone::success:
        return SnackBarTone::success;
    case UserAccountingFeedbackTone::error:
        return SnackBarTone::error;
    }
    return SnackBarTone::neutral;
}
// One look for the input fields of the accounting tab, its edit dialog and the credit tab. The
// fixed height of 35 is also what the credit tab's floating words use when they are placed under
// the field.
QLineEdit* accountingField(const char* name, const char* hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(QString::fromLatin1(hint));
    field->setFixedHeight(35);
    return field;
}

// "Edit Entry" over the tab's state holder: prefilled from the payment, closed once its change
// went through.
class UserAccountingEditContent final : public QWidget {
public:
    // The payment is a copy taken when the dialog opens, so a reload of the tab's list does not
    // change what is being edited. The state holder is the tab's own, shared, which is how both
    // see the same result.
    UserAccountingEditContent(std::shared_ptr<UserAccountingBloc> bloc, SettlementPayment payment,
                              std::function<void()> close)
        : m_bloc(std::move(bloc)), m_payment(std::move(payment)), m_close(std::move(close)) {
        auto* column = new QVBoxLayout(this);
        const bool debit = accountingIsDebitEntry(m_payment);
        auto* kind = new QLabel(debit ? QStringLiteral("Debit") : QStringLiteral("Credit"), this);
        kind->setObjectName(QStringLiteral("accountingEditKind"));
        kind->setProperty(kVisualStateProperty, visualStateName(debit ? VisualState::negative : VisualState::positive));
        m_amount = accountingField("accountingEditAmount", "Amount", this);
        // The amount is filled in without its sign, since the side is given by the label and
        // submit() accepts positive amounts alone. A debit of -250.5 appears as 250.50.
        m_amount->setText((debit ? m_payment.debitAmount : m_payment.creditAmount).abs().toFixed(2));
        m_comment = accountingField("accountingEditComment", "Comment", this);
        m_comment->setText(m_payment.comment);
        m_reason = accountingField("accountingEditReason", "Reason", this);
        m_update = new QPushButton(QStringLiteral("Update"), this);
        m_update->setObjectName(QStringLiteral("accountingEditUpdate"));
        m_update->setFixedHeight(35);
        connect(m_update, &QPushButton::clicked, this, [this] { submit(); });
        for (QWidget* w : std::initializer_list<QWidget*>{kind, m_amount, m_comment, m_reason, m_update})
            column->addWidget(w);
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { react(); });
        // Called once by hand, so that a dialog opened while a change to this same payment is
        // still running starts with the button off and remembers that it was busy.
        react();
    }

private:
    // The first test on the id matters: without it, no running change and a payment without a
    // readable id would compare as two empty optionals and look busy. A change to another payment
    // does not count.
    bool busy(const UserAccountingState& state) const {
        const auto* loaded = std::get_if<UserAccountingLoaded>(&state);
        return loaded && loaded->modifyingPaymentId && loaded->modifyingPaymentId == accountingPaymentId(m_payment);
    }
    void toast(const QString& text) { AppToast::show(this, {.message = text, .tone = SnackBarTone::warning}); }
    // Checks amount, comment and reason in that order and stops at the first problem with one
    // toast. Texts such as "abc", "0" or "-5" fail as an amount. The side is taken from the
    // original payment, so an edit can change the figures but not turn a debit into a credit.
    void submit() {
        if (busy(m_bloc->state()))
            return;
        const std::optional<DecimalAmount> amount = DecimalAmount::fromText(m_amount->text().trimmed());
        if (!amount || amount->isNegative() || amount->isZero())
            return toast(QStringLiteral("Enter a valid amount"));
        if (m_comment->text().trimmed().isEmpty())
            return toast(QStringLiteral("Please enter a comment"));
        if (m_reason->text().trimmed().isEmpty())
            return toast(QStringLiteral("Please enter a reason"));
        m_sent = true;
        m_bloc->add(ModifyUserAccountingPayment{accountingPaymentId(m_payment).value_or(0), m_amount->text(),
                                                accountingIsDebitEntry(m_payment), m_comment->text(),
                                                m_reason->text()});
    }
    // Follows the holder through one change: busy switches the button off, and the step from busy
    // to not busy with a success closes the dialog. After a failure the dialog stays open with the
    // entered texts, and the button works again.
    void react() {
        const UserAccountingState& state = m_bloc->state();
        const bool nowBusy = busy(state);
        m_update->setEnabled(!nowBusy);
        m_update->setText(nowBusy ? QStringLiteral("Updating...") : QStringLiteral("Update"));
        const auto* loaded = std::get_if<UserAccountingLoaded>(&state);
        // The step from busy is required because a success tone alone may belong to something
        // else, such as a new entry saved in the tab. The tab clears the feedback with a delayed
        // event, which is what lets this listener still find the tone in the state.
        if (m_wasBusy && !nowBusy && loaded && !loaded->modifyingPaymentId &&
            loaded->feedbackTone == UserAccountingFeedbackTone::success && m_close) {
            m_wasBusy = false;
            // Closing is put off to the event loop, since this code runs inside the holder's
            // signal and closing could destroy the receiver while the signal is being delivered.
            // The lambda holds its own copy of the callback, so it does not depend on a member of
            // the widget being closed, and the timer is dropped if the widget goes first.
            QTimer::singleShot(0, this, [close = m_close] { close(); });
            return;
        }
        m_wasBusy = nowBusy;
    }

    std::shared_ptr<UserAccountingBloc> m_bloc;
    SettlementPayment m_payment;
    std::function<void()> m_close;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_comment = nullptr;
    QLineEdit* m_reason = nullptr;
    QPushButton* m_update = nullptr;
    // Whether the last state seen had a change to this payment running. react() compares it with
    // the present state to notice the moment the change ends.
    bool m_wasBusy = false;
    bool m_sent = false;
};

// Settlement payments of the user, with a form for a new credit or debit above the table and an
// edit dialog per payment. The tab and its dialog listen to the same holder: the tab shows the
// toast for a result, the dialog closes itself on success.
class UserAccountingTabView : public UserActivityTabFrame {
public:
    UserAccountingTabView(std::shared_ptr<UserAccountingBloc> bloc, const UserDetailsStreamUser& user, QWidget* parent)
        : UserActivityTabFrame(columns(), parent), m_bloc(std::move(bloc)) {
        m_form = new QWidget(this);
        auto* formColumn = new QVBoxLayout(m_form);
        formColumn->setContentsMargins(0, 0, 0, 0);
        auto* kinds = new QHBoxLayout;
        m_credit = new QRadioButton(QStringLiteral("Credit"), m_form);
        m_credit->setObjectName(QStringLiteral("accountingCredit"));
        m_credit->setChecked(true);
        m_debit = new QRadioButton(QStringLiteral("Debit"), m_form);
        m_debit->setObjectName(QStringLiteral("accountingDebit"));
        // The button group makes the two choices exclusive. Credit is set at the start, so save()
        // needs to ask only whether Debit is checked.
        auto* group = new QButtonGroup(m_form);
        group->addButton(m_credit);
        group->addButton(m_debit);
        kinds->addWidget(m_credit);
        kinds->addWidget(m_debit);
        kinds->addStretch(1);
        auto* row = new QHBoxLayout;
        m_amount = accountingField("accountingAmount", "Amount", m_form);
        m_amount->setFixedWidth(200);
        m_comment = accountingField("accountingComment", "Comment", m_form);
        m_comment->setFixedWidth(200);
        m_balance = new QLabel(m_form);
        m_balance->setObjectName(QStringLiteral("accountingBalance"));
        m_balance->setTextFormat(Qt::PlainText);
        m_save = new QPushButton(QStringLiteral("Save"), m_form);
        m_save->setObjectName(QStringLiteral("accountingSave"));
        m_save->setFixedSize(212, 35);
        connect(m_save, &QPushButton::clicked, this, [this] { save(); });
        row->addWidget(m_amount);
        row->addWidget(m_comment);
        row->addWidget(new QLabel(QStringLiteral("Current Balance:"), m_form));
        row->addWidget(m_balance);
        row->addStretch(1);
        row->addWidget(m_save);
        formColumn->addLayout(kinds);
        formColumn->addLayout(row);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_form);
        // The form stays out of sight until render() finds a loaded state, since save() can do
        // nothing before that.
        m_form->hide();
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { render(); });
        bool ok = false;
        // A user id that is not a number is sent as 0; the load event is added in either case, so
        // the tab gets an answer from the holder and does not stay without a request.
        const qint64 profileId = user.userId.trimmed().toLongLong(&ok);
        m_bloc->add(LoadUserAccounting{{ok ? profileId : 0}});
        render();
    }
    // An open edit dialog is closed together with the tab. The pointer is weak, so a dialog the
    // user has already closed is not touched.
    ~UserAccountingTabView() override {
        if (m_edit)
            CommonDialog::closeDialogs({m_edit});
    }

private:
    static QList<ViewTableColumn> columns() {
        return {activityColumn("date", "DATE TIME", 200),       activityColumn("debit", "DEBIT", 140, true),
                activityColumn("credit", "CREDIT", 140, true),  activityColumn("balance", "BALANCE", 160, true),
                activityColumn("comment", "COMMENT", 250),      activityColumn("updatedAt", "UPDATED AT", 200),
                activityColumn("updatedBy", "UPDATED BY", 140), activityColumn("action", "ACTION", 80)};
    }
    // Not static, unlike the cell builders of the read-only tabs, because the Edit link has to
    // open a dialog on this view. The action column is the fall-through case at the end.
    CellContent cell(const SettlementPayment& row, const ViewTableColumn& column) {
        const QString& id = column.id;
        // A zero shows as "-", so that the empty side of a payment stands out: a debit of 250
        // reads 250 in one column and "-" in the other. The balance column does not use this and
        // shows zero as a number.
        const auto amount = [](const DecimalAmount& value) {
            return value.isZero() ? CellContent::textCell(QStringLiteral("-"))
                                  : CellContent::numberCell(value.toDouble());
        };
        if (id == u"date")
            return CellContent::textCell(DateFormatter::formatToDateTimeWithAmPm(row.createdAt));
        if (id == u"debit")
            return amount(row.debitAmount);
        if (id == u"credit")
            return amount(row.creditAmount);
        if (id == u"balance") {
            CellContent content = CellContent::numberCell(row.currentBalance.toDouble());
            content.colorBySign = true;
            return content;
        }
        if (id == u"comment")
            return CellContent::textCell(row.comment);
        if (id == u"updatedAt")
            return CellContent::textCell(row.updatedAt ? DateFormatter::formatToDateTimeWithAmPm(*row.updatedAt)
                                                       : QStringLiteral("-"));
        if (id == u"updatedBy")
            return CellContent::textCell(row.updatedBy.isEmpty() ? QStringLiteral("-") : row.updatedBy);
        if (!accountingIsEditable(row))
            return CellContent::textCell(QString());
        // The link holds a copy of the row and a weak pointer to the view. It therefore opens the
        // payment as it was when the cell was built, even if the table has moved on to newer rows.
        QPointer<UserAccountingTabView> self(this);
        return CellContent::linkCell(QStringLiteral("Edit"), [self, row] {
            if (self)
                self->openEdit(row);
        });
    }
    void openEdit(const SettlementPayment& payment) {
        // One edit dialog at a time: the earlier one is closed before the next is shown, so that
        // two forms cannot send changes side by side from this tab.
        if (m_edit)
            CommonDialog::closeDialogs({m_edit});
        CommonDialogOptions options;
        options.title = QStringLiteral("Edit Entry");
        options.width = 420;
        options.showButtons = false;
        // The builder captures the shared pointer itself and not the view, so the dialog's content
        // keeps the holder alive for as long as it needs it. The dialog's own buttons are turned
        // off because the content brings an Update button.
        std::shared_ptr<UserAccountingBloc> bloc = m_bloc;
        options.contentBuilder = [bloc, payment](std::function<void()> close) -> QWidget* {
            return new UserAccountingEditContent(bloc, payment, std::move(close));
        };
        m_edit = CommonDialog::show(this, std::move(options));
    }
    // Without a loaded state, or while an earlier entry is being submitted, a press is ignored
    // without a message. The input checks come after that, in the order amount, then comment.
    void save() {
        const auto* loaded = std::get_if<UserAccountingLoaded>(&m_bloc->state());
        if (!loaded || loaded->isSubmitting)
            return;
        const std::optional<DecimalAmount> amount = DecimalAmount::fromText(m_amount->text().trimmed());
        if (!amount || amount->isNegative() || amount->isZero()) {
            AppToast::show(this, {.message = QStringLiteral("Enter a valid amount"), .tone = SnackBarTone::warning});
            return;
        }
        if (m_comment->text().trimmed().isEmpty()) {
            AppToast::show(this, {.message = QStringLiteral("Please enter a comment"), .tone = SnackBarTone::warning});
            return;
        }
        // The event holds its own copies of the texts, so the fields can be emptied right after it
        // is added. They are emptied without waiting for the result.
        m_bloc->add(SubmitUserAccountingPayment{m_amount->text(),
                                                m_debit->isChecked() ? SettlementPaymentEntryType::debit
                                                                     : SettlementPaymentEntryType::credit,
                                                m_comment->text().trimmed()});
        m_amount->clear();
        m_comment->clear();
    }
    void render() {
        const UserAccountingState& state = m_bloc->state();
        const auto* loaded = std::get_if<UserAccountingLoaded>(&state);
        m_form->setVisible(loaded != nullptr);
        if (const auto* error = std::get_if<UserAccountingError>(&state)) {
            showMessage(error->message);
        } else if (loaded) {
            m_balance->setText(userAccountingBalanceText(loaded->currentBalance));
            // A balance that is not known is neither negative nor positive and gets the neutral
            // look, as does a balance of exactly zero.
            const bool negative = loaded->currentBalance && loaded->currentBalance->isNegative();
            const bool positive = loaded->currentBalance && !negative && !loaded->currentBalance->isZero();
            m_balance->setProperty(kVisualStateProperty, visualStateName(negative   ? VisualState::negative
                                                                         : positive ? VisualState::positive
                                                                                    : VisualState::neutral));
            m_save->setEnabled(!loaded->isSubmitting);
            TableRows<SettlementPayment>::Functions functions;
            functions.rowKey = [](const SettlementPayment& row) { return row.id; };
            // The cell builder is a member function here, so it goes through a weak pointer: the
            // table holds these functions, and a call without the view yields an empty cell.
            QPointer<UserAccountingTabView> self(this);
            functions.cellBuilder = [self](const SettlementPayment& row, const ViewTableColumn& column) {
                return self ? self->cell(row, column) : CellContent::textCell(QString());
            };
            showRows(loaded->payments, functions, int(loaded->payments.size()));
            // One toast per result: a state that repeats the previous one's message tells nothing.
            const std::optional<QString> previous = std::exchange(m_lastFeedback, loaded->feedbackMessage);
            // Trace for the states "Saved", "Saved", none, "Saved": the first shows a toast, the
            // second equals the remembered text and shows none, the third resets the memory, and
            // the fourth shows a toast again. The clearing event below supplies that reset, so two
            // equal results in a row are still reported separately.
            if (loaded->feedbackMessage && !loaded->feedbackMessage->isEmpty() && loaded->feedbackMessage != previous) {
                AppToast::show(
                    this, {.message = *loaded->feedbackMessage, .tone = accountingToastTone(loaded->feedbackTone)});
                // Cleared after every listener (the edit dialog too) has seen the result.
                QPointer<UserAccountingBloc> target(m_bloc.get());
                QTimer::singleShot(0, this, [target] {
                    if (target)
                        target->add(ClearUserAccountingFeedback{});
                });
            }
        } else {
            showMessage(QStringLiteral("Loading..."));
        }
    }

    std::shared_ptr<UserAccountingBloc> m_bloc;
    QWidget* m_form = nullptr;
    QRadioButton* m_credit = nullptr;
    QRadioButton* m_debit = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_comment = nullptr;
    QLabel* m_balance = nullptr;
    QPushButton* m_save = nullptr;
    QPointer<CommonDialog> m_edit;
    // The feedback text of the last loaded state, or none. It is exchanged on each loaded state,
    // also when no toast is shown.
    std::optional<QString> m_lastFeedback;
};

// The counterpart of accountingToastTone() for the credit holder's own enumeration, with the same
// neutral result when no tone is given.
SnackBarTone creditToastTone(std::optional<UserCreditFeedbackTone> tone) {
    if (!tone)
        return SnackBarTone::neutral;
    switch (*tone) {
    case UserCreditFeedbackTone::warning:
        return SnackBarTone::warning;
    case UserCreditFeedbackTone::success:
        return SnackBarTone::success;
    case UserCreditFeedbackTone::error:
        return SnackBarTone::error;
    }
    return SnackBarTone::neutral;
}

// Whole amounts without decimals, any other with two.
QString creditAmountText(const DecimalAmount& value) {
    // 1500.00 equals its rounded value and gives "1500"; 1500.5 does not and gives "1500.50". The
    // test is on the value, not on the digits it was written with, so trailing zeros do not bring
    // the decimals back.
    return value.rounded(0) == value ? value.toFixed(0) : value.toFixed(2);
}

// The credit book of the viewed user: the rows of the shown book, its balance (and, for a
// master's session, the limit that binds the user), and a credit or debit entered with a comment.
// The two books are offered only to a user with an allowed equity exchange. While the amount is
// typed its words float under the field.
class UserCreditTabView : public UserActivityTabFrame {
public:
    // The right to add entries is asked once, at construction, and a missing callback means no.
    // Without it the entry form stays hidden for the life of the tab, and with it the balance and
    // the limit, which are part of the form.
    UserCreditTabView(std::shared_ptr<UserCreditBloc> bloc, const UserDetailsStreamUser& user,
                      const UserActivityTabServices& services, QWidget* parent)
        : UserActivityTabFrame(columns(), parent), m_bloc(std::move(bloc)),
          m_mayAdd(services.mayAddCredit && services.mayAddCredit()) {
        binding = std::make_unique<UserDetailsStreamBinding>(user, services.pages, services.broadcasts);
        binding->bindCredit(*m_bloc);
        auto* top = new QWidget(this);
        auto* column = new QVBoxLayout(top);
        column->setContentsMargins(0, 0, 0, 0);
        m_books = new AppTabBar({QStringLiteral("Futures"), QStringLiteral("Equity")}, 0,
                                AppTabBarOptions{.style = AppTabBarStyle::underline}, top);
        m_books->setObjectName(QStringLiteral("creditBookTabs"));
        connect(m_books, &AppTabBar::tabChanged, this, [this](int index) { changeBook(index); });
        column->addWidget(m_books);
        m_entry = new QWidget(top);
        auto* entryColumn = new QVBoxLayout(m_entry);
        entryColumn->setContentsMargins(0, 0, 0, 0);
        auto* kinds = new QHBoxLayout;
        m_credit = new QRadioButton(QStringLiteral("Credit"), m_entry);
        m_credit->setObjectName(QStringLiteral("creditEntryCredit"));
        m_credit->setProperty(kVisualStateProperty, visualStateName(VisualState::positive));
        m_credit->setChecked(true);
        m_debit = new QRadioButton(QStringLiteral("Debit"), m_entry);
        m_debit->setObjectName(QStringLiteral("creditEntryDebit"));
        m_debit->setProperty(kVisualStateProperty, visualStateName(VisualState::negative));
        auto* group = new QButtonGroup(m_entry);
        group->addButton(m_credit);
        group->addButton(m_debit);
        // Choosing the other side takes the floating words away until the amount is typed or
        // focused again.
        connect(group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton*) { hideWords(); });
        kinds->addWidget(m_credit);
        kinds->addWidget(m_debit);
        kinds->addStretch(1);
        auto* figures = new QHBoxLayout;
        m_balance = new QLabel(m_entry);
        m_balance->setObjectName(QStringLiteral("creditBalance"));
        m_balance->setTextFormat(Qt::PlainText);
        m_limit = new QLabel(m_entry);
        m_limit->setObjectName(QStringLiteral("creditLimit"));
        m_limit->setTextFormat(Qt::PlainText);
        figures->addWidget(m_balance);
        figures->addWidget(m_limit);
        figures->addStretch(1);
        auto* row = new QHBoxLayout;
        m_amount = accountingField("creditAmount", "Amount", m_entry);
        m_amount->setFixedWidth(200);
        bindInputFormatters(m_amount, PersonalDetailsInputFormatters::walletCreditTransactionAmount());
        // The filter lets this view see the field gain and lose focus, which QLineEdit does not
        // report through a signal for gaining it. The words are shown while the field has focus
        // and at no other time.
        m_amount->installEventFilter(this);
        connect(m_amount, &QLineEdit::textChanged, this, [this] { updateWords(); });
        connect(m_amount, &QLineEdit::returnPressed, this, [this] { hideWords(); });
        m_comment = accountingField("creditComment", "Comment", m_entry);
        m_comment->setFixedWidth(200);
        m_save = new QPushButton(QStringLiteral("Save"), m_entry);
        m_save->setObjectName(QStringLiteral("creditSave"));
        m_save->setFixedSize(212, 35);
        connect(m_save, &QPushButton::clicked, this, [this] { save(); });
        row->addWidget(m_amount);
        row->addWidget(m_comment);
        row->addStretch(1);
        row->addWidget(m_save);
        entryColumn->addLayout(kinds);
        entryColumn->addLayout(figures);
        entryColumn->addLayout(row);
        column->addWidget(m_entry);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, top);
        m_books->hide();
        m_entry->hide();
        // A child of the tab itself and in no layout, so it can float over the table without
        // moving anything. The handlers connected above use this label without a null test, so the
        // amount's text must not be changed before it exists.
        m_words = new QLabel(this);
        m_words->setObjectName(QStringLiteral("creditAmountWords"));
        m_words->setTextFormat(Qt::PlainText);
        m_words->setFrameShape(QFrame::StyledPanel);
        m_words->setFixedWidth(200);
        m_words->hide();
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { render(); });
        m_bloc->add(LoadUserCredit{{user.userId, user.userName}, services.enforceCreditLimit});
        render();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_amount) {
            // Gaining focus is handled from the event loop, once the event itself is done, so
            // updateWords() sees the settled focus and position. Losing it hides the words at
            // once. The event is passed on in both cases, so the field still reacts to it as
            // usual.
            if (event->type() == QEvent::FocusIn)
                QTimer::singleShot(0, this, [this] { updateWords(); });
            else if (event->type() == QEvent::FocusOut)
                hideWords();
        }
        return UserActivityTabFrame::eventFilter(watched, event);
    }

private:
    static QList<ViewTableColumn> columns() {
        return {activityColumn("date", "DATE TIME", 200),
                activityColumn("type", "TYPE", 100),
                activityColumn("amount", "AMOUNT", 200, true),
                activityColumn("balance", "BALANCE", 200, true),
                activityColumn("comment", "COMMENT", 250),
                activityColumn("createdAt", "CREATED AT", 200),
                activityColumn("createdByUsername", "CREATED BY", 160)};
    }
    // Reads the palette from the view, which is why it is not static. Type and amount share one
    // colour: the negative one when the type is exactly "Debit", the accent for any other text. A
    // ready-made date label wins over the formatted time.
    CellContent cell(const UserCreditTransaction& row, const ViewTableColumn& column) const {
        const QString& id = column.id;
        const ThemePalette palette = ThemePalette::of(this);
        const QColor rowColor = palette.color(row.type == u"Debit" ? ColorRole::negative : ColorRole::accent);
        if (id == u"date") {
            CellContent content = CellContent::textCell(
                row.dateTimeLabel.isEmpty() ? DateFormatter::formatToPipeDateTime(row.dateTime) : row.dateTimeLabel);
            content.alignment = Qt::AlignRight | Qt::AlignVCenter;
            return content;
        }
        if (id == u"type" || id == u"amount") {
            CellContent content =
                id == u"type" ? CellContent::textCell(row.type) : CellContent::textCell(creditAmountText(row.amount));
            if (id == u"amount")
                content.alignment = Qt::AlignRight | Qt::AlignVCenter;
            content.color = rowColor;
            return content;
        }
        if (id == u"balance") {
            CellContent content = CellContent::textCell(creditAmountText(row.balance));
            content.alignment = Qt::AlignRight | Qt::AlignVCenter;
            return content;
        }
        if (id == u"comment")
            return CellContent::textCell(row.comment);
        if (id == u"createdAt")
            return CellContent::textCell(row.createdAtLabel);
        return CellContent::textCell(row.createdByUsername);
    }
    // The selected tab alone does not decide. If the holder no longer offers equity while its tab
    // is still selected, the futures book is shown, since the tab bar is then hidden and the user
    // could not switch back.
    bool equityShown(const UserCreditLoaded& loaded) const {
        return loaded.showEquity && m_books->selectedIndex() == 1;
    }
    // This text serves two purposes: render() compares it with the book of each transaction, and
    // save() sends it as the book of a new entry. An entry therefore goes into the book that is on
    // screen.
    QString shownBook(const UserCreditLoaded& loaded) const {
        return equityShown(loaded) ? QStringLiteral("EQUITY") : QStringLiteral("FUTURES");
    }
    void changeBook(int index) {
        // Ignores a tap on the tab already shown, which would otherwise wipe a half-typed entry.
        // The selection is moved below, before render(), because render() reads it to choose the
        // book; if moving it raises tabChanged again, this test ends the second call.
        if (index == m_books->selectedIndex())
            return;
        hideWords();
        m_books->setSelectedIndex(index);
        // A half-typed entry belongs to the book that was shown, so the form goes back to an empty
        // credit and the text cannot be saved into the other book by mistake.
        m_credit->setChecked(true);
        m_amount->clear();
        m_comment->clear();
        hideWords();
        render();
    }
    // Shows the amount in words while it is typed. An empty field, a field without focus or a text
    // that cannot be put into words hides the label, so old words do not stay under a new amount.
    void updateWords() {
        const QString text = m_amount->text().trimmed();
        const std::optional<QString> words =
            m_amount->hasFocus() && !text.isEmpty() ? NumberToWords::fromNumericString(text) : std::nullopt;
        if (!words) {
            hideWords();
            return;
        }
        m_words->setText(*words);
        m_words->adjustSize();
        // The field sits deeper in the widget tree than the label, so its position is translated
        // into the tab's coordinates. With the field's height of 35 the label starts 39 below the
        // field's top. It is placed anew on each update, then raised above the table.
        m_words->move(m_amount->mapTo(this, QPoint(0, m_amount->height() + 4)));
        m_words->raise();
        m_words->show();
    }
    void hideWords() { m_words->hide(); }
    void toast(const char* text) {
        AppToast::show(this, {.message = QString::fromLatin1(text), .tone = SnackBarTone::warning});
    }
    void save() {
        // A press while an entry is on its way is part of the same entry (a double click): it
        // neither sends nor warns about the fields already cleared.
        if (!m_mayAdd || m_entryInFlight)
            return;
        // The amount is checked before the state and the comment, so a wrong amount gives its
        // warning even while nothing can be sent. After this test the conversion further down
        // should not fail; its fallback is a zero amount.
        const QString amountText = m_amount->text().trimmed();
        if (!PersonalDetailsInputFormatters::isValidWalletCreditTransactionAmount(amountText))
            return toast("Amount must be a whole number of at least 1");
        const auto* loaded = std::get_if<UserCreditLoaded>(&m_bloc->state());
        if (!loaded || loaded->isSubmitting)
            return;
        const QString comment = m_comment->text().trimmed();
        if (comment.isEmpty())
            return toast("Please enter a comment");
        SubmitUserCreditParams params;
        params.profileId = loaded->params.profileId;
        params.action = m_debit->isChecked() ? UserCreditActionType::debit : UserCreditActionType::credit;
        params.amount = DecimalAmount::fromText(amountText).value_or(DecimalAmount());
        params.comment = comment;
        params.book = shownBook(*loaded);
        hideWords();
        m_amount->clear();
        m_comment->clear();
        // Raised before the event is added, because the holder may change its state while handling
        // it and render() must already find the entry marked. The record of having seen a
        // submission starts afresh with it, so an earlier one cannot end this entry.
        m_entryInFlight = true;
        m_sawSubmitting = false;
        m_bloc->add(AddCreditTransaction{params});
    }
    void render() {
        const UserCreditState& state = m_bloc->state();
        const auto* loaded = std::get_if<UserCreditLoaded>(&state);
        m_books->setVisible(loaded && loaded->showEquity);
        m_entry->setVisible(loaded && m_mayAdd);
        if (const auto* error = std::get_if<UserCreditError>(&state)) {
            // An error state ends a pending entry as well; otherwise save() would go on ignoring
            // presses after the tab recovers.
            m_entryInFlight = false;
            hideWords();
            showMessage(error->message);
            return;
        }
        if (!loaded) {
            showMessage(QStringLiteral("Loading..."));
            return;
        }
        // A state that is not submitting ends the entry only if a submission was seen or feedback
        // is present. Trace: after save() a state that still says "not submitting" without
        // feedback leaves the mark; "submitting" sets m_sawSubmitting; the next "not submitting"
        // clears the mark. Feedback without any submission, such as a refusal, clears it too.
        // Without this, an unrelated update could reopen the button too early.
        m_sawSubmitting = m_sawSubmitting || loaded->isSubmitting;
        if (m_entryInFlight && !loaded->isSubmitting && (m_sawSubmitting || loaded->feedbackMessage))
            m_entryInFlight = false;
        const bool equity = equityShown(*loaded);
        m_balance->setText(QStringLiteral("Balance ") +
                           (equity ? loaded->equityBalance : loaded->totalBalance).rounded(0).toFixed(0));
        // The limit follows the holder's flag, while its text is set in either case, so it is
        // already right when the label becomes visible.
        m_limit->setVisible(loaded->enforceCreditLimit);
        m_limit->setText(QStringLiteral("| Limit ") +
                         (equity ? loaded->equityLimit : loaded->futuresLimit).rounded(0).toFixed(0));
        m_save->setEnabled(!loaded->isSubmitting);
        m_save->setText(loaded->isSubmitting ? QStringLiteral("Saving...") : QStringLiteral("Save"));
        const QString book = shownBook(*loaded);
        QList<UserCreditTransaction> rows;
        // The holder keeps the transactions of both books in one list. Filtering here lets
        // changeBook() switch with a render() and no new load, and the record count covers just
        // the book shown.
        for (const UserCreditTransaction& row : loaded->transactions)
            if (row.creditBook == book)
                rows << row;
        TableRows<UserCreditTransaction>::Functions functions;
        functions.rowKey = [](const UserCreditTransaction& row) { return row.id; };
        QPointer<UserCreditTabView> self(this);
        functions.cellBuilder = [self](const UserCreditTransaction& row, const ViewTableColumn& column) {
            return self ? self->cell(row, column) : CellContent::textCell(QString());
        };
        showRows(rows, functions, int(rows.size()));
        // One toast per result; it is cleared after every listener has seen it.
        const std::optional<QString> previous = std::exchange(m_lastFeedback, loaded->feedbackMessage);
        // The remembered text is compared as in the accounting tab. The clearing event waits for
        // the event loop, and it reaches the holder through a weak pointer because the holder may
        // be gone by then.
        if (loaded->feedbackMessage && !loaded->feedbackMessage->isEmpty() && loaded->feedbackMessage != previous) {
            AppToast::show(this, {.message = *loaded->feedbackMessage, .tone = creditToastTone(loaded->feedbackTone)});
            QPointer<UserCreditBloc> target(m_bloc.get());
            QTimer::singleShot(0, this, [target] {
                if (target)
                    target->add(ClearUserCreditFeedback{});
            });
        }
    }

    std::shared_ptr<UserCreditBloc> m_bloc;
    bool m_mayAdd = false;
    AppTabBar* m_books = nullptr;
    QWidget* m_entry = nullptr;
    QRadioButton* m_credit = nullptr;
    QRadioButton* m_debit = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_limit = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_comment = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_words = nullptr;
    std::optional<QString> m_lastFeedback;
    // True from a sent entry until render() sees its end. It closes the gap before the holder says
    // that it is submitting, during which a second click would reach save() again.
    bool m_entryInFlight = false;
    bool m_sawSubmitting = false;
};

// Trades of the user, starting with today's and loaded page by page as the table is scrolled. It
// can open the trade upload, and exports either through the server or from the rows already
// loaded.
class UserTradesTabView : public UserActivityTabFrame {
public:
    UserTradesTabView(std::shared_ptr<UserTradesBloc> bloc, const UserDetailsStreamUser& user,
                      const UserActivityTabServices& services, QWidget* parent)
        : UserActivityTabFrame(columns(), parent), m_bloc(std::move(bloc)) {
        binding = std::make_unique<UserDetailsStreamBinding>(user, services.pages, services.broadcasts);
        binding->bindTrades(*m_bloc);
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { render(); });
        // The table asks for the next page near its end; the holder decides whether one exists.
        QPointer<UserTradesBloc> target(m_bloc.get());
        table().setOnLoadMore([target] {
            if (target)
                target->add(LoadMoreUserTrades{});
        });
        auto* bar = new QHBoxLayout;
        bar->addStretch(1);
        // Four things are needed: a source of positions holders, a file picker, a permission
        // callback and its consent. A missing callback hides the button.
        if (services.positions && services.filePicker && services.mayUploadTrades && services.mayUploadTrades()) {
            auto* upload = new QPushButton(QStringLiteral("Upload Trade"), this);
            upload->setObjectName(QStringLiteral("userTradesUpload"));
            upload->setFixedSize(140, 35);
            // The click comes long after the constructor has returned, so the lambda needs its own
            // copies; the references passed in need not live that long.
            const UserActivityTabServices kept = services;
            const UserDetailsStreamUser viewed = user;
            connect(upload, &QPushButton::clicked, this, [this, kept, viewed] {
                QPointer<UserTradesBloc> target(m_bloc.get());
                // The upload works on a positions holder of its own, so this tab would not notice
                // an import by itself. The callback tells the trades holder, if it still exists,
                // to apply its filters again.
                showUserTradeUploadDialog(this, viewed, true, kept, [target] {
                    if (target)
                        target->add(ApplyUserTradesFilters{});
                });
            });
            bar->addWidget(upload);
        }
        if (services.exporter) {
            m_exporter = services.exporter;
            m_exportTrades = services.exportTrades;
            m_withOrderId = services.adminSession && services.adminSession();
            m_user = user;
            // The button is built here and not through activityExportButton(), because the trades
            // can also be exported by the server, which needs more than the table of rows. The
            // members set above are read by exportRows() and are filled in only together with the
            // button.
            QPointer<UserTradesTabView> self(this);
            auto* button =
                new AnimatedExportButton([self] { return exportRows(self, TableExportService::Format::pdf); },
                                         [self] { return exportRows(self, TableExportService::Format::xlsx); }, this);
            button->setObjectName(QStringLiteral("userTradesExport"));
            bar->addWidget(button);
        }
        // As in the pending orders tab, the stretch accounts for one item, so a bar without
        // buttons is deleted and takes no room.
        if (bar->count() > 1)
            static_cast<QVBoxLayout*>(layout())->insertLayout(0, bar);
        else
            delete bar;
        const QString today = DateFilterDefaults::apiDate(DateFilterDefaults::today());
        m_bloc->add(LoadUserTrades{{user.userId, user.userName, user.authId, today, today, 1, 100}});
        render();
    }

private:
    static QList<ViewTableColumn> columns() {
        return {activityColumn("orderTime", "ORDER TIME", 210), activityColumn("exchange", "EXCHANGE", 120),
                activityColumn("symbol", "SYMBOL", 170),        activityColumn("buySell", "BUY/SELL", 130),
                activityColumn("tradeType", "TYPE", 110),       activityColumn("qty", "QTY", 100, true),
                activityColumn("lot", "LOT", 90, true),         activityColumn("tradePrice", "PRICE", 110, true),
                activityColumn("pnl", "P&L", 110, true),        activityColumn("brokerage", "BROKERAGE", 110, true),
                activityColumn("duration", "DURATION", 110)};
    }
    static CellContent cell(const UserTrade& row, const ViewTableColumn& column) {
        const QString& id = column.id;
        if (id == u"orderTime")
            return CellContent::textCell(DateFormatter::formatToPipeDateTime(row.orderTime));
        if (id == u"exchange")
            return CellContent::textCell(row.exchange);
        if (id == u"symbol")
            return CellContent::textCell(row.symbol);
        if (id == u"buySell")
            return CellContent::textCell(row.buySell);
        if (id == u"tradeType")
            return CellContent::textCell(row.tradeType);
        if (id == u"qty")
            return CellContent::numberCell(row.qty);
        if (id == u"lot")
            return CellContent::numberCell(row.lot);
        if (id == u"tradePrice")
            return CellContent::priceCell(row.tradePrice);
        if (id == u"pnl") {
            CellContent content = CellContent::numberCell(row.pnl);
            content.colorBySign = true;
            return content;
        }
        if (id == u"brokerage")
            return CellContent::numberCell(row.brokerage);
        return CellContent::textCell(row.duration);
    }
    void render() {
        const UserTradesState& state = m_bloc->state();
        if (const auto* error = std::get_if<UserTradesError>(&state)) {
            showMessage(QStringLiteral("Error: ") + error->message);
        } else if (const auto* loaded = std::get_if<UserTradesLoaded>(&state)) {
            TableRows<UserTrade>::Functions functions;
            functions.rowKey = [](const UserTrade& row) { return row.orderId; };
            functions.cellBuilder = &UserTradesTabView::cell;
            // The count comes from the state's total and may be larger than the number of rows
            // handed over, since further pages are loaded on demand.
            showRows(loaded->filteredTrades, functions, loaded->totalRecords);
        } else {
            showMessage(QStringLiteral("Loading..."));
        }
    }
    // The rows shown, through the server's export when the session may have it (over the range
    // and filters in force), else written here. Nothing while the tab is not loaded.
    static QCoro::Task<> exportRows(QPointer<UserTradesTabView> self, TableExportService::Format format) {
        if (!self)
            co_return;
        const auto* loaded = std::get_if<UserTradesLoaded>(&self->m_bloc->state());
        if (!loaded)
            co_return;
        // Checked before the choice between server and local export, so both refuse an empty list
        // in the same way. It looks at the filtered rows: filters that leave nothing give the
        // warning although trades are loaded.
        if (loaded->filteredTrades.isEmpty()) {
            AppToast::show(self, {.message = QStringLiteral("No data to export"), .tone = SnackBarTone::warning});
            co_return;
        }
        // Whatever the export needs is copied before the first await. After it, neither the view
        // nor its state is used, so the tab may be closed or its filters changed while the export
        // runs.
        const QPointer<QWidget> context(self.data());
        const std::shared_ptr<TableExportService> exporter = self->m_exporter;
        const ExportTable table = UserDetailsTableExport::trades(loaded->filteredTrades, self->m_withOrderId);
        // The local export as a callable. It is awaited here when there is no server export;
        // otherwise it is handed along, so that the callback can use it in its place. The table
        // inside is the one of the moment of the tap.
        std::function<QCoro::Task<>()> local = [context, exporter, table, format]() {
            return UserDetailsTableExport::run(context, exporter, table, format);
        };
        if (!self->m_exportTrades) {
            co_await local();
            co_return;
        }
        // Turns a filter choice into a request value. A missing or blank choice and "all" in any
        // letter case mean no filter, so " All " gives nothing, while " ABC " gives "ABC".
        const auto chosen = [](const std::optional<QString>& value) -> std::optional<QString> {
            if (!value || value->trimmed().isEmpty() || value->trimmed().compare(u"all", Qt::CaseInsensitive) == 0)
                return std::nullopt;
            return value->trimmed();
        };
        UserTradesServerExport request;
        request.start = loaded->selectedDateRange.start;
        request.end = loaded->selectedDateRange.end;
        request.exchange = chosen(loaded->selectedExchange);
        request.symbol = chosen(loaded->selectedSymbol);
        request.orderType = chosen(loaded->selectedStatus);
        bool ok = false;
        const int profileId = self->m_user.userId.trimmed().toInt(&ok);
        // An id that does not fit an int or is not a number leaves the profile unset in the
        // request; it is not replaced by 0.
        if (ok)
            request.profileId = profileId;
        request.format = format == TableExportService::Format::xlsx ? QStringLiteral("xlsx") : QStringLiteral("pdf");
        request.title = QStringLiteral("Trades_") + self->m_user.userName;
        auto running = self->m_exportTrades(context, request, local);
        co_await running;
    }
    std::shared_ptr<UserTradesBloc> m_bloc;
    std::shared_ptr<TableExportService> m_exporter;
    std::function<QCoro::Task<>(QPointer<QWidget>, UserTradesServerExport, std::function<QCoro::Task<>()>)>
        m_exportTrades;
    bool m_withOrderId = false;
    UserDetailsStreamUser m_user;
};

// Open positions of the user with live prices and a footer of totals. Two sources drive it: a new
// state replaces rows and footer through render(), while a quote change repaints the same rows
// through quotesChanged(). The view holds the symbols it shows with the quote source and releases
// them when it ends.
class UserPositionsTabView : public UserActivityTabFrame {
public:
    UserPositionsTabView(std::shared_ptr<UserPositionBloc> bloc, const UserDetailsStreamUser& user, bool isClient,
                         const UserActivityTabServices& services, QWidget* parent)
        : UserActivityTabFrame(columns(), parent, rowActionsOf(this, services)), m_bloc(std::move(bloc)),
          m_client(isClient), m_quotes(services.quotes), m_hold(services.holdQuotes), m_release(services.releaseQuotes),
          m_user(user), m_readPendingOrders(services.readPendingOrders), m_openPendingOrder(services.openPendingOrder) {
        binding = std::make_unique<UserDetailsStreamBinding>(user, services.pages, services.broadcasts);
        binding->bindPositions(*m_bloc);
        m_footer = new NetPositionFooterRow(this);
        // The footer is appended after the frame's own widgets and so stands below the record
        // count. It is hidden until a state is loaded.
        layout()->addWidget(m_footer);
        m_footer->hide();
        if (services.exporter) {
            auto* bar = new QHBoxLayout;
            bar->addStretch(1);
            bar->addWidget(activityExportButton(
                this, services.exporter, QStringLiteral("userPositionsExport"), [this]() -> std::optional<ExportTable> {
                    // Gives no table before the first load, so the tap then does nothing. Later it
                    // reads the quotes afresh, not from the copy used by the cells.
                    const auto* loaded = std::get_if<UserPositionLoaded>(&m_bloc->state());
                    if (!loaded)
                        return std::nullopt;
                    // The live figures the rows show now.
                    return UserDetailsTableExport::positions(loaded->filteredPositions, quoteBook(), false);
                }));
            static_cast<QVBoxLayout*>(layout())->insertLayout(0, bar);
        }
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { render(); });
        if (m_quotes)
            connect(m_quotes, &PositionQuoteSource::quotesChanged, this, [this] { quotesChanged(); });
        m_bloc->add(LoadUserPositions{{user.userId, user.userName, user.authId, isClient}});
        // Started and left to run: a row can be tapped before the answer is there, and the tab
        // then behaves as if there were no orders. The positions do not wait for it.
        readPendingOrders(this);
        render();
    }
    ~UserPositionsTabView() override {
        // Matches the hold taken in holdSymbols(); without it the symbols would stay held after
        // the tab is gone.
        if (m_release && !m_held.isEmpty())
            m_release(m_held);
    }

private:
    static QList<ViewTableColumn> columns() {
        return {activityColumn("symbol", "SYMBOL", 200),
                activityColumn("exchange", "EXCHANGE", 120),
                activityColumn("netQty", "NET QTY", 110, true),
                activityColumn("lots", "LOT", 90, true),
                activityColumn("avg", "AVG PRICE", 120, true),
                activityColumn("cmp", "CMP", 120, true),
                activityColumn("m2m", "M2M", 130, true),
                activityColumn("realized", "REALISED P&L", 140, true),
                activityColumn("brokerage", "BROKERAGE", 120, true)};
    }
    // The quote source is held weakly. Without one, or after it has gone, the book is empty and
    // the cells work with what the positions bring themselves.
    PositionQuoteBook quoteBook() const { return m_quotes ? m_quotes->quotes() : PositionQuoteBook(); }
    CellContent cell(const UserPosition& row, const ViewTableColumn& column) const {
        const QString& id = column.id;
        const NetPosition& net = row.net;
        if (id == u"symbol")
            return CellContent::textCell(row.displaySymbol());
        if (id == u"exchange")
            return CellContent::textCell(net.exchange);
        if (id == u"netQty")
            return CellContent::numberCell(net.netQty);
        if (id == u"lots")
            return CellContent::numberCell(net.lots);
        if (id == u"avg")
            return CellContent::priceCell(net.netAvgPrice);
        if (id == u"cmp" || id == u"m2m") {
            // The book read once per quote change, not once per cell.
            const PositionQuoteBook& book = m_book;
            const NetPosition open = PositionToUserPositionMapper::toNetPosition(row);
            const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(book, open);
            if (id == u"cmp")
                return CellContent::priceCell(
                    NetPositionLivePnl::markPrice(open, quote, book, false).value_or(net.cmp));
            CellContent content = CellContent::numberCell(NetPositionLivePnl::liveM2m(open, quote, book, false));
            content.colorBySign = true;
            return content;
        }
        if (id == u"realized") {
            CellContent content = CellContent::numberCell(net.realizedPnl);
            content.colorBySign = true;
            return content;
        }
        return CellContent::numberCell(net.brokerage);
    }
    // The footer's inputs over the rows as net positions, made once per state (a quote change
    // reuses them).
    NetPositionFooterInputs footerInputs(const UserPositionLoaded& loaded) const {
        // Reads m_netRows and m_book, so both must be up to date before it is called. The totals
        // come from the loaded state and not from the rows.
        NetPositionFooterInputs in;
        in.rows = m_netRows;
        in.quotes = m_book;
        NetPositionsResult totals;
        totals.totalBrokerage = loaded.totalBrokerage();
        totals.totalRealisedPnl = loaded.totalRealisedPnl();
        totals.equityMargin = loaded.equityMargin;
        totals.equityMarginUsed = loaded.equityMarginUsed;
        totals.equityCredit = loaded.equityCredit;
        totals.equityFinancedAmount = loaded.equityFinancedAmount;
        totals.equityExchangeSelected = loaded.equityExchangeSelected();
        in.result = totals;
        in.summary = loaded.displaySummary();
        in.client = m_client;
        return in;
    }
    void render() {
        // The book is read before anything else, because the cells built from the new rows and the
        // footer both use this copy.
        m_book = quoteBook();
        const UserPositionState& state = m_bloc->state();
        const auto* loaded = std::get_if<UserPositionLoaded>(&state);
        m_footer->setVisible(loaded != nullptr);
        if (const auto* error = std::get_if<UserPositionError>(&state)) {
            showMessage(QStringLiteral("Error: ") + error->message);
        } else if (loaded) {
            TableRows<UserPosition>::Functions functions;
            functions.rowKey = [](const UserPosition& row) { return QString::number(row.id); };
            QPointer<UserPositionsTabView> self(this);
            functions.cellBuilder = [self](const UserPosition& row, const ViewTableColumn& column) {
                return self ? self->cell(row, column) : CellContent::textCell(QString());
            };
            showRows(loaded->filteredPositions, functions, int(loaded->filteredPositions.size()));
            // Rebuilt from the same filtered list the table just received. It has to precede the
            // next two calls: the footer's inputs and the set of symbols to hold are both taken
            // from it.
            m_netRows.clear();
            m_netRows.reserve(loaded->filteredPositions.size());
            for (const UserPosition& row : loaded->filteredPositions)
                m_netRows << PositionToUserPositionMapper::toNetPosition(row);
            m_footer->setInputs(footerInputs(*loaded));
            holdSymbols();
        } else {
            showMessage(QStringLiteral("Loading..."));
        }
    }
    void quotesChanged() {
        m_book = quoteBook();
        const auto* loaded = std::get_if<UserPositionLoaded>(&m_bloc->state());
        if (!loaded)
            return;
        // The table may not have been given rows yet. Refreshing keeps the rows and has the cells
        // built again with the new book, which is lighter than passing a whole new set through
        // showRows().
        if (table().model().rows())
            table().model().refreshAllRows();
        m_footer->setInputs(footerInputs(*loaded));
    }
    // The symbols shown are held; a changed set lets go of the old one after holding the new.
    void holdSymbols() {
        QStringList symbols = NetPositionLivePnl::liveQuoteSymbols(m_netRows);
        // Sorted, so that the comparison sees the set and not the order of the rows: the same
        // symbols in another order change nothing. Example with a change: held A, B and now B, C.
        // First B and C are held, then A and B released, so B is not let go in between.
        symbols.sort();
        if (symbols == m_held)
            return;
        if (m_hold && !symbols.isEmpty())
            m_hold(symbols);
        if (m_release && !m_held.isEmpty())
            m_release(m_held);
        // Kept as the exact list that was held, since the same list has to be released later, here
        // or in the destructor. When no position needs a quote it becomes empty and the old
        // symbols are just released.
        m_held = symbols;
    }

    static std::function<void(int)> rowActionsOf(UserPositionsTabView* self, const UserActivityTabServices& services) {
        // Without an opener rows get no action. This is also why openOrder() can call
        // m_openPendingOrder without a test: it is reached solely from this handler.
        if (!services.openPendingOrder)
            return {};
        return [self](int row) { self->showPendingOrdersOf(row); };
    }
    // The viewed user's pending orders, read when the tab opens and after an order action; an
    // empty list when the read fails.
    static QCoro::Task<> readPendingOrders(QPointer<UserPositionsTabView> self) {
        if (!self || !self->m_readPendingOrders)
            co_return;
        auto reading = self->m_readPendingOrders(self->m_user.userId);
        // The view can be closed while the read runs, so it is tested again before the result is
        // stored. The stored list is replaced as a whole.
        const Result<QList<UserPendingOrder>> read = co_await reading;
        if (self)
            self->m_pendingOrders = read ? read.value() : QList<UserPendingOrder>();
    }
    // No order: a toast; one: its details; more: a picker listing them.
    void showPendingOrdersOf(int index) {
        const auto* loaded = std::get_if<UserPositionLoaded>(&m_bloc->state());
        // The row index is checked against the current list for the same reason as in the pending
        // orders tab: the state may have changed since the table was drawn.
        if (!loaded || index < 0 || index >= loaded->filteredPositions.size())
            return;
        const NetPosition row = PositionToUserPositionMapper::toNetPosition(loaded->filteredPositions.at(index));
        // Works on the list read earlier, without asking the server again. An order placed since
        // that read is not found until the list is read the next time.
        const QList<UserPendingOrder> orders = UserPositionPendingOrderActions::ordersForPosition(m_pendingOrders, row);
        if (orders.isEmpty()) {
            AppToast::show(this, {.message = QStringLiteral("No pending orders found for ") + row.symbolTitle +
                                             QStringLiteral("."),
                                  .tone = SnackBarTone::warning});
            return;
        }
        if (orders.size() == 1) {
            openOrder(orders.first());
            return;
        }
        // A picker still open from another row is closed first, so that two lists of orders do not
        // stand side by side.
        if (m_picker)
            CommonDialog::closeDialogs({m_picker});
        CommonDialogOptions options;
        options.title = QStringLiteral("Pending Orders - ") + row.symbolTitle;
        options.width = 520;
        options.showButtons = false;
        options.scrollable = false;
        options.contentPadding = QMargins(0, 0, 0, 0);
        QPointer<UserPositionsTabView> self(this);
        options.contentBuilder = [self, orders](std::function<void()> close) -> QWidget* {
            // The picker is closed before the order is opened, so the details do not appear on top
            // of it. The orders were copied into the builder, so a later read of the list does not
            // change an open picker.
            return pickerOf(orders, [self, close](const UserPendingOrder& order) {
                close();
                if (self)
                    self->openOrder(order);
            });
        };
        m_picker = CommonDialog::show(this, std::move(options));
    }
    void openOrder(const UserPendingOrder& order) {
        QPointer<UserPositionsTabView> self(this);
        m_openPendingOrder(this, order, m_user, [self] {
            if (!self)
                return;
            // A change to an order can affect both the stored orders and the positions, so both
            // are read again. The two reads run independently and may finish in either order.
            readPendingOrders(self);
            self->m_bloc->add(
                LoadUserPositions{{self->m_user.userId, self->m_user.userName, self->m_user.authId, self->m_client}});
        });
    }
    // A price in its plain decimal form; a whole one keeps one place.
    static QString pickerPriceText(double price) {
        // 250 gives "250.0" and 250.75 gives "250.75". Fifteen significant digits drop the noise
        // of binary fractions, so a computed 0.30000000000000004 shows as 0.3.
        return price == std::floor(price) ? QString::number(price, 'f', 1) : QString::number(price, 'g', 15);
    }
    static QWidget* pickerOf(const QList<UserPendingOrder>& orders, std::function<void(const UserPendingOrder&)> pick) {
        // Made without a parent: it is returned as the dialog's content and goes to the dialog
        // that asked for it. The rows inside are children of the list and are deleted with it.
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("pendingOrderPicker"));
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (qsizetype i = 0; i < orders.size(); ++i) {
            const UserPendingOrder& order = orders.at(i);
            // A line goes before each entry except the first, so three orders get two lines and
            // none hangs at the top or bottom.
            if (i > 0) {
                auto* divider = new QFrame(list);
                divider->setFrameShape(QFrame::HLine);
                column->addWidget(divider);
            }
            auto* entry = new QPushButton(list);
            entry->setObjectName(QStringLiteral("pendingOrderPickerEntry"));
            entry->setFlat(true);
            entry->setCursor(Qt::PointingHandCursor);
            entry->setMinimumHeight(52);
            auto* row = new QHBoxLayout(entry);
            auto* left = new QVBoxLayout;
            auto* type = new QLabel(order.type, entry);
            QFont bold = type->font();
            bold.setBold(true);
            type->setFont(bold);
            auto* amounts = new QLabel(order.lot + QStringLiteral(" lot · ") + pickerPriceText(order.price), entry);
            // With AP in the format the hours run to 12, so 14:05:09 is shown as 02:05:09 PM.
            auto* time = new QLabel(order.time.toString(QStringLiteral("dd/MM/yy | hh:mm:ss AP")), entry);
            // The labels lie on top of the button and would catch the mouse; making them
            // transparent to it lets a click anywhere in the entry reach the button. Plain text
            // format keeps characters of the order's type or lot from being read as markup.
            for (QLabel* label : {type, amounts, time}) {
                label->setTextFormat(Qt::PlainText);
                label->setAttribute(Qt::WA_TransparentForMouseEvents);
            }
            left->addWidget(type);
            left->addWidget(amounts);
            row->addLayout(left, 1);
            row->addWidget(time, 0, Qt::AlignRight | Qt::AlignVCenter);
            QObject::connect(entry, &QPushButton::clicked, list, [pick, order] { pick(order); });
            column->addWidget(entry);
        }
        return list;
    }

public:
    NetPositionFooterRow* footer() const { return m_footer; }

private:
    std::shared_ptr<UserPositionBloc> m_bloc;
    bool m_client = false;
    QPointer<PositionQuoteSource> m_quotes;
    std::function<void(const QStringList&)> m_hold;
    std::function<void(const QStringList&)> m_release;
    QStringList m_held;
    NetPositionFooterRow* m_footer = nullptr;
    // The quotes as of the last state or quote change. Cells and footer read this copy, so they
    // show figures from the same moment.
    PositionQuoteBook m_book;
    QList<NetPosition> m_netRows; // the shown rows as net positions, for the footer
    UserDetailsStreamUser m_user;
    std::function<QCoro::Task<Result<QList<UserPendingOrder>>>(QString userId)> m_readPendingOrders;
    UserActivityTabServices::PendingOrderOpener m_openPendingOrder;
    // The result of the last read, empty before the first answer and after a failed one.
    QList<UserPendingOrder> m_pendingOrders;
    QPointer<CommonDialog> m_picker;
};

} // namespace

// Returns null when the services offer no credit holder, so the caller has to be ready for a
// missing tab. The factory in the services is called once per tab, and the view shares ownership
// of the holder it gets.
QWidget* createUserCreditTab(const UserDetailsStreamUser& user, const UserActivityTabServices& services,
                             QWidget* parent) {
    return services.credit ? new UserCreditTabView(services.credit(), user, services, parent) : nullptr;
}

QWidget* createUserAccountingTab(const UserDetailsStreamUser& user, const UserActivityTabServices& services,
                                 QWidget* parent) {
    // The accounting view takes just the holder and the user: it uses no stream binding, no export
    // and no permission callback from the services.
    return services.accounting ? new UserAccountingTabView(services.accounting(), user, parent) : nullptr;
}

CommonDialog* showUserTradeUploadDialog(QWidget* context, const UserDetailsStreamUser& user, bool isClient,
                                        const UserActivityTabServices& services, std::function<void()> imported) {
    if (!services.positions || !services.filePicker)
        return nullptr;
    const QString title = QStringLiteral("Upload Trade");
    // At most one upload dialog per context: an open one is recognised by its property and closed
    // before the new one is built. The mark is a property and not the title, so a change of the
    // title does not break the search.
    for (CommonDialog* open : CommonDialog::openDialogs(context))
        if (open->property("tradeUpload").toBool())
            CommonDialog::closeDialogs({QPointer<CommonDialog>(open)});
    // A holder is requested for this dialog alone, once the earlier one has been closed. The
    // content builder captures it by shared pointer, while the file picker is a plain pointer and
    // must live as long as the dialog.
    std::shared_ptr<UserPositionBloc> bloc = services.positions();
    FilePickerDialog* picker = services.filePicker;
    QPointer<QWidget> opener(context);
    CommonDialogOptions options;
    options.title = title;
    options.width = 620;
    options.showButtons = false;
    options.contentPadding = QMargins(20, 20, 20, 20);
    options.contentBuilder = [bloc, picker, user, isClient, opener, imported](std::function<void()> close) -> QWidget* {
        return new UserTradeUploadContent(bloc, *picker, user, isClient, opener, imported, std::move(close));
    };
    CommonDialog* dialog = CommonDialog::show(context, std::move(options));
    // The property has to be set after show(), which creates the dialog. Without it the next call
    // would not find this dialog and would open a second one beside it.
    if (dialog)
        dialog->setProperty("tradeUpload", true);
    return dialog;
}

QWidget* createUserPositionsTab(const UserDetailsStreamUser& user, bool isClient,
                                const UserActivityTabServices& services, QWidget* parent) {
    return services.positions ? new UserPositionsTabView(services.positions(), user, isClient, services, parent)
                              : nullptr;
}

// Covers the three tabs that need nothing beyond the user and the services. Positions have their
// own function because they also need to know whether the user is a client; credit and accounting
// are separate too. A tab without its service, or a value outside the three cases, gives null.
QWidget* createUserActivityTab(UserActivityTab tab, const UserDetailsStreamUser& user,
                               const UserActivityTabServices& services, QWidget* parent) {
    switch (tab) {
    case UserActivityTab::trades:
        return services.trades ? new UserTradesTabView(services.trades(), user, services, parent) : nullptr;
    case UserActivityTab::pendingOrders:
        return services.pendingOrders ? new UserPendingOrdersTabView(services.pendingOrders(), user, services, parent)
                                      : nullptr;
    case UserActivityTab::rejectionLog:
        return services.rejectionLog ? new UserRejectionLogTabView(services.rejectionLog(), user, services, parent)
                                     : nullptr;
    }
    return nullptr;
}

} // namespace brakenvale
