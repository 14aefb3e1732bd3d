/*
 * Runs two desktop report screens that list activity categories and open a detail dialog when one
 * is clicked. Each view makes a shared State first, builds the base screen's options around it,
 * and then keeps it as a member. The option callbacks hold the State weakly, lock it on use and do
 * nothing once it is gone, while a read in progress holds it strongly until it ends. For the
 * profile report the State also records which profile the list was loaded for, written by the read
 * and used by the dialog.
 */
#include "features/audit_reports/presentation/desktop/activity_views_reports.h"

#include "features/account_stream/domain/book_filter_options.h"
#include "features/audit_reports/presentation/desktop/activity_category_columns.h"
#include "features/audit_reports/presentation/desktop/backoffice_activity_dialogs.h"

namespace brakenvale {

// Owned by the view and shared with a running read, so it can outlive the view for as long as that
// read takes.
struct ProfileActivityReportView::State {
    ActivityReportServices services;
    bool client = false;
    // The profile id parsed from the user id text, or empty when that text is not a number; it
    // decides what a client's read asks for.
    std::optional<qint64> ownProfile;
    // Written after a successful read and cleared when the filter choice is incomplete. A failed
    // read leaves the earlier value in place.
    std::optional<qint64> loadedProfile;
    // Becomes null when the view is destroyed, which a callback must check even after locking the
    // State, since a running read may still hold it.
    QPointer<QWidget> screen;
};

namespace {

// A category table's rows through its column description: cells, sort keys and export texts.
template <class Row>
void readCategoryColumns(typename ReportScreen<Row>::Options& o, const TableColumnDescriptions<Row>& columns) {
    // The lambdas below copy the column description, because the caller's object is a local that
    // is gone once the options are returned.
    o.rows.rowKey = [](const Row& c) { return c.id(); };
    o.rows.cellBuilder = [columns](const Row& c, const ViewTableColumn& column) { return columns.cell(c, column); };
    o.rows.sortValue = [columns](const Row& c, const QString& id) { return columns.sortKey(c, id); };
    o.exportText = [columns](const Row& c, const ViewTableColumn& column) { return columns.exportText(c, column); };
}

} // namespace

// Case is ignored but spaces are not: "Client" matches, " client" does not. An empty role is no
// client and so gets the filter bar.
bool ProfileActivityReportView::isClientRole(const QString& role) {
    return role.toLower() == u"client";
}

namespace {

// Gives no profile for a blank name or without the filter options service, so the caller can treat
// both like a user who has no profile.
std::optional<qint64> profileOfUser(const ActivityReportServices& services, const QString& name) {
    if (name.trimmed().isEmpty() || !services.filterOptions)
        return std::nullopt;
    return services.filterOptions->profileIdOf(name);
}

// Takes the state and filters by value, so both live in the coroutine frame across the wait even
// when the view is closed meanwhile.
QCoro::Task<Result<ListPage<ProfileActivityCategory>>>
profileActivityPage(std::shared_ptr<ProfileActivityReportView::State> state, ScreenFilters filters) {
    // A client's profile is fixed when the state is made; for other roles the value is replaced
    // below by the user chosen in the filters.
    std::optional<qint64> profile = state->ownProfile;
    if (!state->client) {
        // View is for a chosen user type and a user with a profile: without them nothing is asked.
        profile = profileOfUser(state->services, filters.value(QString::fromLatin1(book_filter::kUser)));
        if (filters.value(QString::fromLatin1(book_filter::kUserType)).trimmed().isEmpty() || !profile) {
            // The list becomes empty here, so the profile of an earlier list must not remain as
            // the loaded one.
            state->loadedProfile.reset();
            co_return Result<ListPage<ProfileActivityCategory>>(emptyListPage<ProfileActivityCategory>());
        }
    }
    // The task is kept in a named local so that it lives in the frame until the wait is over.
    auto request = state->services.profile->getCategories(profile);
    const Result<QList<ProfileActivityCategory>> read = co_await request;
    if (read.isFailure())
        co_return Result<ListPage<ProfileActivityCategory>>(
            ServerFailure(QStringLiteral("Error: ") + read.failure().message()));
    // Set after the failure check, so the dialog never asks for a profile whose list did not
    // arrive.
    state->loadedProfile = profile;
    co_return Result<ListPage<ProfileActivityCategory>>(wholeListPage<ProfileActivityCategory>(read.value()));
}

// Builds the options while the view does not exist yet: the callbacks reach it later through the
// state, whose screen pointer is still null at this point.
ReportScreen<ProfileActivityCategory>::Options
profileOptions(const std::shared_ptr<ProfileActivityReportView::State>& state) {
    ReportScreen<ProfileActivityCategory>::Options o;
    o.frame.title = QStringLiteral("Activity Report");
    // The options are handed to the screen, so a strong pointer in them would keep the state alive
    // for as long as any copy of these callbacks.
    std::weak_ptr<ProfileActivityReportView::State> weak = state;
    const TableColumnDescriptions<ProfileActivityCategory> columns =
        profileActivityCategoryColumns(false, [weak](const ProfileActivityCategory& c) {
            std::shared_ptr<ProfileActivityReportView::State> s = weak.lock();
            if (!s || !s->screen)
                return;
            ActivityDetailSources sources;
            // The dialog's reads hold the repository itself rather than the state, so they do not
            // depend on the report staying open.
            std::shared_ptr<ProfileActivityRepository> source = s->services.profile;
            sources.changes = [source](QString category, int page, std::optional<qint64> profile) {
                return source->getChanges(std::move(category), page, profile);
            };
            sources.exchanges = s->services.exchanges;
            sources.today = s->services.today;
            // Passes the profile of the loaded list, not the one now in the filter bar. If user A
            // is loaded and B is picked without pressing View, a click still opens A's changes.
            showActivityDetailDialog(s->screen, c, s->loadedProfile, std::move(sources));
        });
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No activity found");
    o.frame.exporting.local = state->services.exporter;
    // The export columns come from a second description, built with true and without a click
    // handler; the cell texts are read through the table's own description.
    o.frame.exporting.columns = profileActivityCategoryColumns(true).exportColumns();
    // A client has nothing to choose, so its list loads at once. For other roles a read at the
    // start would find no user and list nothing.
    o.frame.loadOnStart = state->client;
    o.exportControl = false;
    if (state->client) {
        o.withFilterBar = false;
    } else {
        o.choices.dateRange = false;
        o.choices.fields = {ScreenFilterField{.id = QString::fromLatin1(book_filter::kUserType),
                                              .hint = QStringLiteral("User Type"),
                                              .items = {QStringLiteral("Master"), QStringLiteral("Client")}},
                            ScreenFilterField{.id = QString::fromLatin1(book_filter::kUser),
                                              .hint = QStringLiteral("Username"),
                                              .type = AppDropdownType::search}};
    }
    readCategoryColumns(o, columns);
    // This lambda is a plain function that returns a task, so its capture is not needed after the
    // call; the coroutine it starts owns what it uses. The page number is unused because
    // getCategories takes none and its reply is passed on as one whole page.
    o.source = [weak](ScreenFilters filters, int) -> QCoro::Task<Result<ListPage<ProfileActivityCategory>>> {
        std::shared_ptr<ProfileActivityReportView::State> s = weak.lock();
        if (!s || !s->services.profile)
            return closedListPage<ProfileActivityCategory>();
        return profileActivityPage(std::move(s), std::move(filters));
    };
    o.pageSize = 1000;
    return o;
}

// Reads the role and user id once, when the view is made; a later change of session does not reach
// an open report. Either callback may be unset and then counts as empty text.
std::shared_ptr<ProfileActivityReportView::State> profileState(ActivityReportServices services) {
    auto state = std::make_shared<ProfileActivityReportView::State>();
    state->services = std::move(services);
    state->client = ProfileActivityReportView::isClientRole(state->services.role ? state->services.role() : QString());
    bool ok = false;
    // " 42 " gives 42, while "" or "abc" leaves ownProfile empty.
    const qint64 own = (state->services.userId ? state->services.userId() : QString()).trimmed().toLongLong(&ok);
    if (ok)
        state->ownProfile = own;
    return state;
}

} // namespace

// Delegates so that a single State, made before the base class, serves both the options and the
// member.
ProfileActivityReportView::ProfileActivityReportView(ActivityReportServices services, QWidget* parent)
    : ProfileActivityReportView(profileState(std::move(services)), parent) {}

// The base is initialised before m_state, so profileOptions reads the state before it is moved
// from. Moving it earlier would give the options an empty pointer.
ProfileActivityReportView::ProfileActivityReportView(std::shared_ptr<State> state, QWidget* parent)
    : ReportScreen<ProfileActivityCategory>(profileOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("profile_activity_report"));
    m_state->screen = this;
    // The bar is tested because a client's options turn it off.
    if (m_state->services.filterOptions && filterBar())
        m_state->services.filterOptions->attach(filterBar());
}

