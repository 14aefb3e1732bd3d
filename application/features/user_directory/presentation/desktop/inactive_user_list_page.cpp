/*
 * Shows the users of a chosen status in a table that is kept in step with a state holder. The
 * filter bar, the table and the switches send events to `m_bloc`; its state changes come back
 * through render, which picks the loader, the error, or the table. A first loaded state builds a
 * new table and fills it in shares over several turns, while a loaded state that follows another
 * patches the rows in place. `m_previous` holds the state last rendered and decides between the
 * two, so it is replaced at the end of render.
 */
#include "features/user_directory/presentation/desktop/inactive_user_list_page.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/utils/let_go_off_thread.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/user_directory/presentation/desktop/inactive_user_columns.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale {

namespace {

const QString kInactiveStatus = QStringLiteral("In-Active");

// The users taken into the table in one turn of the event loop: the first share shows at once, and
// a broker's 50,000 come in over the turns after it, none holding the UI thread past a frame.
constexpr qsizetype kUsersPerTurn = 2000;

// The ids in list order: patchTable compares two of these lists to find a change of order as well
// as of members.
QStringList userIdsOf(const QList<User>& users) {
    QStringList out;
    out.reserve(users.size());
    for (const User& u : users)
        out << u.id;
    return out;
}

} // namespace

InactiveUserListPage::InactiveUserListPage(InactiveUserListPageContext context, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(context.bloc)), m_context(std::move(context)) {
    setObjectName(QStringLiteral("inactive_user_list_page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);

    ScreenFilterBarOptions options;
    options.dateRange = false;
    options.fields = {
        {.id = QString::fromLatin1(kUserTypeField),
         .hint = QStringLiteral("User Type"),
         .items = UserRepository::userTypes(),
         .width = 150},
        {.id = QString::fromLatin1(book_filter::kUser),
         .hint = QStringLiteral("Username"),
         .type = AppDropdownType::search,
         .allOption = true,
         .width = 200},
        {.id = QString::fromLatin1(kStatusField),
         .hint = QStringLiteral("Status"),
         .items = UserRepository::userStatuses(),
         .width = 150},
    };
    options.defaults.set(QString::fromLatin1(kStatusField), kInactiveStatus);
    m_bar = new ScreenFilterBar(options, this);
    m_bar->resetToDefaults();
    m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), m_bar);
    m_count->setObjectName(QStringLiteral("inactive_user_record_count"));
    m_bar->addTrailing(m_count);
    connect(m_bar, &ScreenFilterBar::viewRequested, this, &InactiveUserListPage::view);
    connect(m_bar, &ScreenFilterBar::resetRequested, this, &InactiveUserListPage::reset);
    if (m_context.filterOptions) {
        // The page lists the users of its own status: it starts from an empty shared filter
        // (the feed then loads the inactive users) and leaves it empty when it closes.
        m_context.filterOptions->resetUsers();
        m_context.filterOptions->attach(m_bar);
    }
    layout->addWidget(m_bar);

    m_area = new QStackedWidget(this);
    m_loader = new CardLoaderList({.itemCount = 5, .style = CardLoaderStyle::table}, m_area);
    // The order of the addWidget calls fixes the page numbers that render and areaShown use: 0
    // loader, 1 error, 2 table, 3 blank. A page added in between would shift them.
    m_area->addWidget(m_loader);
    m_error = new QWidget(m_area);
    m_error->setObjectName(QStringLiteral("inactive_user_error"));
    auto* errorLayout = new QVBoxLayout(m_error);
    errorLayout->addStretch();
    auto* icon = new QLabel(AppFonts::iconText(IconGlyph::warning), m_error);
    icon->setFont(AppFonts::iconFont(28));
    icon->setAlignment(Qt::AlignCenter);
    m_errorText = new QLabel(m_error);
    // The message comes from the state and is shown as it stands; without this a text that looks
    // like markup would be rendered as rich text.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    for (QLabel* l : {icon, m_errorText}) {
        l->setProperty(kVisualStateProperty, visualStateName(VisualState::negative));
        setTextRole(l, VisualRole::negative);
    }
    auto* retry = new QPushButton(QStringLiteral("Retry"), m_error);
    retry->setObjectName(QStringLiteral("inactive_user_retry"));
    connect(retry, &QPushButton::clicked, this, &InactiveUserListPage::reload);
    errorLayout->addWidget(icon);
    errorLayout->addWidget(m_errorText);
    errorLayout->addWidget(retry, 0, Qt::AlignCenter);
    errorLayout->addStretch();
    m_area->addWidget(m_error);
    m_tableBox = new QWidget(m_area);
    auto* tableLayout = new QVBoxLayout(m_tableBox);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    m_area->addWidget(m_tableBox);
    m_area->addWidget(new QWidget(m_area)); // any other state: nothing
    layout->addWidget(m_area, 1);

    // Connected before the first render, which is called by hand because a connection made now
    // hears nothing of a state the holder already has.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &InactiveUserListPage::render);
    // A user saved (its status switch, its name) or created anywhere in the window: the list shown
    // is read again under its filters. Before a first list there is none to keep current. The
    // page's own lock and status switches change their rows as they turn.
    if (m_context.writes)
        m_context.writes->watch(
            this,
            [this] {
                if (m_bloc->loaded())
                    reload();
            },
            UserWrites::Switches::notHeard);
    render();
    // After the first frame, if the page is still shown.
    QPointer<InactiveUserListPage> self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_bloc->add(LoadInactiveUsersEvent{std::nullopt, kInactiveStatus, std::nullopt, std::nullopt,
                                                 self->m_context.useAdminEndpoint});
    });
}

