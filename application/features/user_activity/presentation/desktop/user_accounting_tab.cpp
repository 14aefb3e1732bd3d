/*
 * Builds a user's accounting tab: a form that adds a credit or debit payment, the table of
 * payments, and a dialog that edits one of them. Tab and dialog share one UserAccountingBloc; they
 * send it events and redraw from its state on stateChanged, and neither alters a payment by
 * itself. The tab asks for the load when it is built, and the table's edit callback opens the
 * dialog. A success result has to stay in the state until the dialog has seen it, so the tab
 * clears feedback only on a later turn of the event loop.
 */
#include "features/user_activity/presentation/desktop/user_accounting_columns.h"
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"

#include "core/state/state_holder.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/amount_in_words.h"
#include "core/utils/date_formatter.h"
#include "core/utils/input_formatters.h"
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

// A payment is a debit entry when it debits and credits nothing; every other one is a credit.
bool accountingIsDebitEntry(const SettlementPayment& payment) {
    // A debit of 50 with no credit gives true; 0 and 0, or 50 and 20, give false and are edited as
    // a credit. The dialog takes its label, its prefilled amount and the side it sends from this
    // one answer, so the three agree.
    return !payment.debitAmount.isZero() && payment.creditAmount.isZero();
}
// "Edit Entry" over the tab's state holder: prefilled from the payment, closed once its change
// went through.
class UserAccountingEditContent final : public QWidget {
public:
    UserAccountingEditContent(std::shared_ptr<UserAccountingBloc> bloc, SettlementPayment payment,
                              std::function<void()> close)
        : m_bloc(std::move(bloc)), m_payment(std::move(payment)), m_close(std::move(close)) {
        auto* column = new QVBoxLayout(this);
        const bool debit = accountingIsDebitEntry(m_payment);
        auto* kind = new QLabel(debit ? QStringLiteral("Debit") : QStringLiteral("Credit"), this);
        kind->setObjectName(QStringLiteral("accountingEditKind"));
        kind->setProperty(kVisualStateProperty, visualStateName(debit ? VisualState::negative : VisualState::positive));
        m_amount = accountingField("accountingEditAmount", "Amount", this);
        // The sign is dropped because submit() takes only amounts above zero: a debit of -50 is
        // offered as "50.00". A payment of zero shows "0.00" and is refused until the amount is
        // changed.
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
        // Run once by hand because no signal comes for the state already there. A dialog opened
        // while this payment's change is still running starts disabled, and closes when that
        // change succeeds.
        react();
    }

private:
    // True only while the change in progress is for this very payment, so a change to another row
    // leaves the button enabled. The id must be tested for presence first: two empty optionals
    // compare equal, and a payment whose id does not read as a number would otherwise look busy
    // whenever nothing is being changed.
    bool busy(const UserAccountingState& state) const {
        return state.status == LoadStatus::loaded && state.modifyingPaymentId &&
               state.modifyingPaymentId == accountingPaymentId(m_payment);
    }
    void toast(const QString& text) { AppToast::show(this, {.message = text, .tone = SnackBarTone::warning}); }
    // Checks amount, comment and reason in that order and stops at the first that fails, with one
    // toast for it. Nothing closes here: the outcome arrives later through react().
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
        // The side comes from the payment as it was when the dialog opened, so an edit cannot turn
        // a debit into a credit. Trimming serves the checks only; the event carries the texts as
        // typed. An id that does not read as a number is sent as 0.
        m_bloc->add(ModifyUserAccountingPayment{accountingPaymentId(m_payment).value_or(0), m_amount->text(),
                                                accountingIsDebitEntry(m_payment), m_comment->text(),
                                                m_reason->text()});
    }
    void react() {
        const UserAccountingState& state = m_bloc->state();
        const bool nowBusy = busy(state);
        m_update->setEnabled(!nowBusy);
        m_update->setText(nowBusy ? QStringLiteral("Updating...") : QStringLiteral("Update"));
        // Closing needs the step from busy to idle as well as the success tone, since that tone
        // alone may belong to a newly saved payment. When a change ends in any other tone the
        // dialog stays open with its texts, ready for another try.
        if (m_wasBusy && !nowBusy && state.status == LoadStatus::loaded && !state.modifyingPaymentId &&
            state.feedbackTone == UserAccountingFeedbackTone::success && m_close) {
            m_wasBusy = false;
            // Closing waits for the event loop because this runs inside the holder's stateChanged,
            // where other listeners may still be due. The callback is copied into the timer, so it
            // does not depend on the member while it runs, and the timer lapses if this widget is
            // destroyed first.
            QTimer::singleShot(0, this, [close = m_close] { close(); });
            return;
        }
        m_wasBusy = nowBusy;
    }

    std::shared_ptr<UserAccountingBloc> m_bloc;
    // A copy made when the dialog opened; rows loaded later do not alter the id or the side it
    // edits.
    SettlementPayment m_payment;
    std::function<void()> m_close;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_comment = nullptr;
    QLineEdit* m_reason = nullptr;
    QPushButton* m_update = nullptr;
    // Whether the last state seen had this payment's change in progress; react() compares it with
    // the new state to find the moment the change ends.
    bool m_wasBusy = false;
    bool m_sent = false;
};

