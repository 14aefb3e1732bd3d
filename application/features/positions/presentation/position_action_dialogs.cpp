/*
 * Lets a user choose open positions, confirm, and send a bulk square-off or roll-over. The open
 * functions make a host and a dialog around PositionActionContent, whose rows come either from
 * what the book shows or from a read for one user. The content gives the rows to its table and to
 * PositionActionsBloc, which alone holds the ticks: tick boxes and the button send it events, and
 * each new state brings a render. After a success the dialog closes before the message shows over
 * the host's widget; after a failure there is a toast and the earlier choice returns. Quotes for
 * the rows are held from their arrival until the content is destroyed.
 */
#include "features/positions/presentation/position_action_dialogs.h"

#include "core/network/acting_form.h"
#include "core/utils/hand_back.h"
#include "core/utils/let_go_off_thread.h"
#include "core/widgets/common/success_dialog.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/positions/domain/position_live_pnl.h"
#include "features/positions/domain/positions_repository.h"
#include "features/positions/presentation/net_position_book.h"

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace brakenvale {
namespace {

// What a bulk close or roll-over answered: how many positions went through and how many failed,
// the server's message, the failure to show when none went through and why the failed ones were
// refused.
struct BulkActionOutcome {
    int processed = 0;
    int failed = 0;
    QString message;
    // At most one of failure and refused is filled: the first when nothing went through, the
    // second when only part did.
    QString failure;
    QString refused;
};

// The two summaries name their success count differently (rolled and closed), so the caller passes
// a pointer to that member and one body serves both.
template <class BulkResult, class Summary>
BulkActionOutcome bulkActionOutcome(const Result<BulkResult>& result, int Summary::*processed) {
    BulkActionOutcome outcome;
    // A request that failed outright has no summary to read; both counts stay 0, which submit
    // treats like an answer in which nothing went through.
    if (!result) {
        outcome.failure = result.failure().message();
        return outcome;
    }
    outcome.processed = result.value().summary.*processed;
    outcome.failed = result.value().summary.failed;
    outcome.message = result.value().message;
    // For example, 3 processed and 2 failed fills refused, 0 processed and 5 failed fills failure,
    // and 3 processed with none failed fills neither. An answer that arrived well but moved no
    // position is therefore still a failure.
    if (outcome.processed <= 0)
        outcome.failure = result.value().displayErrorMessage();
    else if (outcome.failed > 0)
        outcome.refused = result.value().displayErrorMessage();
    return outcome;
}

void positionActionToast(QWidget* context, const QString& message, bool ok) {
    ToastOptions options;
    options.message = message;
    options.tone = ok ? SnackBarTone::success : SnackBarTone::error;
    AppToast::show(context, options);
}

// The body of one dialog: "Loading...", "Failed to load positions." or the record count, the
// selectable table and the action's button over its own state holder. The rows' quotes are
// held while it shows them.
class PositionActionContent final : public QWidget {
public:
    // The build order matters: the table asks for its columns before the bloc exists, and the bloc
    // must exist before its state signal is connected. The closing callback is handed in because
    // the dialog around this content is made later.
    PositionActionContent(PositionActionHost host, PositionActionType action, std::function<void()> close)
        : m_host(std::move(host)), m_action(action), m_close(std::move(close)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 8, 16, 12);
        column->setSpacing(8);
        m_note = new QLabel(this);
        m_note->setObjectName(QStringLiteral("positionActionNote"));
        m_note->setTextFormat(Qt::PlainText);
        m_note->setAlignment(Qt::AlignCenter);
        column->addWidget(m_note, 1);
        m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), this);
        m_count->setObjectName(QStringLiteral("positionActionCount"));
        column->addWidget(m_count, 0, Qt::AlignRight);
        ViewDataTableOptions table;
        // Only the layout is used here. The functions that draw the rows are made anew in
        // takePositions, when there are rows to draw.
        table.columns = columns().columns();
        table.emptyMessage = QStringLiteral("No data found");
        table.onRowTap = [](int) {};
        m_table = new ViewDataTable(std::move(table), this);
        m_table->setObjectName(QStringLiteral("positionActionTable"));
        m_table->setMinimumHeight(320);
        column->addWidget(m_table, 1);
        const bool rollOver = action == PositionActionType::rollover;
        m_submit =
            new CustomActionButton({.text = rollOver ? QStringLiteral("Roll Over") : QStringLiteral("Square Off"),
                                    .height = 40,
                                    .fontSize = 14},
                                   this);
        m_submit->setObjectName(QStringLiteral("positionActionSubmit"));
        column->addWidget(m_submit);
        connect(m_submit, &QAbstractButton::clicked, this, [this] { confirm(); });

        PositionActionsBloc::Deps deps;
        // The bloc gets the host's request functions and nothing else of the host, so it needs no
        // book or widget to run.
        deps.closePositions = m_host.closePositions;
        deps.rolloverPositions = m_host.rolloverPositions;
        m_bloc = new PositionActionsBloc(std::move(deps), this);
        connect(m_bloc, &StateHolder::stateChanged, this, [this] { render(); });
        // A price move can come while the rows are still being read, hence the test for rows
        // before the refresh.
        if (m_host.followPrices)
            m_host.followPrices(this, [this] {
                if (m_table->model().rows())
                    m_table->model().refreshAllRows();
            });
        // An empty note puts the table in view; the button stays hidden, as there are no positions
        // yet.
        showNote(QString());
    }
    // Closing the dialog is the usual end of a hold, so the release belongs here: without it the
    // quotes would stay held after the rows are gone.
    ~PositionActionContent() override { releaseQuotes(); }

    PositionActionsBloc* bloc() const { return m_bloc; }
    ViewDataTable* table() const { return m_table; }

    // Switches between two views: a text shows the note alone, an empty text shows count and
    // table. The button also needs positions, so m_positions must be set before this is called.
    void showNote(const QString& text) {
        const bool note = !text.isEmpty();
        m_note->setText(text);
        m_note->setVisible(note);
        m_count->setVisible(!note);
        m_table->setVisible(!note);
        m_submit->setVisible(!note && !m_positions.isEmpty());
    }

    // The order is deliberate: the positions are stored first because showNote reads them, and the
    // event goes last so that the render it causes finds the table filled.
    void takePositions(QList<NetPosition> rows) {
        m_positions = rows;
        showNote(QString());
        holdQuotes(rows);
        TableRows<NetPosition>::Functions fn;
        // The same id the bloc keeps in selectedIds, so a row's tick and its key in the table
        // refer to the same thing.
        fn.rowKey = [](const NetPosition& r) { return r.id; };
        // Built again here, so the spread setting is the one in force when the rows arrive. Both
        // functions share this one object.
        auto columns = std::make_shared<const TableColumnDescriptions<NetPosition>>(this->columns());
        fn.cellBuilder = [columns](const NetPosition& r, const ViewTableColumn& c) { return columns->cell(r, c); };
        fn.sortValue = [columns](const NetPosition& r, const QString& id) { return columns->sortKey(r, id); };
        std::vector<NetPosition> list(rows.begin(), rows.end());
        // The number goes up before use, so the first rows carry 1 and each later set carries a
        // number not used before.
        m_table->setRows(std::make_shared<TableRows<NetPosition>>(std::move(list), std::move(fn)), ++m_generation);
        m_bloc->add(InitPositionActionsEvent{rows, m_action});
    }

