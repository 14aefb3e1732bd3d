#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>
#include <utility>

namespace brakenvale {

struct UserCreateDraft;
struct UserFormState;

// The profit-and-loss sharing step of a Master: our share and the upline's together stay
// within 100%.
class UserFormSharingRules {
public:
    // Creating a Master, blank shares become "0": the state to emit, none when nothing changes.
    static std::optional<UserFormState> commitCreateDefaults(const UserFormState& state);
    // The first message that keeps the step from being saved; none when it may be sent.
    // Creating, blank shares count as "0"; editing, a blank share is refused.
    static std::optional<QString> validate(const UserFormState& state);
    // The share as sent: trimmed, "0" when blank, read as a number.
    static double sharePercent(const QString& share);
    // The upline's (P/L, brokerage) shares of the draft's "personal_details" section.
    static std::pair<double, double> upperSharePercentsFromDraft(const UserCreateDraft& draft);
    // A number as it is, numeric text read, anything else 0.
    static double numFromPayload(const QJsonValue& value);
};

} // namespace brakenvale