// Adds the entry form on top of the shared frame and turns each state of the holder into either a
// message or the form with the table. Every redraw goes through render(), which can be called at
// any time and in any state.
class UserAccountingTabView : public UserActivityTabFrame {
public:
    // The frame needs only the column headings, so the description is made here without an edit
    // callback; render() makes it again with one for the cells.
    UserAccountingTabView(std::shared_ptr<UserAccountingBloc> bloc, const UserDetailsStreamUser& user, QWidget* parent)
        : UserActivityTabFrame(userAccountingColumns().columns(), parent), m_bloc(std::move(bloc)) {
        m_form = new QWidget(this);
        auto* formColumn = new QVBoxLayout(m_form);
        formColumn->setContentsMargins(0, 0, 0, 0);
        auto* kinds = new QHBoxLayout;
        m_credit = new QRadioButton(QStringLiteral("Credit"), m_form);
        m_credit->setObjectName(QStringLiteral("accountingCredit"));
        m_credit->setChecked(true);
        m_debit = new QRadioButton(QStringLiteral("Debit"), m_form);
        m_debit->setObjectName(QStringLiteral("accountingDebit"));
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
        // The cast relies on the frame's constructor having installed a QVBoxLayout. Index 0 puts
        // the form above the message and the table.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_form);
        m_form->hide();
        // Connected before the load is requested, so no state that follows from it is missed.
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { render(); });
        bool ok = false;
        const qint64 profileId = user.userId.trimmed().toLongLong(&ok);
        // An id of " 42 " loads profile 42, while "abc" or an empty id is sent as 0.
        m_bloc->add(LoadUserAccounting{{ok ? profileId : 0}});
        render();
    }
    // An edit dialog still open is closed with the tab. The pointer is a QPointer, so it is null
    // once the dialog has been deleted.
    ~UserAccountingTabView() override {
        if (m_edit)
            CommonDialog::closeDialogs({m_edit});
    }

