#pragma once

#include "features/operations/domain/inactivity_policy.h"

#include <QObject>

#include <functional>
#include <memory>

namespace brakenvale::operations {

// What the "Inactivity Management" dialog shows and does, without its widgets: the days of the
// two roles as last read, the role being set and the days typed. "Set" saves the typed days for
// the chosen role and the days last read for the other, so it stays refused until a read has
// succeeded (else the other role would be saved as 0). Replies that come after the dialog is
// gone are dropped; a second "Set" while one is saving does nothing.
class InactivityManagementModel final : public QObject {
    Q_OBJECT
public:
    using SourceProvider = std::function<std::shared_ptr<InactivityPoliciesRemoteDataSource>()>;

    // What a press of "Set" gave, for the dialog's toast.
    struct SetOutcome {
        enum Kind { ignored, warning, success, error } kind = ignored;
        QString message{};
    };

    explicit InactivityManagementModel(SourceProvider source, QObject* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<SetOutcome> set(QString typedDays);
    // Chooses "Master" or "Client" and puts that role's days into the days field.
    void selectRole(const QString& role);

    const QString& selectedRole() const { return m_selectedRole; }
    const QString& masterDays() const { return m_masterDays; }
    const QString& clientDays() const { return m_clientDays; }
    const QString& daysField() const { return m_daysField; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool hasRead() const { return m_hasRead; }
    bool maySet() const { return m_hasRead && !m_loading && !m_saving; }
    const std::optional<QString>& error() const { return m_error; }

Q_SIGNALS:
    void changed();
    // The days field's text was replaced (a role chosen, a read or a save finished).
    void daysFieldReplaced(const QString& text);

private:
    void applyPolicies(const QList<InactivityPolicy>& policies);

    SourceProvider m_source;
    QString m_selectedRole = QStringLiteral("Master");
    QString m_masterDays = QStringLiteral("0");
    QString m_clientDays = QStringLiteral("0");
    QString m_daysField;
    bool m_loading = true;
    bool m_saving = false;
    bool m_hasRead = false;
    std::optional<QString> m_error;
};

} // namespace brakenvale::operations