InactiveUserListPage::~InactiveUserListPage() {
    if (m_bloc) {
        // A broker's list holds 50,000 users: they are let go of on a worker, not as the page closes.
        disconnect(m_bloc.get(), nullptr, this, nullptr);
        m_bloc->letGoOfListsOffThread();
        m_bloc->close();
    }
    // The page has its own references to the lists, in the last state rendered and in the users
    // still to be filled in; whichever reference goes last pays for freeing the users.
    letGoOffThreadIfLong(m_previous.allUsers, std::size_t(m_previous.allUsers.size()));
    letGoOffThreadIfLong(m_previous.filteredUsers, std::size_t(m_previous.filteredUsers.size()));
    letGoOffThreadIfLong(m_unfilled, std::size_t(m_unfilled.size()));
    if (m_context.filterOptions)
        m_context.filterOptions->resetUsers();
}

// Names the page of `m_area` on show. The first share of users is in the table as soon as it is
// made, so a long list still being filled already reads "table"; the blank page gives an empty
// string.
QString InactiveUserListPage::areaShown() const {
    switch (m_area->currentIndex()) {
    case 0:
        return QStringLiteral("loader");
    case 1:
        return QStringLiteral("error");
    case 2:
        return m_rows && m_rows->rowCount() > 0 ? QStringLiteral("table") : QStringLiteral("empty");
    default:
        return QString();
    }
}

// Looks a typed name up as written and then in lower case: " ABC1 " is tried as "ABC1" and, if
// that has no profile, as "abc1". A blank name, or a page without filter options, gives no id.
std::optional<qint64> InactiveUserListPage::resolvedProfileId(const QString& userName) const {
    const QString name = userName.trimmed();
    if (name.isEmpty() || !m_context.filterOptions)
        return std::nullopt;
    for (const QString& wanted : {name, name.toLower()})
        if (const std::optional<qint64> profile = m_context.filterOptions->profileIdOf(wanted))
            return profile;
    return std::nullopt;
}

void InactiveUserListPage::view() {
    const ScreenFilters f = m_bar->filters();
    const std::optional<QString> userName = f.chosen(QString::fromLatin1(book_filter::kUser));
    const QString status = f.value(QString::fromLatin1(kStatusField));
    // A name whose profile is not known is still sent, with an empty profile id. A cleared status
    // falls back to the inactive one and does not ask for users of every status.
    m_bloc->add(LoadInactiveUsersEvent{
        f.chosen(QString::fromLatin1(kUserTypeField)), status.isEmpty() ? kInactiveStatus : status, userName,
        userName ? resolvedProfileId(*userName) : std::nullopt, m_context.useAdminEndpoint});
}