private:
    // The action's columns over this dialog's selection and its book's live prices.
    TableColumnDescriptions<NetPosition> columns() {
        // These closures are copied into the table's columns and rows, so they check that the
        // content is still there instead of relying on its lifetime.
        QPointer<PositionActionContent> self(this);
        PositionActionColumnsInput input{.action = m_action};
        // Without a context the quotes stay unset and the price columns work from an empty quote
        // book.
        if (m_host.context) {
            input.quotes = m_host.context->quotes;
            input.spreadAware = m_host.context->spreadAware();
        }
        // Ticks are read from the bloc's state and changed only by events to it. The table keeps
        // no selection of its own that could fall out of step.
        input.selection.ticked = [self](const NetPosition& r) {
            return self && self->m_bloc->state().selectedIds.contains(r.id);
        };
        input.selection.toggle = [self](const NetPosition& r) {
            if (self)
                self->m_bloc->add(TogglePositionSelectionEvent{r.id});
        };
        // The bloc is tested as well because the constructor builds the table first: asked in that
        // gap, the header box answers that not all are ticked.
        input.selection.allTicked = [self] { return self && self->m_bloc && self->m_bloc->state().selectAll(); };
        input.selection.toggleAll = [self] {
            if (self)
                self->m_bloc->add(ToggleSelectAllPositionsEvent{});
        };
        return positionActionColumns(input);
    }

    void render() {
        const PositionActionsState& s = m_bloc->state();
        // Looked at before the status, because submit's finished state is also loaded but carries
        // no positions; below, it would be drawn as an empty choice.
        if (s.succeeded()) {
            // The message text and the callback are copied out first: the state that s refers to
            // and m_close both belong to this content. The widget for the message is watched, as
            // it too may go during the close.
            QPointer<QWidget> book(m_host.successContext);
            const QString done = positionActionDoneText(s);
            std::function<void()> close = m_close;
            // Closing destroys this content: nothing of it is used afterwards.
            if (close)
                close();
            // With the host's widget gone there is nothing to show the message over, so the dialog
            // just closes.
            if (book)
                SuccessDialog::show(book, done);
            return;
        }
        switch (s.status) {
        case LoadStatus::loaded:
        case LoadStatus::loading: {
            // Loading shares this branch because the busy state keeps the positions and ticks: the
            // table stays in view while the request runs and only the button changes.
            m_count->setCount(int(s.positions.size()));
            // The action button draws no disabled state of its own: it is dimmed while it takes no press.
            const bool may = s.status == LoadStatus::loaded && !s.selectedIds.isEmpty();
            m_submit->setEnabled(may);
            m_submit->setDisabledLook(!may);
            if (m_table->model().rows())
                m_table->model().refreshAllRows();
            m_table->update();
            // Refreshing the rows does not cover what is drawn outside them from the selection,
            // such as the tick box in the header, so the table's child widgets at every depth are
            // asked to repaint too.
            for (QWidget* child : m_table->findChildren<QWidget*>())
                child->update();
            break;
        }
        case LoadStatus::failure:
            // Only the toast is needed here, since submit emits the earlier state straight after
            // the failure and that one redraws the ticks and button.
            positionActionToast(this, s.message, false);
            break;
        case LoadStatus::initial:
            break;
        }
    }

    void confirm() {
        const bool rollOver = m_action == PositionActionType::rollover;
        // The answer comes later, when this content may already be gone, so the callback watches
        // the bloc instead of using this.
        QPointer<PositionActionsBloc> bloc(m_bloc);
        ConfirmActionDialog::show(
            this,
            rollOver ? QStringLiteral("Are you sure you want to roll over selected positions?")
                     : QStringLiteral("Are you sure you want to square off selected positions?"),
            [bloc] {
                // The positions sent are those ticked when the event is handled, as the callback
                // carries no list of its own.
                if (bloc)
                    bloc->add(SubmitPositionActionEvent{});
            },
            rollOver ? QStringLiteral("Roll over Selected Positions")
                     : QStringLiteral("Square off Selected Positions"));
    }

    void holdQuotes(const QList<NetPosition>& rows) {
        // Any earlier hold is let go first, so a second set of rows does not leave the first set's
        // symbols held.
        releaseQuotes();
        if (!m_host.context || !m_host.context->holdQuotes)
            return;
        // The very list that was held is kept, because the release must name the same symbols even
        // if the rows change later.
        m_held = netPositionQuoteSymbols(rows);
        if (!m_held.isEmpty())
            m_host.context->holdQuotes(m_held);
        m_release = m_host.context->releaseQuotes;
    }
    void releaseQuotes() {
        // Clearing the list makes a second call do nothing, so each hold is matched by one release
        // even though both holdQuotes and the destructor come through here.
        if (!m_held.isEmpty() && m_release)
            m_release(m_held);
        m_held.clear();
    }

    PositionActionHost m_host;
    PositionActionType m_action;
    // Destroys this content when it runs, so a caller inside the class must not touch a member
    // afterwards.
    std::function<void()> m_close;
    // Null until late in the constructor; owned by this widget as its QObject parent.
    PositionActionsBloc* m_bloc = nullptr;
    QLabel* m_note = nullptr;
    ViewRecordCount* m_count = nullptr;
    ViewDataTable* m_table = nullptr;
    CustomActionButton* m_submit = nullptr;
    // Decides whether the button is shown; the bloc has its own copy for the selection.
    QList<NetPosition> m_positions;
    // The symbols held at present; empty means there is nothing to release.
    QStringList m_held;
    std::function<void(const QStringList&)> m_release;
    quint64 m_generation = 0;
};

