#include "features/user_directory/presentation/desktop/inactive_user_list_page.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/utils/while_alive.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/user_directory/user_busy_spinner.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

const QString kInactiveStatus = QStringLiteral("In-Active");

QList<ViewTableColumn> inactiveUserColumns() {
    return {
        {QStringLiteral("userName"), QStringLiteral("USER NAME"), 160, false, true},
        {QStringLiteral("loginId"), QStringLiteral("LOGIN ID"), 100, true, true},
        {QStringLiteral("type"), QStringLiteral("ROLE"), 100, false, true},
        {QStringLiteral("name"), QStringLiteral("NAME"), 140, false, true},
        {QStringLiteral("createdDate"), QStringLiteral("CREATED DATE"), 160, false, true},
        {QStringLiteral("lastLoginDateTime"), QStringLiteral("LAST LOGIN D/T"), 160, false, true},
        {QStringLiteral("locked"), QStringLiteral("LOCKED"), 100, false, false},
        {QStringLiteral("status"), QStringLiteral("STATUS"), 100, false, false},
    };
}

// A 40 × 22 switch with an 18-unit knob, or an 18-unit spinner while its request runs.
void paintInactiveSwitch(QPainter& p, const QRectF& cell, bool on, bool busy, bool dark) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (busy) {
        UserBusySpinner::paintArc(p, QRectF(cell.center() - QPointF(9, 9), QSizeF(18, 18)), 0,
                                  themeColor(ColorRole::accent, dark));
        p.restore();
        return;
    }
    const QRectF track(cell.center() - QPointF(20, 11), QSizeF(40, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(on ? themeColor(ColorRole::accent, dark) : themeColor(ColorRole::divider, dark));
    p.drawRoundedRect(track, 11, 11);
    p.setBrush(themeColor(ColorRole::onAccent, dark));
    const double x = on ? track.right() - 20 : track.left() + 2;
    p.drawEllipse(QRectF(x, track.top() + 2, 18, 18));
    p.restore();
}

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
    m_area->addWidget(m_loader);
    m_error = new QWidget(m_area);
    m_error->setObjectName(QStringLiteral("inactive_user_error"));
    auto* errorLayout = new QVBoxLayout(m_error);
    errorLayout->addStretch();
    auto* icon = new QLabel(AppFonts::iconText(IconGlyph::warning), m_error);
    icon->setFont(AppFonts::iconFont(28));
    icon->setAlignment(Qt::AlignCenter);
    m_errorText = new QLabel(m_error);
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

    connect(m_bloc.get(), &StateHolder::stateChanged, this, &InactiveUserListPage::render);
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
    if (m_bloc)
        m_bloc->close();
    if (m_context.filterOptions)
        m_context.filterOptions->resetUsers();
}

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
    m_bloc->add(LoadInactiveUsersEvent{
        f.chosen(QString::fromLatin1(kUserTypeField)), status.isEmpty() ? kInactiveStatus : status, userName,
        userName ? resolvedProfileId(*userName) : std::nullopt, m_context.useAdminEndpoint});
}

void InactiveUserListPage::reset() {
    m_bar->resetToDefaults();
    m_bloc->add(
        LoadInactiveUsersEvent{std::nullopt, kInactiveStatus, std::nullopt, std::nullopt, m_context.useAdminEndpoint});
}

void InactiveUserListPage::reload() {
    if (const InactiveUserListLoaded* s = m_bloc->loaded()) {
        m_bloc->add(LoadInactiveUsersEvent{s->userType, s->selectedUserStatus, s->userName, s->profileId,
                                           m_context.useAdminEndpoint});
        return;
    }
    view();
}

void InactiveUserListPage::tapLock(const QString& userId) {
    const User* user = m_rows ? m_rows->find(userId) : nullptr;
    if (!user || m_lockBusy.contains(userId))
        return; // a spinner is shown: the switch cannot be turned twice at once
    m_bloc->add(ToggleInactiveUserLockEvent{userId, !user->isLocked});
}

void InactiveUserListPage::tapStatus(const QString& userId) {
    const User* user = m_rows ? m_rows->find(userId) : nullptr;
    if (!user || m_statusBusy.contains(userId))
        return;
    m_bloc->add(ToggleInactiveUserStatusEvent{userId, !user->isActive()});
}

void InactiveUserListPage::openDetails(const QString& userId) {
    const User* found = m_rows ? m_rows->find(userId) : nullptr;
    if (!found || !m_context.openers.details)
        return;
    const User user = *found;
    QPointer<InactiveUserListPage> self = this;
    const auto reloadPage = whileAlive(this, &InactiveUserListPage::reload);
    UserDetailsDialogActions actions;
    actions.onAction = [self, user, reloadPage] {
        if (self && self->m_context.openers.updateAccess)
            self->m_context.openers.updateAccess->open(self, user, reloadPage);
    };
    actions.onEdit = [self, user, reloadPage] {
        if (self && self->m_context.openers.edit)
            self->m_context.openers.edit->open(self, user, reloadPage);
    };
    m_context.openers.details->open(this, user, false, std::move(actions));
}

