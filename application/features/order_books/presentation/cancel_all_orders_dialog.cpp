/*
 * Lets several orders be picked and cancelled in one request. The content widget keeps the orders
 * it was opened with, those shown after the user filter and the ids ticked. Yes leads from
 * confirm, which turns the ticks into numeric ids and asks a question, to submit, which locks the
 * dialog, and on to the coroutine run, which awaits the reply. A failure unlocks the dialog for
 * another try; a success closes it, shows the message and tells the book that its orders changed.
 * No closes it and opens the first shown order's details.
 */
#include "features/order_books/presentation/pending_order_dialogs.h"

#include "core/network/acting_form.h"
#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/order_books/presentation/cancel_all_orders_columns.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_books/presentation/pending_order_dialogs_internal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace brakenvale {
namespace {

constexpr char kCancelAllUsers[] = "All Users";

// "Cancel Order" over several orders: tick them (all at first), narrow them to one user,
// confirm, and they are cancelled in one request.
class CancelAllContent final : public QWidget {
public:
    // The ticks are filled before the table is built, so its first rows come up ticked. The shared
    // self pointer is still empty here: the dialog that will hold this widget does not exist yet.
    CancelAllContent(PendingOrderActionHost* book, QList<PendingOrder> orders,
                     std::shared_ptr<QPointer<CommonDialog>> self)
        : m_book(book), m_orders(std::move(orders)), m_self(std::move(self)) {
        for (const PendingOrder& o : m_orders)
            m_selected << o.id;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(10);
        // A client gets no user filter, so m_users stays null for one.
        if (!book->context().isClient()) {
            QStringList users{QString::fromLatin1(kCancelAllUsers)};
            // Names are listed in the order they first occur: orders of A, B and A give "All
            // Users", A, B.
            for (const PendingOrder& o : m_orders)
                if (!users.contains(o.userId))
                    users << o.userId;
            auto* bar = new QHBoxLayout;
            AppDropdownOptions options;
            options.type = AppDropdownType::search;
            options.hint = QStringLiteral("Username");
            options.searchHint = QStringLiteral("Search & Add");
            options.items = users;
            m_users = new AppDropdown(options, this);
            m_users->setObjectName(QStringLiteral("cancelAllUser"));
            m_users->setValue(QString::fromLatin1(kCancelAllUsers));
            // A choice is noted but changes nothing in the table until View is pressed.
            connect(m_users, &AppDropdown::changed, this, [this](const QString& value) { m_chosenUser = value; });
            bar->addWidget(m_users);
            bar->addStretch(1);
            QPushButton* view = pendingDialogButton(QStringLiteral("View"), PendingButtonLook::buy, this,
                                                    QStringLiteral("cancelAllView"));
            connect(view, &QPushButton::clicked, this, [this] {
                // Applying a filter drops the ticks, so an order that has left the list cannot
                // stay ticked unseen and be sent. This holds for a return to "All Users" too: the
                // full list then comes back unticked.
                m_appliedUser = m_chosenUser;
                m_selected.clear();
                showRows();
            });
            bar->addWidget(view);
            column->addLayout(bar);
        }
        // Built once; the row sets made by showRows share it through the pointer, since their
        // lambdas outlive that call.
        m_columns = std::make_shared<const TableColumnDescriptions<PendingOrder>>(columns());
        ViewDataTableOptions table;
        table.columns = m_columns->columns();
        table.emptyMessage = QStringLiteral("Nothing to show yet");
        QPointer<CancelAllContent> guard(this);
        // sourceRow indexes m_shown, so the vector must stay the one last given to setRows. The
        // guards cover a tap that comes after the widget or the page is gone.
        table.onRowTap = [guard](int sourceRow) {
            if (guard && guard->m_book && sourceRow >= 0 && sourceRow < int(guard->m_shown.size()))
                PendingOrderDialogs::openTradeDetails(guard->m_book, guard->m_shown[sourceRow]);
        };
        m_table = new ViewDataTable(std::move(table), this);
        m_table->setObjectName(QStringLiteral("cancelAllTable"));
        m_table->setMinimumHeight(280);
        column->addWidget(m_table, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        m_no =
            pendingDialogButton(QStringLiteral("No"), PendingButtonLook::outlined, this, QStringLiteral("cancelAllNo"));
        m_yes =
            pendingDialogButton(QStringLiteral("Yes"), PendingButtonLook::buy, this, QStringLiteral("cancelAllYes"));
        m_no->setFixedWidth(160);
        m_yes->setFixedWidth(160);
        buttons->addWidget(m_no);
        buttons->addWidget(m_yes);
        buttons->addStretch(1);
        column->addLayout(buttons);
        connect(m_no, &QPushButton::clicked, this, [this] { no(); });
        connect(m_yes, &QPushButton::clicked, this, [this] { confirm(); });
        // A price change refreshes the cells without calling showRows, so the filter and the ticks
        // stay as they are.
        connect(book, &PendingOrderActionHost::livePricesChanged, this, [this] {
            if (m_table->model().rows())
                m_table->model().refreshAllRows();
        });
        showRows();
    }

    QWidget* answer() const { return m_yes; }

    // Ids are text in the rows and numbers in the request. What is not a number above 0 is left
    // out: ticks of "12", " 7 ", "x" and "0" give 12 and 7, so the result can be shorter than the
    // selection, or empty.
    QList<qint64> idsToSend() const {
        QList<qint64> ids;
        for (const QString& id : m_selected) {
            bool ok = false;
            const qint64 n = id.trimmed().toLongLong(&ok);
            if (ok && n > 0)
                ids << n;
        }
        return ids;
    }

private:
    // The table's columns over this dialog's selection and the book's live prices.
    TableColumnDescriptions<PendingOrder> columns() {
        // The lambdas are stored in the column descriptions and so hold guarded pointers. With the
        // page gone they answer with an empty quote book and no spread instead of reaching through
        // a dead pointer.
        QPointer<CancelAllContent> self(this);
        QPointer<PendingOrderActionHost> book = m_book;
        CancelAllColumnsInput input;
        input.pending.quotes = [book] { return book ? book->context().quotes() : PositionQuoteBook(); };
        input.pending.spreadAware = [book] { return book && book->context().spreadAware(); };
        input.selection.ticked = [self](const PendingOrder& o) { return self && self->m_selected.contains(o.id); };
        input.selection.toggle = [self](const PendingOrder& o) {
            if (!self)
                return;
            if (self->m_selected.contains(o.id))
                self->m_selected.removeAll(o.id);
            else
                self->m_selected << o.id;
            self->repaintTable();
        };
        input.selection.allTicked = [self] { return self && self->allTicked(); };
        input.selection.toggleAll = [self] {
            if (!self)
                return;
            // With some rows ticked the heading's box ticks the rest, and those already ticked
            // keep their place in the list; it clears once the shown rows are all ticked.
            if (self->allTicked()) {
                self->m_selected.clear();
            } else {
                for (const PendingOrder& o : self->m_shown)
                    if (!self->m_selected.contains(o.id))
                        self->m_selected << o.id;
            }
            self->repaintTable();
        };
        return cancelAllOrderColumns(input);
    }
    bool allTicked() const {
        // all_of is true of an empty range, which would show the heading ticked over no rows.
        if (m_shown.empty())
            return false;
        return std::all_of(m_shown.begin(), m_shown.end(),
                           [this](const PendingOrder& o) { return m_selected.contains(o.id); });
    }
    // Ticks live in this widget and not in the rows, so the table has to be told by hand: its
    // cells are refreshed, then it and its child widgets are asked to paint.
    void repaintTable() {
        if (m_table->model().rows())
            m_table->model().refreshAllRows();
        m_table->update();
        for (QWidget* child : m_table->findChildren<QWidget*>())
            child->update();
    }
    // Rebuilds m_shown from m_orders, keeping their order, and hands the table a fresh row set. It
    // runs at the end of the constructor and on View.
    void showRows() {
        m_shown.clear();
        // m_appliedUser is empty until View is first pressed, which counts as everyone.
        const bool everyone = m_appliedUser.isEmpty() || m_appliedUser == QLatin1String(kCancelAllUsers);
        for (const PendingOrder& o : m_orders)
            if (everyone || o.userId == m_appliedUser)
                m_shown.push_back(o);
        TableRows<PendingOrder>::Functions fn;
        fn.rowKey = [](const PendingOrder& r) { return r.id; };
        fn.cellBuilder = [columns = m_columns](const PendingOrder& r, const ViewTableColumn& c) {
            return columns->cell(r, c);
        };
        fn.sortValue = [columns = m_columns](const PendingOrder& r, const QString& id) {
            return columns->sortKey(r, id);
        };
        // The number goes up before it is passed, so the first row set is generation 1 and a later
        // one does not repeat it.
        m_table->setRows(std::make_shared<TableRows<PendingOrder>>(m_shown, std::move(fn)), ++m_generation);
    }
    void no() {
        if (m_state == LoadStatus::loading)
            return;
        // What is needed afterwards is copied out first, since closing destroys this widget and
        // its members.
        QPointer<PendingOrderActionHost> book = m_book;
        std::optional<PendingOrder> first = m_shown.empty() ? std::nullopt : std::optional(m_shown.front());
        if (*m_self)
            CommonDialog::closeDialogs({*m_self}); // destroys this content
        // The details open on a later turn of the event loop, once this click has been dealt with.
        // The order is the first of the list, ticked or not. The timer's context is the book, so a
        // page that goes meanwhile cancels it.
        if (first && book)
            QTimer::singleShot(0, book, [book, order = *first] {
                if (book)
                    PendingOrderDialogs::openTradeDetails(book, order);
            });
    }
    void confirm() {
        if (m_state == LoadStatus::loading || m_selected.isEmpty() || !m_book)
            return;
        // Fixed before the question is put: what it counts is what its Yes sends, even if the
        // ticks change meanwhile.
        const QList<qint64> ids = idsToSend();
        if (ids.isEmpty()) {
            pendingDialogToast(m_book, QStringLiteral("Please select at least one order."), false);
            return;
        }
        // Empty until show returns. The button lambdas are connected before that, so they share
        // the holder and look into it when pressed.
        auto question = std::make_shared<QPointer<CommonDialog>>();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(16, 12, 16, 16);
        column->setSpacing(16);
        // "All" only when every order listed goes; a part of them is counted.
        const bool all = std::size_t(ids.size()) >= m_shown.size();
        // The count is held against the rows shown, so after a filter "All" means that user's
        // orders. Of three listed, two ids ask "Delete 2 Orders?" and one id asks "Delete 1
        // Order?".
        const QString asked = all ? QStringLiteral("Are You Sure you want to Delete All Orders?")
                                  : QStringLiteral("Are You Sure you want to Delete %1 %2?")
                                        .arg(ids.size())
                                        .arg(ids.size() == 1 ? QStringLiteral("Order") : QStringLiteral("Orders"));
        QLabel* text = pendingDialogLabel(asked, content);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto* buttons = new QHBoxLayout;
        QPushButton* no = pendingDialogButton(QStringLiteral("No"), PendingButtonLook::outlined, content,
                                              QStringLiteral("cancelAllConfirmNo"));
        QPushButton* yes = pendingDialogButton(QStringLiteral("Yes"), PendingButtonLook::buy, content,
                                               QStringLiteral("cancelAllConfirmYes"));
        // The keyboard starts on "Yes", which Enter presses.
        yes->setProperty(CommonDialog::kAnswerButton, true);
        buttons->addWidget(no);
        buttons->addWidget(yes);
        column->addLayout(buttons);
        QPointer<CancelAllContent> self(this);
        QObject::connect(no, &QPushButton::clicked, content, [question] {
            if (*question)
                CommonDialog::closeDialogs({*question});
        });
        // The bulk dialog can be gone by the time Yes is pressed; the question then closes and
        // nothing is sent.
        QObject::connect(yes, &QPushButton::clicked, content, [question, self, ids] {
            if (*question)
                CommonDialog::closeDialogs({*question});
            if (self)
                self->submit(ids);
        });
        CommonDialogOptions options;
        options.title = QStringLiteral("Want to Delete Orders ?");
        options.content = content;
        options.width = 450;
        options.showButtons = false;
        options.scrollable = false;
        *question = CommonDialog::show(m_book, std::move(options));
        // Its Yes is a press of this dialog: asked again after an outcome not known, the cancel
        // goes under the first Yes's key.
        actsForItsOpener(*question);
    }
    void submit(QList<qint64> ids) {
        // Checked again, as the state or the page may have changed between the question and its
        // Yes.
        if (m_state == LoadStatus::loading || !m_book)
            return;
        m_state = LoadStatus::loading;
        m_no->setEnabled(false);
        m_yes->setEnabled(false);
        run(QPointer<CancelAllContent>(this), std::move(ids));
    }
    // Static and given a guarded pointer, because the widget can be destroyed while the coroutine
    // is suspended. self can be read before the await, as a QCoro task starts running at once,
    // inside submit.
    static QCoro::Task<> run(QPointer<CancelAllContent> self, QList<qint64> ids) {
        QPointer<PendingOrderActionHost> book = self->m_book;
        auto call = book->cancelOrders(ids);
        const Result<BulkCancelOrdersResult> reply = co_await call;
        // After the await either may be gone; without this check the lines below would follow a
        // null pointer.
        if (!self || !book)
            co_return;
        // A failed request is turned into an outcome too, so that one branch handles it together
        // with a reply judged not ok.
        const PendingCancelOutcome outcome =
            reply ? pendingCancelOutcome(reply.value(), int(ids.size()))
                  : PendingCancelOutcome{.ok = false, .message = reply.failure().message()};
        if (!outcome.ok) {
            // Back to initial with the ticks untouched, so the same selection can be sent again.
            self->m_state = LoadStatus::initial;
            self->m_no->setEnabled(true);
            self->m_yes->setEnabled(true);
            pendingDialogToast(book, outcome.message, false);
            co_return;
        }
        self->m_state = LoadStatus::loaded;
        // A Yes pressed again after an outcome not known is answered with what the first did.
        const QString told = ActingForm::toldOfAnswer(actingFormOf(self), pendingCancelSuccessText(outcome),
                                                      QStringLiteral("cancelled these orders"));
        // The message is worked out before this line, as it needs self; from here on just the book
        // and local values are used.
        CommonDialog::closeDialogs({*self->m_self}); // destroys this content
        pendingDialogToast(book, told, true);
        book->orderChanged();
    }

    QPointer<PendingOrderActionHost> m_book;
    QList<PendingOrder> m_orders;
    // Shared with openCancelAll, which makes it before the dialog exists.
    std::shared_ptr<QPointer<CommonDialog>> m_self;
    QStringList m_selected; // in the order of ticking
    QString m_chosenUser = QString::fromLatin1(kCancelAllUsers);
    QString m_appliedUser;
    // The filtered orders, index for index the rows given to the table.
    std::vector<PendingOrder> m_shown;
    std::shared_ptr<const TableColumnDescriptions<PendingOrder>> m_columns;
    // While loading, it bars No, confirm and a second submit; a failure returns it to initial.
    LoadStatus m_state = LoadStatus::initial;
    AppDropdown* m_users = nullptr;
    ViewDataTable* m_table = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_yes = nullptr;
    quint64 m_generation = 0;
};

} // namespace

CommonDialog* PendingOrderDialogs::openCancelAll(PendingOrderActionHost* book, QList<PendingOrder> orders) {
    // Made first, because the content needs a way to close a dialog that is created after it.
    auto self = std::make_shared<QPointer<CommonDialog>>();
    CommonDialogOptions options;
    options.title = QStringLiteral("Cancel Order");
    options.duplicateKey = QStringLiteral("cancel_all_orders");
    auto* content = new CancelAllContent(book, std::move(orders), self);
    options.content = content;
    options.width = 850;
    options.height = 500;
    return showPendingDialog(book, std::move(options), self, false, content->answer());
}

} // namespace brakenvale