// Wide enough for every column at its set width (the tick column beside them), the content's
// margins and the table card's frame and scroll bar: no column is cut at the right edge.
double positionActionDialogWidth(const QList<ViewTableColumn>& columns) {
    // The left and right margins of 16 set in the content's constructor, so the two have to change
    // together.
    constexpr double kContentMargins = 32;
    constexpr double kTableFrame = 80;
    double width = kContentMargins + kTableFrame;
    // The square-off's listed columns come to 910 (80, 120, 90, 100, 100, 90, 110, 100 and 120).
    // With the 112 above that is 1022, to which the tick column's own width is added.
    for (const ViewTableColumn& column : columns)
        width += column.width;
    return width;
}

// A user's open positions into the dialog once read; nothing when the dialog went meanwhile.
QCoro::Task<> loadPositionActionRows(PositionsRepository* positions, qint64 profileId,
                                     QPointer<PositionActionContent> content) {
    auto reading = positions->fetchClientPositions(profileId);
    Result<QList<NetPosition>> rows = co_await reading;
    // The dialog can be closed while the read is under way, so the pointer is tested after the
    // wait and before either outcome touches the content.
    if (!content)
        co_return;
    if (!rows) {
        // The note also hides the button, so nothing can be submitted after a failed read.
        content->showNote(QStringLiteral("Failed to load positions."));
        co_return;
    }
    content->takePositions(rows.value());
}

