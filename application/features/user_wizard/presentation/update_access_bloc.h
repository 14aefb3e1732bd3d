#pragma once

#include "core/network/acting_form.h"
#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "features/users/domain/ordered_collections.h"
#include "features/users/domain/trigger_setting_definitions.h"
#include "features/users/domain/user_details_repository.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace brakenvale {

using UpdateAccessValues = OrderedMap<QString, bool>;

// One user's access switches as shown, with LoadStatus::loaded (the holder starts loading). `settingsByKey` is what the
// switches show, flips not yet stored included; `confirmedByKey` is the map the server last confirmed (the loaded one
// at first). `feedbackSerial` grows by one for every finished save, so that two equal messages still read as two.
struct UpdateAccessState {
    LoadStatus status = LoadStatus::initial;
    QString userId{};
    QList<TriggerSettingDefinition> definitions{};
    UpdateAccessValues settingsByKey{};
    UpdateAccessValues confirmedByKey{};
    std::optional<QString> updatingKey{};
    std::optional<QString> feedbackMessage{};
    std::optional<SnackBarTone> feedbackTone{};
    int feedbackSerial = 0;
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const UpdateAccessState&) const = default;
};

struct LoadUpdateAccess {
    QString userId{};
    QString userType{}; // the role as the user lists show it ("Client", "Master's Client", "Super Admin"...)
    bool operator==(const LoadUpdateAccess&) const = default;
};
struct UpdateAccessTriggerSetting {
    QString key{};
    bool value = false;
    bool operator==(const UpdateAccessTriggerSetting&) const = default;
};

// What the holder reads and writes: the definitions of a role, one user's details, and the save
// of that user's trigger section.
struct UpdateAccessServices {
    std::shared_ptr<GetAdminTriggerSettingDefinitions> definitions{};
    std::shared_ptr<GetUserDetailsForEdit> details{};
    std::shared_ptr<UpdateUserDetailsSection> updateSection{};
};

// The rules of the access switches, over values.
class UpdateAccessRules {
public:
    // "CLIENT" without a form kind, else the server's role of the kind.
    static QString apiRoleForFormType(const std::optional<QString>& formType);
    // Every definition's role, trimmed and in upper case, is "ADMIN" (and there is one).
    static bool definitionsAreAdmin(const QList<TriggerSettingDefinition>& definitions);
    // The value under `key`, else under the first key equal once blanks, "_" and "-" are gone
    // and case is ignored.
    static std::optional<bool> resolveTriggerValue(const QList<std::pair<QString, bool>>& stored, const QString& key);
    static UpdateAccessValues mergeSettings(const QList<TriggerSettingDefinition>& definitions,
                                            const QList<std::pair<QString, bool>>& stored);
    // Ordered by sort order; equal orders keep their order.
    static QList<TriggerSettingDefinition> sortedDefinitions(QList<TriggerSettingDefinition> definitions);
    // The account lock keys ("close_only", "bet_lock", "view_only", "status") that no definition
    // names, in that order.
    static QStringList missingLockKeys(const QList<TriggerSettingDefinition>& definitions);
    // The trigger section's payload: every definition with a key and an id above 0, by sort
    // order, with its value from `values` (else its default), labelled when `includeLabel`.
    static QJsonObject sectionPayload(const UpdateAccessValues& values,
                                      const QList<TriggerSettingDefinition>& definitions, bool includeLabel);
};

// The flips since the running save was sent, in order, with the form of the latest (the save
// that carries it goes as its press); a save runs while `saving`. Shared with the running save,
// which outlives a holder closed with its dialog and still sends the flips made while it waited.
struct UpdateAccessSaveQueue {
    QList<std::pair<QString, bool>> flips{};
    ActingForm::Weak form{};
    bool saving = false;
};

// The state holder of the "Update Access" dialog: loads the switches of one user and saves the
// whole trigger section when one flips. Saves never overlap: a flip while a save runs waits, and
// the next save carries every flip made meanwhile. A failed save shows the map the server last
// confirmed with the flips made after that save still on, and those are sent next; so the
// switches always end as the server holds them. Closing the dialog does not stop the save that
// runs: the flips waiting behind it are sent after it, and nothing more is shown.
class UpdateAccessBloc final : public Bloc<UpdateAccessState, LoadUpdateAccess, UpdateAccessTriggerSetting> {
    Q_OBJECT
public:
    explicit UpdateAccessBloc(UpdateAccessServices services, QObject* parent = nullptr);

    static constexpr const char* kSavedMessage = "Access settings updated successfully";
    static constexpr const char* kNoDefinitionsMessage = "No trigger settings available for this user.";

private:
    QCoro::Task<> onLoad(LoadUpdateAccess event, Emitter<UpdateAccessState> emit);
    QCoro::Task<> onFlip(UpdateAccessTriggerSetting event, Emitter<UpdateAccessState> emit);
    QCoro::Task<Result<QList<TriggerSettingDefinition>>> readDefinitions(QString role);

    UpdateAccessServices m_services;
    std::shared_ptr<UpdateAccessSaveQueue> m_saves = std::make_shared<UpdateAccessSaveQueue>();
    int m_loadGeneration = 0;
};

} // namespace brakenvale