void InactiveUserListPage::reset() {
    m_bar->resetToDefaults();
    m_bloc->add(
        LoadInactiveUsersEvent{std::nullopt, kInactiveStatus, std::nullopt, std::nullopt, m_context.useAdminEndpoint});
}

// Repeats the request behind the list on screen, not what the filter bar says now, so a choice
// made there but not yet viewed does not slip into a refresh. With no list loaded, as on Retry
// after a failed first load, the bar is what there is to go by.
void InactiveUserListPage::reload() {
    if (const InactiveUserListState* s = m_bloc->loaded()) {
        m_bloc->add(LoadInactiveUsersEvent{s->userType, s->selectedUserStatus, s->userName, s->profileId,
                                           m_context.useAdminEndpoint});
        return;
    }
    view();
}

void InactiveUserListPage::tapLock(const QString& userId) {
    // The row may have left the table since its cell was built, so it is looked up again by id.
    const User* user = m_rows ? m_rows->find(userId) : nullptr;
    if (!user || m_lockBusy.contains(userId))
        return; // a spinner is shown: the switch cannot be turned twice at once
    // Asks for the opposite of what the row shows now. The row itself is not touched here: it
    // changes when a new state reaches patchTable.
    m_bloc->add(ToggleInactiveUserLockEvent{userId, !user->isLocked});
}

void InactiveUserListPage::tapStatus(const QString& userId) {
    const User* user = m_rows ? m_rows->find(userId) : nullptr;
    // The status switch has a busy set of its own, so a lock request under way for the same user
    // does not block it.
    if (!user || m_statusBusy.contains(userId))
        return;
    m_bloc->add(ToggleInactiveUserStatusEvent{userId, !user->isActive()});
}

void InactiveUserListPage::openDetails(const QString& userId) {
    const User* found = m_rows ? m_rows->find(userId) : nullptr;
    if (!found || !m_context.openers.details)
        return;
    // Copied because `found` points into the table's rows, which may be replaced or removed while
    // the dialog is open and its actions can still run.
    const User user = *found;
    QPointer<InactiveUserListPage> self = this;
    // What they save reaches the list through the user writes the page follows.
    UserDetailsDialogActions actions;
    actions.onAction = [self, user] {
        if (self && self->m_context.openers.updateAccess)
            self->m_context.openers.updateAccess->open(self, user, {});
    };
    actions.onEdit = [self, user] {
        if (self && self->m_context.openers.edit)
            self->m_context.openers.edit->open(self, user, {});
    };
    m_context.openers.details->open(this, user, false, std::move(actions));
}