// Stands in for the book's request once the book has gone. As it is an ordinary failed result,
// submit needs no special case: it shows the message and gives the choice back. It is a template
// because the two requests answer with different types.
template <class R>
QCoro::Task<Result<R>> positionActionGone() {
    co_return Failure(ServerFailure(QStringLiteral("The positions screen was closed.")));
}

// The book's own host: its requests (which read the book again), its live prices and holds.
PositionActionHost bookActionHost(NetPositionBook* book) {
    PositionActionHost host;
    // The context is taken once, as the dialog opens, and shared from then on; the request
    // functions below go to the live book instead.
    host.context = std::make_shared<const NetPositionBookContext>(book->context());
    QPointer<NetPositionBook> owner(book);
    // Not a coroutine itself: it returns the task of another function, so its capture is not
    // needed once the call has returned. The same holds for the roll-over below.
    host.closePositions = [owner](QList<qint64> ids) -> QCoro::Task<Result<BulkClosePositionsResult>> {
        if (!owner)
            return positionActionGone<BulkClosePositionsResult>();
        return owner->squareOff(std::move(ids));
    };
    host.rolloverPositions = [owner](QList<qint64> ids) -> QCoro::Task<Result<BulkRolloverPositionsResult>> {
        if (!owner)
            return positionActionGone<BulkRolloverPositionsResult>();
        return owner->rollOver(std::move(ids));
    };
    host.followPrices = [owner](QObject* receiver, std::function<void()> changed) {
        if (owner)
            QObject::connect(owner.data(), &NetPositionBook::livePricesChanged, receiver, std::move(changed));
    };
    // The success message is shown over the book, because the dialog that sent the request is
    // closed by then.
    host.successContext = book;
    return host;
}