CellContent InactiveUserListPage::cellFor(const User& u, const ViewTableColumn& column) const {
    const QString& id = column.id;
    QPointer<InactiveUserListPage> self = const_cast<InactiveUserListPage*>(this);
    const QString userId = u.id;
    if (id == u"userName")
        return CellContent::linkCell(u.userName, [self, userId] {
            if (self)
                self->openDetails(userId);
        });
    if (id == u"loginId") {
        CellContent c = CellContent::textCell(u.loginId.value_or(QString()));
        c.centered = true;
        return c;
    }
    if (id == u"type")
        return CellContent::textCell(u.type);
    if (id == u"name")
        return CellContent::textCell(u.name);
    if (id == u"createdDate")
        return CellContent::dateTimeCell(u.createdDate);
    if (id == u"lastLoginDateTime") {
        if (u.lastLoginDt)
            return CellContent::dateTimeCell(*u.lastLoginDt);
        CellContent c = CellContent::textCell(QString());
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        return c;
    }
    const bool lock = id == u"locked";
    const bool on = lock ? u.isLocked : u.isActive();
    const bool busy = lock ? m_lockBusy.contains(u.id) : m_statusBusy.contains(u.id);
    CellContent c = CellContent::customCell(
        [on, busy](QPainter& p, const QRectF& cell, bool dark) { paintInactiveSwitch(p, cell, on, busy, dark); },
        busy ? QStringLiteral("busy") : (on ? QStringLiteral("on") : QStringLiteral("off")));
    c.look = (on ? 1 : 0) | (busy ? 2 : 0);
    c.onTapAt = [self, userId, lock](QPointF, QSizeF) {
        if (!self)
            return;
        if (lock)
            self->tapLock(userId);
        else
            self->tapStatus(userId);
    };
    return c;
}

void InactiveUserListPage::showFreshTable(const InactiveUserListLoaded& state) {
    if (m_table)
        m_table->deleteLater();
    ViewDataTableOptions options;
    options.columns = inactiveUserColumns();
    options.emptyMessage = state.selectedUserStatus.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("No active users found")
                               : QStringLiteral("No inactive users found");
    options.selectedRowKey = state.selectedUserId;
    QPointer<InactiveUserListPage> self = this;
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
    fn.cellBuilder = [self](const User& u, const ViewTableColumn& c) {
        return self ? self->cellFor(u, c) : CellContent::textCell(QString());
    };
    m_rows = std::make_shared<LiveTableRows<User>>(
        std::vector<User>(state.filteredUsers.begin(), state.filteredUsers.end()), std::move(fn));
    m_table->setRows(m_rows, ++m_generation);
    m_table->setExternalSort(state.sortColumn, state.sortAscending);
}

void InactiveUserListPage::patchTable(const InactiveUserListLoaded& previous, const InactiveUserListLoaded& state) {
    if (!m_rows)
        return;
    // Rows that left the shown list are removed, changed ones replaced, one by one.
    QSet<QString> shown;
    for (const User& u : state.filteredUsers) {
        shown.insert(u.id);
        const User* held = m_rows->find(u.id);
        if (!held || !(*held == u))
            m_rows->upsert(u);
    }
    for (const User& u : previous.filteredUsers)
        if (!shown.contains(u.id))
            m_rows->remove(u.id);
    // A row whose request started or ended repaints its switch cells.
    std::vector<int> busyChanged;
    const auto noteBusy = [&](const QSet<QString>& before, const QSet<QString>& after) {
        for (const QString& id : (before - after) + (after - before)) {
            const int slot = m_rows->slotOfKey(id);
            if (slot >= 0)
                busyChanged.push_back(slot);
        }
    };
    noteBusy(m_lockBusy, state.lockUpdatingUserIds);
    noteBusy(m_statusBusy, state.statusUpdatingUserIds);
    m_lockBusy = state.lockUpdatingUserIds;
    m_statusBusy = state.statusUpdatingUserIds;
    if (!busyChanged.empty())
        m_rows->changed(busyChanged);
    if (userIdsOf(previous.filteredUsers) != userIdsOf(state.filteredUsers) ||
        previous.sortColumn != state.sortColumn || previous.sortAscending != state.sortAscending) {
        m_rows->arrange(userIdsOf(state.filteredUsers));
        m_table->setExternalSort(state.sortColumn, state.sortAscending);
    }
}

void InactiveUserListPage::render() {
    const InactiveUserListState& state = m_bloc->state();
    const InactiveUserListLoaded* loaded = std::get_if<InactiveUserListLoaded>(&state);
    const InactiveUserListLoaded* previous = std::get_if<InactiveUserListLoaded>(&m_previous);
    m_bar->setLoading(std::holds_alternative<InactiveUserListLoading>(state));
    m_count->setCount(loaded ? loaded->totalRecords : 0);
    if (std::holds_alternative<InactiveUserListInitial>(state) ||
        std::holds_alternative<InactiveUserListLoading>(state)) {
        m_area->setCurrentIndex(0);
    } else if (const auto* error = std::get_if<InactiveUserListError>(&state)) {
        m_errorText->setText(error->message);
        m_area->setCurrentIndex(1);
    } else if (loaded) {
        if (!previous) {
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
        if (message && !message->isEmpty() && (!previous || previous->statusActionMessage != message)) {
            m_shownMessages.append(*message);
            AppToast::show(this, {.message = *message,
                                  .tone = loaded->statusActionFailed ? SnackBarTone::error : SnackBarTone::success});
        }
    } else if (!std::holds_alternative<InactiveUserListExporting>(state) &&
               !std::holds_alternative<InactiveUserListExportSuccess>(state)) {
        m_area->setCurrentIndex(3);
    }
    m_previous = state;
}

} // namespace brakenvale