// Builds a table for a list that does not follow on from a loaded one, such as the one that
// arrives after the loader. The callbacks hold the page by a guarded pointer and turn into no-ops
// once it is gone.
void InactiveUserListPage::showFreshTable(const InactiveUserListState& state) {
    // Deleted on a later turn of the event loop, since the old table may still be handling an
    // event of its own.
    if (m_table)
        m_table->deleteLater();
    QPointer<InactiveUserListPage> self = this;
    const TableColumnDescriptions<User> columns = inactiveUserColumns(
        {.openDetails =
             [self](const QString& userId) {
                 if (self)
                     self->openDetails(userId);
             },
         .tapLock =
             [self](const QString& userId) {
                 if (self)
                     self->tapLock(userId);
             },
         .tapStatus =
             [self](const QString& userId) {
                 if (self)
                     self->tapStatus(userId);
             },
         .lockBusy = [self](const QString& userId) { return self && self->m_lockBusy.contains(userId); },
         .statusBusy = [self](const QString& userId) { return self && self->m_statusBusy.contains(userId); }});
    ViewDataTableOptions options;
    options.columns = columns.columns();
    options.emptyMessage = state.selectedUserStatus.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("No active users found")
                               : QStringLiteral("No inactive users found");
    options.selectedRowKey = state.selectedUserId;
    // The table does not reorder its rows itself: the holder sorts, and the new order comes back
    // through patchTable.
    options.onSort = [self](const QString& column, bool ascending) {
        if (self)
            self->m_bloc->add(SortInactiveByColumnEvent{column, ascending});
    };
    options.onRowTap = [self](int slot) {
        if (self && self->m_rows)
            self->m_bloc->add(SelectInactiveUserEvent{self->m_rows->row(slot).id});
    };
    m_table = new ViewDataTable(options, m_tableBox);
    m_table->setObjectName(QStringLiteral("inactive_user_table"));
    m_tableBox->layout()->addWidget(m_table);
    LiveTableRows<User>::Functions fn;
    fn.rowKey = [](const User& u) { return u.id; };
    // Uses the same descriptions as the header columns above, so a cell and its column cannot get
    // out of step.
    fn.cellBuilder = [self, columns](const User& u, const ViewTableColumn& c) {
        return self ? columns.cell(u, c) : CellContent::textCell(QString());
    };
    // The whole list is parked here and dealt out by nextShare, so both members must be set before
    // the rows are made. Of 5,000 users, 2,000 go in now, 2,000 on the next turn and 1,000 on the
    // one after.
    m_unfilled = state.filteredUsers;
    m_filled = 0;
    m_rows = std::make_shared<LiveTableRows<User>>(nextShare(kUsersPerTurn), std::move(fn));
    // The new generation number also tells a fill still queued for the earlier table to stop.
    m_table->setRows(m_rows, ++m_generation);
    m_table->setExternalSort(state.sortColumn, state.sortAscending);
    fillOnNextTurn();
}

// Takes up to `count` users from where the last share ended. With 5,000 users, 4,000 of them dealt
// out and a count of 2,000, the end is min(5,000, 6,000) = 5,000 and the share holds 1,000.
std::vector<User> InactiveUserListPage::nextShare(qsizetype count) {
    const qsizetype end = std::min(m_unfilled.size(), m_filled + count);
    std::vector<User> share(m_unfilled.cbegin() + m_filled, m_unfilled.cbegin() + end);
    m_filled = end;
    // Once the last user is out the list is dropped, so an empty `m_unfilled` means that nothing
    // is left to fill; fillOnNextTurn and finishFill rely on that.
    if (m_filled >= m_unfilled.size()) {
        m_unfilled = {};
        m_filled = 0;
    }
    return share;
}

void InactiveUserListPage::fillOnNextTurn() {
    if (m_unfilled.isEmpty())
        return;
    // The timer has the page as its context and is dropped with it, so the plain `this` holds.
    // Each turn queues the next one, and the chain ends when the list has run out or finishFill
    // has taken the rest.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        // A table made since (another list) takes its own users.
        if (generation != m_generation || !m_rows || m_unfilled.isEmpty())
            return;
        m_rows->appendPage(nextShare(kUsersPerTurn));
        fillOnNextTurn();
    });
}

void InactiveUserListPage::finishFill() {
    // Asking for the full size is enough: nextShare cuts the end down to the list's length, so
    // what remains goes in as one page within this turn.
    if (m_rows && !m_unfilled.isEmpty())
        m_rows->appendPage(nextShare(m_unfilled.size()));
}