CommonDialog* openPositionActionOver(QWidget* at, PositionActionHost host, bool rollOver,
                                     std::optional<qint64> profileId, std::function<QList<NetPosition>()> shown) {
    const PositionActionType action = rollOver ? PositionActionType::rollover : PositionActionType::squareOff;
    // The content needs a way to close a dialog that does not exist yet, so both share this
    // holder, filled once show returns. The QPointer in it turns a close after the dialog has gone
    // into nothing.
    auto self = std::make_shared<QPointer<CommonDialog>>();
    // Read before the host is moved into the content on the next statement.
    PositionsRepository* positions = host.context ? host.context->positions : nullptr;
    auto* content = new PositionActionContent(std::move(host), action, [self] {
        if (*self)
            CommonDialog::closeDialogs({*self});
    });
    // A read needs both a user and a repository; with either missing, the rows come from the shown
    // function.
    const bool read = profileId && positions;
    CommonDialogOptions options;
    options.title = rollOver ? QStringLiteral("Roll Over") : QStringLiteral("Square Off");
    options.content = content;
    // Wide enough for every column whole: the roll-over's price last, the square-off's M2M last.
    options.width = rollOver ? 860 : positionActionDialogWidth(positionActionColumns({}).columns());
    options.height = 600;
    options.showButtons = false;
    options.scrollable = false;
    // The key depends on the action, so a square-off and a roll-over can be open side by side, but
    // not two of the same kind.
    options.duplicateKey =
        rollOver ? QStringLiteral("position_action_rollover") : QStringLiteral("position_action_squareOff");
    options.preventDuplicate = true;
    // Taken before show, since its return value alone does not tell a new dialog from one that was
    // brought forward.
    const QList<CommonDialog*> before = CommonDialog::openDialogs(at);
    *self = CommonDialog::show(at, std::move(options));
    // A second opening brings the open dialog forward and keeps its content: no second read.
    if (!*self || before.contains(self->data()))
        return *self;
    if (read) {
        // Put up before the read starts: a QCoro task runs as soon as it is called, so an answer
        // that was ready at once would otherwise be covered by this note.
        content->showNote(QStringLiteral("Loading..."));
        // The task runs on after this local has gone; the QPointer it was given decides whether
        // its answer still matters.
        [[maybe_unused]] auto reading =
            loadPositionActionRows(positions, *profileId, QPointer<PositionActionContent>(content));
    } else {
        // A caller that gives no function gets an empty table with its "No data found" text.
        content->takePositions(shown ? shown() : QList<NetPosition>());
    }
    return *self;
}

CommonDialog* openPositionAction(NetPositionBook* book, bool rollOver, std::optional<qint64> profileId) {
    // The shown rows are asked for through a watched pointer, and a book that has gone gives an
    // empty list.
    QPointer<NetPositionBook> owner(book);
    return openPositionActionOver(book, bookActionHost(book), rollOver, profileId,
                                  [owner] { return owner ? owner->shownPositions() : QList<NetPosition>(); });
}

} // namespace

// The rows come in list order, not in the order they were ticked, and an id without a row in the
// list is left out.
QList<NetPosition> PositionActionsState::selectedPositions() const {
    QList<NetPosition> out;
    for (const NetPosition& row : positions)
        if (selectedIds.contains(row.id))
            out << row;
    return out;
}

// One row can stand for several positions, so the result may be longer than the number of ticks.
// Ids shared by rows are sent once: rows with legs 11, 12 and 12, 13 give 11, 12, 13.
QList<qint64> PositionActionsState::selectedPositionIds() const {
    QList<qint64> out;
    for (const NetPosition& row : selectedPositions())
        for (const qint64 id : positionIdsOf(row))
            if (!out.contains(id))
                out << id;
    return out;
}