ProfileActivityReportView::~ProfileActivityReportView() = default;

// Empty before the first successful load and after View is pressed without a user type or a user
// with a profile.
std::optional<qint64> ProfileActivityReportView::loadedProfile() const {
    return m_state->loadedProfile;
}

// The same sharing as in the profile report, but without a role or profile, since this list is the
// same request for whoever opens it.
struct BackOfficeActivityReportView::State {
    ActivityReportServices services;
    QPointer<QWidget> screen;
};

namespace {

// Owns the state for the length of the read, as the profile read does.
QCoro::Task<Result<ListPage<BackOfficeActivityReport>>>
backOfficePage(std::shared_ptr<BackOfficeActivityReportView::State> state) {
    auto request = state->services.backOffice->getCategories();
    const Result<QList<BackOfficeActivityReport>> read = co_await request;
    if (read.isFailure()) {
        const QString message = read.failure().message();
        // A failure without text still tells the user something: an empty message gives "Error:
        // Failed to load data", and "Timeout" gives "Error: Timeout".
        co_return Result<ListPage<BackOfficeActivityReport>>(ServerFailure(
            QStringLiteral("Error: ") + (message.isEmpty() ? QStringLiteral("Failed to load data") : message)));
    }
    co_return Result<ListPage<BackOfficeActivityReport>>(wholeListPage<BackOfficeActivityReport>(read.value()));
}

// Needs no filter bar, as the source ignores both its filters and its page number.
ReportScreen<BackOfficeActivityReport>::Options
backOfficeOptions(const std::shared_ptr<BackOfficeActivityReportView::State>& state) {
    ReportScreen<BackOfficeActivityReport>::Options o;
    o.frame.title = QStringLiteral("Back Office Activity Report");
    std::weak_ptr<BackOfficeActivityReportView::State> weak = state;
    const TableColumnDescriptions<BackOfficeActivityReport> columns =
        backOfficeActivityCategoryColumns(false, [weak](const BackOfficeActivityReport& c) {
            std::shared_ptr<BackOfficeActivityReportView::State> s = weak.lock();
            if (!s || !s->screen || !s->services.backOffice)
                return;
            // Copied out of the state so that the dialog can go on reading changes after the
            // report is closed.
            std::shared_ptr<BackOfficeActivityRepository> source = s->services.backOffice;
            showBackOfficeActivityDetailDialog(
                s->screen, c, [source](BackOfficeChangesQuery q) { return source->getChanges(std::move(q)); },
                s->services.today);
        });
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No back office activity report found");
    o.frame.exporting.local = state->services.exporter;
    o.frame.exporting.columns = backOfficeActivityCategoryColumns(true).exportColumns();
    o.exportControl = false;
    o.withFilterBar = false;
    readCategoryColumns(o, columns);
    o.source = [weak](ScreenFilters, int) -> QCoro::Task<Result<ListPage<BackOfficeActivityReport>>> {
        std::shared_ptr<BackOfficeActivityReportView::State> s = weak.lock();
        if (!s || !s->services.backOffice)
            return closedListPage<BackOfficeActivityReport>();
        return backOfficePage(std::move(s));
    };
    o.pageSize = 1000;
    return o;
}

std::shared_ptr<BackOfficeActivityReportView::State> backOfficeState(ActivityReportServices services) {
    auto state = std::make_shared<BackOfficeActivityReportView::State>();
    state->services = std::move(services);
    return state;
}

} // namespace

BackOfficeActivityReportView::BackOfficeActivityReportView(ActivityReportServices services, QWidget* parent)
    : BackOfficeActivityReportView(backOfficeState(std::move(services)), parent) {}

// As in the profile report, the options must be built from the state before the member takes it
// over.
BackOfficeActivityReportView::BackOfficeActivityReportView(std::shared_ptr<State> state, QWidget* parent)
    : ReportScreen<BackOfficeActivityReport>(backOfficeOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("backoffice_activity_report"));
    // Until this is set, a click on an activity finds no screen and opens nothing.
    m_state->screen = this;
}

BackOfficeActivityReportView::~BackOfficeActivityReportView() = default;

} // namespace brakenvale