private:
    // Closes the edit dialog already open, if there is one, so that the tab has a single dialog to
    // track in m_edit.
    void openEdit(const SettlementPayment& payment) {
        if (m_edit)
            CommonDialog::closeDialogs({m_edit});
        CommonDialogOptions options;
        options.title = QStringLiteral("Edit Entry");
        options.width = 420;
        options.showButtons = false;
        std::shared_ptr<UserAccountingBloc> bloc = m_bloc;
        // Captures the holder and the payment by value rather than the tab, so the content keeps
        // the holder alive and never reads a row that a reload has replaced.
        options.contentBuilder = [bloc, payment](std::function<void()> close) -> QWidget* {
            return new UserAccountingEditContent(bloc, payment, std::move(close));
        };
        m_edit = CommonDialog::show(this, std::move(options));
    }
    // Does nothing until a load has succeeded or while another payment is being submitted. Texts
    // such as "abc", "0" and "-5" are refused: the radio buttons give the side, so the amount
    // carries no sign. The fields are left filled here; render() empties them once the save is
    // counted.
    void save() {
        const UserAccountingState& loaded = m_bloc->state();
        if (loaded.status != LoadStatus::loaded || loaded.isSubmitting)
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
        m_bloc->add(SubmitUserAccountingPayment{m_amount->text(),
                                                m_debit->isChecked() ? SettlementPaymentEntryType::debit
                                                                     : SettlementPaymentEntryType::credit,
                                                m_comment->text().trimmed()});
    }
    void render() {
        const UserAccountingState& state = m_bloc->state();
        const UserAccountingState* loaded = state.status == LoadStatus::loaded ? &state : nullptr;
        m_form->setVisible(loaded != nullptr);
        if (state.status == LoadStatus::failure) {
            showMessage(state.errorMessage.value_or(QString()));
        } else if (loaded) {
            m_balance->setText(userAccountingBalanceText(loaded->currentBalance));
            // A balance of -12.50 is negative and 80 is positive; zero and a missing balance are
            // both neutral.
            const bool negative = loaded->currentBalance && loaded->currentBalance->isNegative();
            const bool positive = loaded->currentBalance && !negative && !loaded->currentBalance->isZero();
            m_balance->setProperty(kVisualStateProperty, visualStateName(negative   ? VisualState::negative
                                                                         : positive ? VisualState::positive
                                                                                    : VisualState::neutral));
            m_save->setEnabled(!loaded->isSubmitting);
            // Only a grown count empties the fields, so a failed save keeps what was typed. The
            // count is then followed in both directions: after going from 3 back to 0, a rise to 1
            // clears them again.
            if (loaded->paymentsSaved > m_paymentsSaved) {
                m_amount->clear();
                m_comment->clear();
            }
            m_paymentsSaved = loaded->paymentsSaved;
            TableRows<SettlementPayment>::Functions functions;
            functions.rowKey = [](const SettlementPayment& row) { return row.id; };
            // The table keeps these functions after render() returns, so they hold the tab weakly
            // and the columns by value. Once the tab is gone, a cell comes out empty and an edit
            // does nothing.
            QPointer<UserAccountingTabView> self(this);
            const TableColumnDescriptions<SettlementPayment> columns =
                userAccountingColumns([self](const SettlementPayment& row) {
                    if (self)
                        self->openEdit(row);
                });
            functions.cellBuilder = [self, columns](const SettlementPayment& row, const ViewTableColumn& column) {
                return self ? columns.cell(row, column) : CellContent::textCell(QString());
            };
            showRows(loaded->payments, functions, int(loaded->payments.size()));
            // One toast per result: a state that repeats the previous one's message tells nothing.
            const std::optional<QString> previous = std::exchange(m_lastFeedback, loaded->feedbackMessage);
            if (loaded->feedbackMessage && !loaded->feedbackMessage->isEmpty() && loaded->feedbackMessage != previous) {
                AppToast::show(this,
                               {.message = *loaded->feedbackMessage, .tone = activityToastTone(loaded->feedbackTone)});
                // Cleared after every listener (the edit dialog too) has seen the result.
                QPointer<UserAccountingBloc> target(m_bloc.get());
                // The holder is held weakly so that a pending clear does not prolong its life; the
                // timer is dropped if the tab is destroyed first.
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
    // Must stay declared after m_bloc, which it reads while members are initialised in order.
    // Starting from the holder's present count means that saves made before this tab existed do
    // not count as new.
    int m_paymentsSaved = m_bloc ? m_bloc->state().paymentsSaved : 0;
    QWidget* m_form = nullptr;
    QRadioButton* m_credit = nullptr;
    QRadioButton* m_debit = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_comment = nullptr;
    QLabel* m_balance = nullptr;
    QPushButton* m_save = nullptr;
    QPointer<CommonDialog> m_edit;
    std::optional<QString> m_lastFeedback;
};

} // namespace

// Returns null when the services offer no accounting holder, so the caller has to check the
// result.
QWidget* createUserAccountingTab(const UserDetailsStreamUser& user, const UserActivityTabServices& services,
                                 QWidget* parent) {
    return services.accounting ? new UserAccountingTabView(services.accounting(), user, parent) : nullptr;
}

} // namespace brakenvale