// Comparing sizes is enough because ids are ticked from the list's own rows; it relies on those
// ids being distinct. An empty list does not count as all ticked, so the header box stays clear
// over it.
bool PositionActionsState::selectAll() const {
    return !positions.isEmpty() && selectedIds.size() == positions.size();
}

PositionActionsBloc::PositionActionsBloc(Deps deps, QObject* parent)
    : Bloc(PositionActionsState{}, parent), m_deps(std::move(deps)) {
    // Starts from a fresh state, so ticks from an earlier set of rows do not carry over. A
    // square-off begins with every row ticked; a roll-over of 5 rows where 2 have a blank
    // rolloverSymbol begins with 3.
    on<InitPositionActionsEvent>([](InitPositionActionsEvent e, Emitter<PositionActionsState> emit) {
        PositionActionsState ready;
        ready.status = LoadStatus::loaded;
        ready.positions = e.positions;
        ready.action = e.action;
        // A roll-over starts on the positions that have a contract to be carried into.
        for (const NetPosition& row : e.positions)
            if (e.action != PositionActionType::rollover || !row.rolloverSymbol.trimmed().isEmpty())
                ready.selectedIds.insert(row.id);
        emit(ready);
    });
    on<TogglePositionSelectionEvent>([](TogglePositionSelectionEvent e, Emitter<PositionActionsState> emit) {
        const PositionActionsState s = emit.state();
        // Ticks change only while the state allows a choice; otherwise the event is dropped
        // without a new state.
        if (!s.choosing())
            return;
        emit.update([&](PositionActionsState n) {
            // remove tells whether the id was there, so one call does both halves of the toggle: a
            // ticked id is taken out, an absent one is put in.
            if (!n.selectedIds.remove(e.positionId))
                n.selectedIds.insert(e.positionId);
            return n;
        });
    });
    on<ToggleSelectAllPositionsEvent>([](ToggleSelectAllPositionsEvent, Emitter<PositionActionsState> emit) {
        const PositionActionsState s = emit.state();
        if (!s.choosing())
            return;
        emit.update([&](PositionActionsState n) {
            // The test below uses s, the state from before this clearing; asked of n it would
            // always find nothing ticked. With 2 of 5 ticked the result is all 5, and with 5 of 5
            // it is none.
            n.selectedIds.clear();
            if (!s.selectAll())
                for (const NetPosition& row : n.positions)
                    n.selectedIds.insert(row.id);
            return n;
        });
    });
    on<SubmitPositionActionEvent>(
        [this](SubmitPositionActionEvent, Emitter<PositionActionsState> emit) { return submit(std::move(emit)); });
}

