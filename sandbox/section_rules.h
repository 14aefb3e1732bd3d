#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale::sandbox {

class UserDirectory;
struct SandboxReply;

// What a user's upline imposes on the sections saved for it: its shares of P&L and brokerage,
// its role and its own sections (stored, else the defaults of its record). An upline that is a
// master also sets floors and bounds from its sections; an administrator sets the terms and
// imposes none of them.
struct SectionUpline {
    QString role; // upper case; empty without an upline
    double plSharePct = 0;
    double brokerageSharePct = 0;
    QJsonObject sections;
    // The floors of a master upline's downline, by section ("trade_settings",
    // "brokerage_settings"), each as a section of "exchanges": per exchange the entry of the
    // nearest master of the upline's chain (itself first) that has one, else the administrator's
    // trade settings of the exchange as they apply (seeded or saved).
    QJsonObject floors = {};

    bool isMaster() const { return role == u"MASTER"; }
};

// The upline `uplineId` names in the directory (an empty one for none).
SectionUpline sectionUplineOf(const UserDirectory& directory, int uplineId);

// Why a section's payload breaks the server's rules for a user under `upline`; none when it
// keeps them. Numbers may come as numbers or as texts.
// - profit_loss_sharing: each share from 0 and at most 100 less the upline's;
// - exchange_allow: an exchange (and group) allowed only where a master upline allows it;
// - personal_details: the allowed devices ("allow_device" or "max_login_devices") a whole number
//   from 1 to 10, and not above a master upline's count when that is from 1 to 10; the credit not
//   above a master upline's credit limit per client for a client, its credit for anyone else; a
//   master's credit limit per client and equity credit limit per client not above the upline's
//   (each ceiling only when above 0);
// - exchange_settings: an exchange only where a master upline with exchange settings has them
//   for it; profit square-off and time restriction whole minutes from 0 to 60, not below a master
//   upline's positive value for the exchange;
// - brokerage_settings: every rate a number of 0 or more, not below a master upline's floor of
//   the same rate for the exchange (or the symbol);
// - trade_settings: every margin 0 or more, percentages at most 100, not below a master upline's
//   floor (`SectionUpline::floors`).
// Other sections carry no such rules. `role` is that of the user the section is for (upper case).
std::optional<QString> sectionPayloadRefusal(const QString& key, const QJsonObject& payload,
                                             const SectionUpline& upline, const QString& role = {});

// The refusal as the server answers it: 422 with its message.
SandboxReply sectionRefusalReply(const QString& message);

} // namespace brakenvale::sandbox