void InactiveUserListPage::patchTable(const InactiveUserListState& previous, const InactiveUserListState& state) {
    if (!m_rows)
        return;
    // A change to the list while its users are still coming in (a sort, a switch turned) is made
    // to the whole list they came from.
    finishFill();
    // Rows that left the shown list are removed, changed ones replaced, one by one.
    QSet<QString> shown;
    for (const User& u : state.filteredUsers) {
        shown.insert(u.id);
        const User* held = m_rows->find(u.id);
        // Rows equal to what the table holds are skipped, so turning one switch in a long list
        // does not rewrite the others.
        if (!held || !(*held == u))
            m_rows->upsert(u);
    }
    for (const User& u : previous.filteredUsers)
        if (!shown.contains(u.id))
            m_rows->remove(u.id);
    // A row whose request started or ended repaints its switch cells.
    std::vector<int> busyChanged;
    // Collects the rows found in one set but not in the other: from {a, b} to {b, c} these are a,
    // whose request ended, and c, whose request started. An id with no row is passed over. The
    // slots are looked up after the removals above and used before arrange moves the rows.
    const auto noteBusy = [&](const QSet<QString>& before, const QSet<QString>& after) {
        for (const QString& id : (before - after) + (after - before)) {
            const int slot = m_rows->slotOfKey(id);
            if (slot >= 0)
                busyChanged.push_back(slot);
        }
    };
    // The old sets must be compared before they are overwritten, and the new ones stored before
    // the rows are reported as changed: the cells read the busy state from these members when they
    // are built again.
    noteBusy(m_lockBusy, state.lockUpdatingUserIds);
    noteBusy(m_statusBusy, state.statusUpdatingUserIds);
    m_lockBusy = state.lockUpdatingUserIds;
    m_statusBusy = state.statusUpdatingUserIds;
    if (!busyChanged.empty())
        m_rows->changed(busyChanged);
    // Replacing rows does not put them in the holder's order. Going from A, B, C to C, A, B keeps
    // the members but changes the id list, so the rows are arranged again. A sort that happens to
    // give the same order still comes here, to update the sort shown in the table.
    if (userIdsOf(previous.filteredUsers) != userIdsOf(state.filteredUsers) ||
        previous.sortColumn != state.sortColumn || previous.sortAscending != state.sortAscending) {
        m_rows->arrange(userIdsOf(state.filteredUsers));
        m_table->setExternalSort(state.sortColumn, state.sortAscending);
    }
}

void InactiveUserListPage::render() {
    const InactiveUserListState& state = m_bloc->state();
    const InactiveUserListState* loaded = m_bloc->loaded();
    // Counts as previous if it was a loaded state. A loading or failed state in between makes this
    // null, and the next list then gets a new table instead of being compared row by row.
    const InactiveUserListState* previous = m_previous.status == LoadStatus::loaded ? &m_previous : nullptr;
    m_bar->setLoading(state.status == LoadStatus::loading);
    m_count->setCount(loaded ? loaded->totalRecords : 0);
    if (state.exportingFormat || state.exported) {
        // A save of the shown users leaves the table area as it is.
    } else if (state.status == LoadStatus::initial || state.status == LoadStatus::loading) {
        m_area->setCurrentIndex(0);
    } else if (state.status == LoadStatus::failure) {
        m_errorText->setText(state.errorMessage.value_or(QString()));
        m_area->setCurrentIndex(1);
    } else if (loaded) {
        if (!previous) {
            // Set before the table is built, because its first cells already ask these sets
            // whether to draw a spinner.
            m_lockBusy = loaded->lockUpdatingUserIds;
            m_statusBusy = loaded->statusUpdatingUserIds;
            showFreshTable(*loaded);
        } else {
            patchTable(*previous, *loaded);
        }
        m_area->setCurrentIndex(2);
        // The filters follow the list on screen.
        if (!previous || !(*previous == *loaded)) {
            m_bar->setValue(QString::fromLatin1(kUserTypeField), loaded->userType.value_or(QString()));
            m_bar->setValue(QString::fromLatin1(kStatusField), loaded->selectedUserStatus);
        }
        const std::optional<QString>& message = loaded->statusActionMessage;
        // The message stays in the state, so it is shown when it differs from the last loaded
        // state's and not again at each later change, such as a sort.
        if (message && !message->isEmpty() && (!previous || previous->statusActionMessage != message)) {
            m_shownMessages.append(*message);
            AppToast::show(this, {.message = *message,
                                  .tone = loaded->statusActionFailed ? SnackBarTone::error : SnackBarTone::success});
        }
    }
    // Last, because `previous` points at this member and the comparisons above need its old value.
    m_previous = state;
}

} // namespace brakenvale