// Emits loading and then either a finished state, or a failure followed at once by the state it
// began with. The snapshot taken first is what gets restored, and its action and ticks are used
// throughout, whatever happens during the wait.
QCoro::Task<> PositionActionsBloc::submit(Emitter<PositionActionsState> emit) {
    const PositionActionsState before = emit.state();
    if (!before.choosing())
        co_return;
    // Carries only a status and a message, no positions, which is why it must not be left as the
    // last state.
    PositionActionsState error;
    error.status = LoadStatus::failure;
    const QList<qint64> ids = before.selectedPositionIds();
    // Possible even with rows ticked: a row whose legs and own id hold no positive number adds
    // nothing to the list.
    if (ids.isEmpty()) {
        error.message = QStringLiteral("Please select at least one position.");
        emit(error);
        // Gives the list and ticks back right after the toast, so the user can choose again.
        emit(before);
        co_return;
    }
    // A copy with only the status changed, so rows and ticks stay on screen during the request.
    PositionActionsState busy = before;
    busy.status = LoadStatus::loading;
    emit(busy);
    BulkActionOutcome outcome;
    // Only the function for the chosen action is called, so that one must have been set by the
    // host.
    if (before.action == PositionActionType::rollover) {
        auto request = m_deps.rolloverPositions(ids);
        const Result<BulkRolloverPositionsResult> result = co_await request;
        outcome = bulkActionOutcome(result, &BulkRolloverPositionsSummary::rolled);
    } else {
        auto request = m_deps.closePositions(ids);
        const Result<BulkClosePositionsResult> result = co_await request;
        outcome = bulkActionOutcome(result, &BulkClosePositionsSummary::closed);
    }
    // The wait may outlast the dialog; nothing is emitted once the emitter is no longer active.
    if (!emit.isActive())
        co_return;
    // Covers both a failed request and an answer in which nothing went through; a partial success
    // goes on to the finished state.
    if (outcome.processed <= 0) {
        error.message = outcome.failure;
        emit(error);
        emit(before);
        co_return;
    }
    // Begun afresh, so the finished state has no list or ticks, only the outcome.
    PositionActionsState done;
    done.status = LoadStatus::loaded;
    done.action = before.action;
    done.message = outcome.message;
    done.successCount = outcome.processed;
    done.failedCount = outcome.failed;
    done.refusedMessage = outcome.refused;
    // All the rows that were ticked, with refused ones among them; successCount is the figure for
    // what went through.
    done.processed = before.selectedPositions();
    done.earlier = ActingForm::answeredEarlierPress(emit.form());
    emit(done);
}

QString positionActionDoneText(const PositionActionsState& state) {
    // An earlier press's answer given again tells what that press did.
    QString text = ActingForm::toldOfAnswer(
        state.earlier, QString::number(state.successCount) + QStringLiteral(" position(s) processed successfully."),
        QStringLiteral("processed ") + QString::number(state.successCount) + QStringLiteral(" position(s)"));
    // Adds for instance " 2 refused: Market closed", or " 2 refused." when the reason is blank.
    // With nothing refused the text ends after the first part.
    if (state.failedCount > 0) {
        text += u' ' + QString::number(state.failedCount) + QStringLiteral(" refused");
        const QString why = state.refusedMessage.trimmed();
        text += why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why;
    }
    return text;
}

// Legs of 0, 7, 7 and 9 give 7 and 9. A row without usable legs falls back on its own id: "15"
// gives 15, while "user-3" is not a number and gives an empty list.
QList<qint64> positionIdsOf(const NetPosition& row) {
    QList<qint64> ids;
    for (const ProfitAndLossOpenPosition& leg : row.openPositions) {
        if (leg.positionId > 0 && !ids.contains(leg.positionId))
            ids << leg.positionId;
    }
    // A row with even one usable leg never adds its own id, so the legs stand for the whole row.
    if (ids.isEmpty()) {
        bool ok = false;
        const qint64 own = row.id.toLongLong(&ok);
        if (ok && own > 0)
            ids << own;
    }
    return ids;
}

CommonDialog* PositionActionDialogs::openForUser(QWidget* context, PositionActionHost host, bool rollOver,
                                                 qint64 profileId) {
    // The widget is needed to open over and the context for its repository, so with either missing
    // nothing opens.
    if (!context || !host.context)
        return nullptr;
    return openPositionActionOver(context, std::move(host), rollOver, profileId, {});
}

// With a profile, that user's positions are read; without one, the dialog takes the rows the book
// is showing.
CommonDialog* PositionActionDialogs::openSquareOff(NetPositionBook* book, std::optional<qint64> profileId) {
    return openPositionAction(book, false, profileId);
}
CommonDialog* PositionActionDialogs::openRollOver(NetPositionBook* book, std::optional<qint64> profileId) {
    return openPositionAction(book, true, profileId);
}

