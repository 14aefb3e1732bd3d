/*
 * Reads and saves the inactivity days of the two roles, with each reply passing through the same
 * applyPolicies step. Both coroutines raise a busy flag and emit changed before they wait, then
 * lower it and emit changed again once the reply is in. The days field follows the selected role,
 * so a read, a save or a role change overwrites its text.
 */
#include "features/operations/presentation/inactivity_management_model.h"

#include "core/network/acting_form.h"
#include "core/utils/lost_answer_words.h"

#include <QPointer>

namespace brakenvale::operations {

InactivityManagementModel::InactivityManagementModel(SourceProvider source, QObject* parent)
    : QObject(parent), m_source(std::move(source)) {}

// The selected role's field is refilled from the values just stored, so the two day strings must
// be set before it.
void InactivityManagementModel::applyPolicies(const QList<InactivityPolicy>& policies) {
    m_masterDays = QString::number(inactivityDaysForRole(policies, QStringLiteral("MASTER")));
    m_clientDays = QString::number(inactivityDaysForRole(policies, QStringLiteral("CLIENT")));
    m_daysField = m_selectedRole == u"Master" ? m_masterDays : m_clientDays;
    Q_EMIT daysFieldReplaced(m_daysField);
}

QCoro::Task<> InactivityManagementModel::load() {
    // The model may be destroyed while the request is under way, so no member may be touched after
    // the wait until this pointer is checked.
    QPointer<InactivityManagementModel> self(this);
    const ActingForm::Weak form = ActingForm::current();
    std::shared_ptr<InactivityPoliciesRemoteDataSource> source = m_source();
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    auto reading = source->fetchPolicies();
    const Result<QList<InactivityPolicy>> read = co_await reading;
    if (!self)
        co_return;
    m_loading = false;
    if (read.isFailure()) {
        // A failed read leaves m_hasRead and the days as they were, so after an earlier good read
        // maySet can still be true.
        m_error = QStringLiteral("Exception: ") + read.failure().message();
    } else {
        m_hasRead = true;
        applyPolicies(read.value());
    }
    Q_EMIT changed();
}

QCoro::Task<InactivityManagementModel::SetOutcome> InactivityManagementModel::set(QString typedDays) {
    if (!maySet())
        co_return SetOutcome{};
    bool ok = false;
    const int days = typedDays.trimmed().toInt(&ok);
    // Blanks around the number are accepted: " 30 " gives 30, while "", "abc" and "0" give the
    // warning and send nothing.
    if (!ok || days < 1)
        co_return SetOutcome{SetOutcome::warning, QStringLiteral("Enter a valid number of days.")};
    const bool master = m_selectedRole == u"Master";
    // Both roles go out in one request. With Master selected, 45 typed and Client last read as 30,
    // the call is updatePolicies(45, 30).
    const int masterDays = master ? days : m_masterDays.toInt();
    const int clientDays = master ? m_clientDays.toInt() : days;
    QPointer<InactivityManagementModel> self(this);
    const ActingForm::Weak form = ActingForm::current();
    std::shared_ptr<InactivityPoliciesRemoteDataSource> source = m_source();
    // The typed text is kept as the field's value, so a failed save still shows it, while the
    // stored days of both roles stay unchanged.
    m_daysField = typedDays;
    m_saving = true;
    Q_EMIT changed();
    auto saving = source->updatePolicies(masterDays, clientDays);
    const Result<InactivityPoliciesUpdateResult> saved = co_await saving;
    if (!self)
        co_return SetOutcome{};
    m_saving = false;
    if (saved.isFailure()) {
        Q_EMIT changed();
        co_return SetOutcome{SetOutcome::error,
                             lost_answer::prefixedUnlessLost(QStringLiteral("Exception: "), saved.failure().message())};
    }
    applyPolicies(saved.value().policies);
    Q_EMIT changed();
    // Set again after an outcome not known, the answer is the earlier press's.
    co_return SetOutcome{SetOutcome::success,
                         ActingForm::toldOfAnswer(form, saved.value().message, QStringLiteral("set these days"))};
}

void InactivityManagementModel::selectRole(const QString& role) {
    // The match is exact, so "MASTER" is ignored. A change during a save is refused too, because
    // applyPolicies fills the field for the role selected when the reply arrives.
    if (m_saving || (role != u"Master" && role != u"Client"))
        return;
    m_selectedRole = role;
    m_daysField = role == u"Master" ? m_masterDays : m_clientDays;
    Q_EMIT daysFieldReplaced(m_daysField);
    Q_EMIT changed();
}

} // namespace brakenvale::operations
