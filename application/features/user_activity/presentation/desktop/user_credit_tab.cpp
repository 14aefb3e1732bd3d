/*
 * Builds the credit page of a user's details: two book tabs, an entry row and a table, all drawn
 * from the bloc's one state. A state change runs render(), which decides what is visible, picks
 * the rows of the selected book and shows feedback as a toast. save() checks the fields, sends
 * AddCreditTransaction and clears them; render() later notices that the entry has settled and may
 * put the typed text back. The tab bar's index decides both the rows shown and the book an entry
 * goes to.
 */
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"
#include "features/user_activity/presentation/desktop/user_credit_columns.h"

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
#include <optional>
#include <utility>
#include <vector>

namespace brakenvale {

namespace {

// The credit book of the viewed user: the rows of the shown book, its balance (and, for a
// master's session, the limit that binds the user), and a credit or debit entered with a comment.
// The two books are offered only to a user with an allowed equity exchange. While the amount is
// typed its words float under the field.
class UserCreditTabView : public UserActivityTabFrame {
public:
    // The right to add is asked for once, here, and a missing callback counts as no. The state
    // listener is connected before the load is added, so a state the load brings at once is not
    // missed, and the closing render() draws what the bloc holds by then.
    UserCreditTabView(std::shared_ptr<UserCreditBloc> bloc, const UserDetailsStreamUser& user,
                      const UserActivityTabServices& services, QWidget* parent)
        : UserActivityTabFrame(userCreditColumns().columns(), parent), m_bloc(std::move(bloc)),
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
        // Qt emits buttonClicked for a click and not for setChecked(), so the resets in
        // changeBook() and giveBackUnbooked() do not come through here.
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
        // QLineEdit has no signal for gaining the focus, so the view watches the field's events
        // itself.
        m_amount->installEventFilter(this);
        connect(m_amount, &QLineEdit::textChanged, this, [this] { updateWords(); });
        // Enter here puts the words away; it does not itself call save().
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
        // The frame's layout is taken to be a QVBoxLayout, with no check at run time. Index 0 puts
        // the tabs and the entry above what the frame has already laid out.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, top);
        // Both stay hidden until render() meets a loaded state.
        m_books->hide();
        m_entry->hide();
        // The label is a child of the view and belongs to no layout, which lets updateWords()
        // place it over the widgets below the field.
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
    // Ties the words to the amount field's focus, then leaves the verdict on the event to the
    // frame.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_amount) {
            // The filter runs before the field has handled the event, so the words wait for the
            // next turn of the event loop. With the view as context, the call is dropped if the
            // view is gone by then.
            if (event->type() == QEvent::FocusIn)
                QTimer::singleShot(0, this, [this] { updateWords(); });
            else if (event->type() == QEvent::FocusOut)
                hideWords();
        }
        return UserActivityTabFrame::eventFilter(watched, event);
    }

private:
    // Index 1 is the Equity tab. The state's flag is asked as well because a hidden bar keeps its
    // index: with showEquity false and index 1, the futures book is still the one shown.
    bool equityShown(const UserCreditState& loaded) const { return loaded.showEquity && m_books->selectedIndex() == 1; }
    // The name serves twice, as the filter on creditBook in render() and as the book sent by
    // save(). It must match the rows' creditBook letter for letter, since the comparison minds
    // upper and lower case.
    QString shownBook(const UserCreditState& loaded) const {
        return equityShown(loaded) ? QStringLiteral("EQUITY") : QStringLiteral("FUTURES");
    }
    void changeBook(int index) {
        // The index is compared with the one still selected, so choosing the open book again
        // leaves half-typed fields alone.
        if (index == m_books->selectedIndex())
            return;
        hideWords();
        // The new index has to be set before render(), which reads it to choose the rows, the
        // balance and the limit.
        m_books->setSelectedIndex(index);
        // A half-typed entry does not follow into the other book: the kind goes back to Credit and
        // both fields are emptied.
        m_credit->setChecked(true);
        m_amount->clear();
        m_comment->clear();
        hideWords();
        render();
    }
    // Words show when the field has the focus and its text is not blank and reads as a number;
    // otherwise the label is hidden. Clearing the field therefore hides it too, through
    // textChanged.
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
        // The point is mapped into the view's coordinates because the label's parent is the view
        // while the field sits deeper. For a field 30 high, the label's top lands 34 below the
        // field's top.
        m_words->move(m_amount->mapTo(this, QPoint(0, m_amount->height() + 4)));
        m_words->raise();
        m_words->show();
    }
    void hideWords() { m_words->hide(); }
    void toast(const char* text) {
        AppToast::show(this, {.message = QString::fromLatin1(text), .tone = SnackBarTone::warning});
    }
    // The first check that fails ends the press with nothing sent and the fields untouched. A bad
    // amount or an empty comment gives a toast; a state that is not loaded, or is already
    // submitting, ends it silently.
    void save() {
        // A press while an entry is on its way is part of the same entry (a double click): it
        // neither sends nor warns about the fields already cleared.
        if (!m_mayAdd || m_entryInFlight)
            return;
        const QString amountText = m_amount->text().trimmed();
        if (!PersonalDetailsInputFormatters::isValidWalletCreditTransactionAmount(amountText))
            return toast("Amount must be a whole number of at least 1");
        const UserCreditState& loaded = m_bloc->state();
        if (loaded.status != LoadStatus::loaded || loaded.isSubmitting)
            return;
        const QString comment = m_comment->text().trimmed();
        if (comment.isEmpty())
            return toast("Please enter a comment");
        SubmitUserCreditParams params;
        params.profileId = loaded.params.profileId;
        params.action = m_debit->isChecked() ? UserCreditActionType::debit : UserCreditActionType::credit;
        // The text has passed the amount check above, so the zero stands in only if DecimalAmount
        // cannot read it.
        params.amount = DecimalAmount::fromText(amountText).value_or(DecimalAmount());
        params.comment = comment;
        params.book = shownBook(loaded);
        hideWords();
        // The fields clear at once and are given back when the entry is not answered as booked
        // (refused, or its outcome not known), so that Save pressed again is that same entry.
        m_sent = SentEntry{amountText, comment, params.action == UserCreditActionType::debit, m_books->selectedIndex()};
        m_amount->clear();
        m_comment->clear();
        // Both flags are set before the event goes out, so a render() caused by add() itself
        // already finds the entry in flight. m_sawSubmitting must start at false for each entry,
        // or the submitting state of the last one would settle this one too early.
        m_entryInFlight = true;
        m_sawSubmitting = false;
        m_bloc->add(AddCreditTransaction{params});
    }
    // The entry just settled, unless it was answered as booked, back in fields left as it cleared
    // them, in the book it was made in.
    void giveBackUnbooked(const UserCreditState& loaded) {
        // Taking the value out makes this a one-time step: a later state finds nothing to give
        // back.
        const std::optional<SentEntry> sent = std::exchange(m_sent, std::nullopt);
        if (!sent || loaded.feedbackTone == UserCreditFeedbackTone::success)
            return;
        // Text typed since, or a switch of book, wins over the old entry. A debit of 500 sent from
        // Equity (index 1) comes back if Equity is open and both fields are empty; with Futures
        // (index 0) open, or a new comment begun, it is dropped.
        if (m_books->selectedIndex() != sent->bookIndex || !m_amount->text().isEmpty() || !m_comment->text().isEmpty())
            return;
        (sent->debit ? m_debit : m_credit)->setChecked(true);
        m_amount->setText(sent->amount);
        m_comment->setText(sent->comment);
    }
    // Redraws the view from the bloc's state. A failure or a load in progress shows its message
    // and returns before the figures, the rows and the feedback are touched.
    void render() {
        const UserCreditState& state = m_bloc->state();
        const UserCreditState* loaded = state.status == LoadStatus::loaded ? &state : nullptr;
        m_books->setVisible(loaded && loaded->showEquity);
        m_entry->setVisible(loaded && m_mayAdd);
        if (state.status == LoadStatus::failure) {
            // A failed load ends the wait; otherwise save() would go on ignoring presses.
            m_entryInFlight = false;
            hideWords();
            showMessage(state.errorMessage.value_or(QString()));
            return;
        }
        if (!loaded) {
            showMessage(QStringLiteral("Loading..."));
            return;
        }
        // An entry has settled when a submitting state was seen and is over, or when a feedback
        // message is there without one. A state that comes in between add() and the first
        // submitting state, with no message, leaves the entry in flight.
        m_sawSubmitting = m_sawSubmitting || loaded->isSubmitting;
        if (m_entryInFlight && !loaded->isSubmitting && (m_sawSubmitting || loaded->feedbackMessage)) {
            m_entryInFlight = false;
            giveBackUnbooked(*loaded);
        }
        const bool equity = equityShown(*loaded);
        // The figure is rounded for display only, so a balance of 1250.4 reads "Balance 1250"; the
        // state keeps its decimals.
        m_balance->setText(QStringLiteral("Balance ") +
                           (equity ? loaded->equityBalance : loaded->totalBalance).rounded(0).toFixed(0));
        m_limit->setVisible(loaded->enforceCreditLimit);
        m_limit->setText(QStringLiteral("| Limit ") +
                         (equity ? loaded->equityLimit : loaded->futuresLimit).rounded(0).toFixed(0));
        m_save->setEnabled(!loaded->isSubmitting);
        m_save->setText(loaded->isSubmitting ? QStringLiteral("Saving...") : QStringLiteral("Save"));
        // A row whose creditBook is neither of the two names appears in neither book.
        const QString book = shownBook(*loaded);
        std::vector<UserCreditTransaction> rows;
        rows.reserve(std::size_t(loaded->transactions.size()));
        for (const UserCreditTransaction& row : loaded->transactions)
            if (row.creditBook == book)
                rows.push_back(row);
        TableRows<UserCreditTransaction>::Functions functions;
        functions.rowKey = [](const UserCreditTransaction& row) { return row.id; };
        // The table keeps the cell function, which could be called after the view is gone. It
        // therefore holds a guarded pointer and its own copy of the columns.
        QPointer<UserCreditTabView> self(this);
        functions.cellBuilder = [self, columns = userCreditColumns()](const UserCreditTransaction& row,
                                                                      const ViewTableColumn& column) {
            return self ? columns.cell(row, column) : CellContent::textCell(QString());
        };
        // Counted before the move below, as a moved-from vector no longer has a size to rely on.
        const int count = int(rows.size());
        showRows(std::move(rows), std::move(functions), count);
        // One toast per result; it is cleared after every listener has seen it.
        const std::optional<QString> previous = std::exchange(m_lastFeedback, loaded->feedbackMessage);
        // A message equal to the one in the previous render is not shown again. Once a state
        // without a message has been drawn, the same text counts as new.
        if (loaded->feedbackMessage && !loaded->feedbackMessage->isEmpty() && loaded->feedbackMessage != previous) {
            AppToast::show(this,
                           {.message = *loaded->feedbackMessage, .tone = activityToastTone(loaded->feedbackTone)});
            // Adding the event right here could change the state while other listeners are still
            // being told of this one, so it waits for the event loop.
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
    // The message of the last loaded render, kept to tell a new result from a repeated state.
    std::optional<QString> m_lastFeedback;
    // True from save() until render() sees the entry settle or the load fail.
    bool m_entryInFlight = false;
    // Whether a loaded state with isSubmitting has been drawn since the entry was sent.
    bool m_sawSubmitting = false;
    // What the entry on its way was made of, as typed.
    struct SentEntry {
        QString amount;
        QString comment;
        bool debit = false;
        int bookIndex = 0;
    };
    // Filled by save() and taken out by giveBackUnbooked().
    std::optional<SentEntry> m_sent;
};

} // namespace

// Returns null when the services carry no credit factory, so the caller has to allow for a missing
// tab. A tab that is made belongs to the parent.
QWidget* createUserCreditTab(const UserDetailsStreamUser& user, const UserActivityTabServices& services,
                             QWidget* parent) {
    return services.credit ? new UserCreditTabView(services.credit(), user, services, parent) : nullptr;
}

} // namespace brakenvale