// Asks for a user first and then opens the chosen action for that user's positions. The book is
// used at once, so it must not be null.
CommonDialog* PositionActionDialogs::openSelectUser(NetPositionBook* book, bool rollOver) {
    BookFilterOptions* filterOptions = book->context().filterOptions;
    // The users as the shared user filter lists them now, and later: it may still be loading
    // them (just after sign-in) or reload them while the picker is open. A name picked is found
    // through the filter's own look-up of the names it lists (made on a worker), as the list may
    // hold a broker's 100,000: no second index of them is made here as the dialog opens.
    const auto namesOf = [](const QList<BookFilterUser>& listed) {
        QStringList names;
        names.reserve(listed.size());
        for (const BookFilterUser& user : listed)
            names << user.name;
        return names;
    };
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    AppDropdownOptions pick;
    pick.type = AppDropdownType::search;
    pick.hint = QStringLiteral("Select User");
    auto* dropdown = new AppDropdown(pick, content);
    dropdown->setObjectName(QStringLiteral("selectUserDropdown"));
    column->addWidget(dropdown);
    // Without filter options the dropdown simply stays empty.
    if (filterOptions) {
        // A short list is there at once; a broker's comes in a moment later from its worker, and
        // its names are listed on a worker too (100,000 of them took the UI thread 15 ms and
        // more). The newest list is the one shown.
        auto listing = std::make_shared<quint64>(0);
        // The counter is shared by all calls, so each list knows whether a newer one has come
        // since. If list 1 goes to a worker and the short list 2 is set meanwhile, list 1 returns
        // with 1 against a count of 2 and is dropped.
        const auto showNames = [dropdown, namesOf, listing](const QList<BookFilterUser>& listed) {
            const quint64 mine = ++*listing;
            // A short list is set right here. It has taken its number already, so an older list
            // still on a worker cannot overwrite it.
            if (std::size_t(listed.size()) < kLetGoOffThreadFrom) {
                dropdown->setItems(namesOf(listed));
                return;
            }
            // The worker's part touches only its own copies; the dropdown is used in the hand-back
            // alone.
            runThenHandBack(
                dropdown, [listed, namesOf] { return namesOf(listed); },
                [dropdown, listing, mine](QStringList names) {
                    if (mine == *listing)
                        dropdown->setItems(std::move(names));
                    else
                        letGoOffThread(std::move(names)); // a newer list came meanwhile
                });
        };
        // One call for the list as it stands or first arrives, the next for later changes. Both go
        // through showNames, so they share its counter.
        filterOptions->whenUsersMade(dropdown, showNames);
        filterOptions->watchUsers(dropdown, showNames);
    }
    auto self = std::make_shared<QPointer<CommonDialog>>();
    QPointer<NetPositionBook> owner(book);
    // The content is the receiver, so the connection ends with the picker.
    QObject::connect(dropdown, &AppDropdown::changed, content, [owner, self, rollOver](const QString& name) {
        // Asked of the book again at the pick rather than kept from the opening, so it is tested
        // for null once more.
        BookFilterOptions* listing = owner ? owner->context().filterOptions : nullptr;
        // The case must match, so two users whose names differ only in case are not taken for each
        // other.
        const std::optional<qint64> profile =
            listing && !name.isEmpty() ? listing->profileIdOf(name, Qt::CaseSensitive) : std::nullopt;
        // Text that is empty or matches no user leaves the picker open and opens nothing.
        if (!profile)
            return;
        // The picker goes first, so the action's dialog does not open on top of it.
        if (*self)
            CommonDialog::closeDialogs({*self});
        // Closing a dialog runs other code, so the book is tested again before it is used.
        if (!owner)
            return;
        if (rollOver)
            PositionActionDialogs::openRollOver(owner, profile);
        else
            PositionActionDialogs::openSquareOff(owner, profile);
    });
    CommonDialogOptions options;
    options.title = QStringLiteral("Select User");
    options.content = content;
    options.width = 400;
    options.showButtons = false;
    // One picker for each action: asking for the same one again does not open a second.
    options.duplicateKey =
        QStringLiteral("select_user_") + (rollOver ? QStringLiteral("RollOver") : QStringLiteral("SquareOff"));
    options.preventDuplicate = true;
    *self = CommonDialog::show(book, std::move(options));
    return *self;
}

} // namespace brakenvale
