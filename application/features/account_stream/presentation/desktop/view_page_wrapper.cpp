/*
 * Frames one hosted screen in a section made by a callback, and holds the role, date-text and
 * profile-id rules used alongside it. The constructor reads the session once, builds the section
 * from the resulting inputs and puts it in a layout without margins. After that, refresh() reads
 * the session again and hands new inputs to the section when the role differs.
 */
#include "features/account_stream/presentation/desktop/view_page_wrapper.h"

#include "core/utils/user_roles.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"

#include <QVBoxLayout>

namespace brakenvale {

ViewPageWrapper::ViewPageWrapper(Fields fields, std::function<ViewPageSessionView()> session, SectionBuilder build,
                                 SectionUpdater update, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)), m_session(std::move(session)), m_update(std::move(update)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_child = m_fields.child;
    m_inputs = inputsFor(m_session ? m_session() : ViewPageSessionView{});
    // The builder gets the child so that it can place it in the section; only the returned section
    // is added to the layout here. With no builder, or one that returns null, the child itself
    // becomes the section, and with no child either the layout stays empty.
    QWidget* section = build ? build(this, m_inputs, m_fields.child) : nullptr;
    if (!section) {
        section = m_fields.child;
        if (section)
            section->setParent(this);
    }
    m_section = section;
    if (section)
        layout->addWidget(section);
}

// A signed-in session with no role record gives an empty string, not nullopt, so refresh() counts
// a move between that and signed out as a change.
std::optional<QString> ViewPageWrapper::roleFor(const ViewPageSessionView& session) {
    if (!session.signedInWithUser)
        return std::nullopt;
    return session.roleName;
}

ViewPageFrameInputs ViewPageWrapper::inputsFor(const ViewPageSessionView& session) const {
    ViewPageFrameInputs inputs;
    inputs.role = roleFor(session);
    inputs.title = m_fields.title;
    inputs.onReload = m_fields.onReload;
    inputs.onExportPdf = m_fields.onExportPdf;
    inputs.onExportExcel = m_fields.onExportExcel;
    inputs.showExport = m_fields.showExport;
    return inputs;
}

void ViewPageWrapper::refresh() {
    const ViewPageFrameInputs next = inputsFor(m_session ? m_session() : ViewPageSessionView{});
    // Must be compared before m_inputs is overwritten. The role is the only input that follows the
    // session; the others come from m_fields, so an equal role leaves the section nothing to
    // update.
    const bool changed = next.role != m_inputs.role;
    m_inputs = next;
    if (changed && m_update && m_section)
        m_update(m_section, m_inputs);
}

bool ViewPageRoles::reloadClientFlag(const ViewPageSessionView& session) {
    return session.signedInWithUser && UserRoles::isClientSessionRole(session.roleName);
}

bool ViewPageRoles::exportClientFlag(const ViewPageSessionView& session) {
    return session.signedInWithUser && UserRoles::isClientSessionRole(session.roleName);
}

bool ViewPageRoles::exportAdminFlag(const ViewPageSessionView& session) {
    return UserRoles::isAdminOrSuperAdminSessionRole(session.roleName);
}

bool ViewPageRoles::dealsUserColumns(const ViewPageSessionView& session) {
    if (exportClientFlag(session))
        return false;
    return exportAdminFlag(session) || UserRoles::isMasterSessionRole(session.roleName);
}

bool ViewPageRoles::tradesShowExport(const ViewPageSessionView& session) {
    // Without a signed-in user the role name is not looked at.
    if (!session.signedInWithUser)
        return true;
    return UserRoles::displayTypeFromApiRole(session.roleName) != u"Client";
}

bool ViewPageRoles::passesTradeActionGate(const ViewPageSessionView& session,
                                          const std::function<bool(const QString&)>& allowedByTriggers) {
    // An empty allowedByTriggers refuses; it is tested first because calling an empty
    // std::function throws.
    return session.signedInWithUser && allowedByTriggers && allowedByTriggers(session.roleName);
}

QString ViewTableExportFormat::dateTime(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    const int hour = local.time().hour();
    // Hour 0 becomes 12, 13 becomes 1, and 1 to 12 stay. So 00:05:09 reads "12:05:09 AM" and
    // 13:05:09 reads "01:05:09 PM", with the hour padded to two digits.
    const int hour12 = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
    return local.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" | ") +
           QStringLiteral("%1").arg(hour12, 2, 10, QChar(u'0')) + local.toString(QStringLiteral(":mm:ss")) +
           (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

QString ViewTableExportFormat::dateTimeOr(const std::optional<QDateTime>& time) {
    return time ? dateTime(*time) : QStringLiteral("-");
}

std::optional<qint64> viewExportProfileId(const ViewUserFilterCubit* pageFilter, const ViewUserFilterSession& session) {
    // An id below 1 counts as no choice: a page filter holding 0 and a session holding 42 give 42.
    if (pageFilter && pageFilter->state().selectedProfileId && *pageFilter->state().selectedProfileId >= 1)
        return pageFilter->state().selectedProfileId;
    if (session.profileId() && *session.profileId() >= 1)
        return session.profileId();
    return std::nullopt;
}

} // namespace brakenvale
