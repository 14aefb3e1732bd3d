#include "features/market_watch/presentation/desktop/page/market_watch_user_dropdown.h"

#include "core/utils/json_readers.h"
#include "core/utils/let_go_off_thread.h"
#include "core/utils/worker_pool.h"
#include "core/widgets/desktop/common/app_dropdown.h"

#include <QCoroFuture>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>

namespace brakenvale {

namespace {

void flattenInto(const QList<UserHierarchyNode>& nodes, const SessionUserMatch& signedInUser, QSet<QString>& seen,
                 QList<User>& out) {
    for (const UserHierarchyNode& node : nodes) {
        const User& user = node.user;
        const QString type = user.type.trimmed().toLower();
        const QString name = user.userName.trimmed().toLower();
        const bool self = signedInUser.matches(user);
        if (!self && (type == u"master" || type == u"client") && !name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            out.append(user);
        }
        flattenInto(node.children, signedInUser, seen, out);
    }
}

} // namespace

MarketWatchUserDropdown::MarketWatchUserDropdown(Context context, std::optional<QString> selectedUser, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_selectedUser(std::move(selectedUser)) {
    setObjectName(QStringLiteral("market_watch_user_dropdown"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuildDropdown();
}

// A broker's names hold 100,000 users: they are let go of on a worker, not as the filter bar goes.
MarketWatchUserDropdown::~MarketWatchUserDropdown() {
    letGoOfNames(Names{std::move(m_names), std::move(m_usersByName)});
}

void MarketWatchUserDropdown::letGoOfNames(Names names) {
    if (!names.usersByName.isEmpty())
        letGoOffThread(std::move(names));
}

QList<User> MarketWatchUserDropdown::flattenMasterAndClientUsers(const QList<UserHierarchyNode>& roots,
                                                                 const SessionUserMatch& signedInUser) {
    QSet<QString> seen;
    QList<User> out;
    flattenInto(roots, signedInUser, seen, out);
    return out;
}

MarketWatchUserDropdown::Names MarketWatchUserDropdown::namesOf(const QList<UserHierarchyNode>& roots,
                                                                const SessionUserMatch& signedInUser) {
    Names out;
    const QList<User> users = flattenMasterAndClientUsers(roots, signedInUser);
    QList<std::pair<QString, QString>> keyed; // lower-cased, as shown
    keyed.reserve(users.size());
    out.usersByName.reserve(users.size() * 2);
    for (const User& user : users) {
        const QString name = user.userName.trimmed();
        if (name.isEmpty())
            continue;
        keyed.append({name.toLower(), name});
        out.usersByName.insert(name, user);
        out.usersByName.insert(name.toLower(), user);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.names.reserve(keyed.size());
    for (const auto& [lower, name] : keyed)
        out.names.append(name);
    return out;
}

void MarketWatchUserDropdown::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_firstShown)
        return;
    m_firstShown = true;
    // After the first frame.
    QPointer<MarketWatchUserDropdown> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->loadUsers();
    });
}

void MarketWatchUserDropdown::setSelectedUser(std::optional<QString> selectedUser) {
    if (selectedUser == m_selectedUser)
        return;
    m_selectedUser = std::move(selectedUser);
    if (m_dropdown)
        m_dropdown->setValue(normalizeFilterValue(m_selectedUser));
}

QCoro::Task<> MarketWatchUserDropdown::loadUsers() {
    if (!m_context.loadHierarchy)
        co_return;
    const RequestTicket ticket = m_requests.begin();
    QPointer<MarketWatchUserDropdown> self(this);
    m_loading = true;
    rebuildDropdown();
    auto reply = m_context.loadHierarchy();
    Result<UserHierarchyTreeResult> result = co_await reply;
    if (!self || !ticket.isCurrent())
        co_return;
    if (result.isFailure()) {
        m_loading = false;
        applyNames({});
        co_return;
    }
    // A broker's tree holds 100,000 users: it is flattened, de-duplicated and sorted on a worker,
    // the UI thread only swapping in the finished names. The tree goes with the worker's task, so
    // that this copy is let go of there.
    const SessionUserMatch signedInUser = m_context.signedInUser ? m_context.signedInUser() : SessionUserMatch{};
    QList<UserHierarchyNode> roots = std::move(result).value().roots;
    QFuture<Names> naming = QtConcurrent::run(
        workerPool(), [roots = std::move(roots), signedInUser] { return namesOf(roots, signedInUser); });
    auto named = qCoro(naming).waitForFinished();
    co_await named;
    // Taken out of the future, not copied: a copy left there goes with the wait's watcher, on the
    // UI thread, and held 100,000 users when a newer load had taken this one's place.
    Names names = naming.takeResult();
    if (!self || !ticket.isCurrent()) {
        letGoOffThread(std::move(names));
        co_return;
    }
    m_loading = false;
    applyNames(std::move(names));
}

void MarketWatchUserDropdown::applyNames(Names names) {
    std::swap(m_names, names.names);
    std::swap(m_usersByName, names.usersByName);
    letGoOfNames(std::move(names));
    rebuildDropdown();
}

void MarketWatchUserDropdown::rebuildDropdown() {
    // While loading the picker takes no selection: a field without a change handler.
    const QPointer<AppDropdown> previous = m_dropdown;
    AppDropdownOptions options;
    options.type = AppDropdownType::search;
    options.hint = QStringLiteral("Username");
    options.label = QStringLiteral("Username");
    options.labelRole = ColorRole::primaryText; // like the filter bar's other labels
    options.searchHint = QStringLiteral("Search User");
    options.showAllOption = true;
    options.items = m_names;
    options.value = normalizeFilterValue(m_selectedUser);
    options.width = 200;
    options.height = 35;
    options.listHeight = 280;
    m_dropdown = new AppDropdown(options, this);
    m_dropdown->setObjectName(QStringLiteral("market_watch_user_dropdown_field"));
    m_dropdown->setEnabled(!m_loading);
    layout()->addWidget(m_dropdown);
    if (previous) {
        // The new field takes the old one's place in the focus chain (a field made later joins
        // the window's chain at its end, after the shell's rail and strip) and its focus.
        QWidget::setTabOrder(previous, m_dropdown);
        const bool focused = previous->hasFocus();
        delete previous;
        if (focused && m_dropdown->isEnabled())
            m_dropdown->setFocus(Qt::OtherFocusReason);
    }
    if (!m_loading)
        connect(m_dropdown, &AppDropdown::changed, this, &MarketWatchUserDropdown::onUserSelected);
}

void MarketWatchUserDropdown::onUserSelected(const QString& name) {
    const std::optional<QString> value = normalizeFilterValue(name);
    if (m_context.filterByUser)
        m_context.filterByUser(value);
    if (!value)
        return;
    auto it = m_usersByName.constFind(*value);
    if (it == m_usersByName.constEnd())
        it = m_usersByName.constFind(value->toLower());
    if (it == m_usersByName.constEnd() || !m_context.openUserDetails)
        return;
    QPointer<MarketWatchUserDropdown> self(this);
    m_context.openUserDetails(this, *it, [self] {
        if (self)
            self->loadUsers();
    });
}

} // namespace brakenvale
