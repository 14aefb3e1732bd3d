#pragma once

#include "core/errors/result.h"
#include "core/usecases/use_case.h"
#include "features/trade_settings/domain/group_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace brakenvale::trade_settings {

class ExchangeSettingsRepository;

struct ExchangeAllowGroupOption {
    QString id{};
    QString name{}; // trimmed, never blank
    bool isDefault = false;
    bool operator==(const ExchangeAllowGroupOption&) const = default;
};

// One exchange a user may be allowed, with the groups that may be chosen for it (server order).
struct ExchangeAllowItem {
    QString exchangeId{}; // decimal
    QString exchangeName{};
    QList<ExchangeAllowGroupOption> groups{};
    QString marketKind{}; // "EQUITY" or "FUTURES" from the server; empty for items built elsewhere

    // The trimmed, non-blank group names in group order.
    QStringList groupNames() const;
    // The names of the default groups; with none flagged, the first name alone; without groups,
    // nothing. An exchange with groups therefore always has a default.
    QStringList defaultGroupNames() const;

    bool operator==(const ExchangeAllowItem&) const = default;
};

// What a parent user may trade, as its details give it (a flag the server left out is true).
struct ParentExchangeAllowGroup {
    QString groupId{};
    bool isAllowed = true;
    bool operator==(const ParentExchangeAllowGroup&) const = default;
};

struct ParentExchangeAllow {
    QString exchangeId{};
    bool isAllowed = true;
    QList<ParentExchangeAllowGroup> groups{};
    bool operator==(const ParentExchangeAllow&) const = default;
};

// The exchange allow of a user, by profile id (the user details' section).
class ParentExchangeAllowSource {
public:
    virtual ~ParentExchangeAllowSource() = default;
    virtual QCoro::Task<Result<QList<ParentExchangeAllow>>> exchangeAllowOf(QString profileId) = 0;
};

struct GetExchangeAllowOptionsParams {
    std::optional<QString> parentProfileId{};
    bool operator==(const GetExchangeAllowOptionsParams&) const = default;
};

// The exchanges a new or edited user may be allowed, with their groups: the first 100 of the
// administrator's exchanges that are active and not deleted, each with the first 100 of its
// groups (all group lists asked for at once; a failed one leaves that exchange without groups).
// Under a parent (an id that is neither blank nor "0") only what the parent is allowed is kept
// (`filterByParent`); a failed read of the parent's allow is the call's failure.
class GetExchangeAllowOptions : public UseCase<QList<ExchangeAllowItem>, GetExchangeAllowOptionsParams> {
public:
    static constexpr int kExchangeLimit = 100;

    GetExchangeAllowOptions(std::shared_ptr<ExchangeSettingsRepository> exchanges,
                            std::shared_ptr<GroupRepository> groups,
                            std::shared_ptr<ParentExchangeAllowSource> parentAllow)
        : m_exchanges(std::move(exchanges)), m_groups(std::move(groups)), m_parentAllow(std::move(parentAllow)) {}

    QCoro::Task<Result<QList<ExchangeAllowItem>>> operator()(GetExchangeAllowOptionsParams params) override;

    // The items the parent's allow admits, in order. No allowed parent entry: nothing. An item
    // is kept when the parent allows its exchange (ids compared as texts, else as integers, so
    // "007" is 7); a parent entry without allowed groups keeps all of the item's groups,
    // otherwise only the groups it allows (same comparison), and an item left without groups
    // is dropped. A later parent entry for the same exchange replaces an earlier one.
    static QList<ExchangeAllowItem> filterByParent(const QList<ExchangeAllowItem>& items,
                                                   const QList<ParentExchangeAllow>& parent);

private:
    std::shared_ptr<ExchangeSettingsRepository> m_exchanges;
    std::shared_ptr<GroupRepository> m_groups;
    std::shared_ptr<ParentExchangeAllowSource> m_parentAllow;
};

} // namespace brakenvale::trade_settings

namespace brakenvale {

using trade_settings::ExchangeAllowGroupOption;
using trade_settings::ExchangeAllowItem;
using trade_settings::GetExchangeAllowOptions;
using trade_settings::GetExchangeAllowOptionsParams;
using trade_settings::ParentExchangeAllow;
using trade_settings::ParentExchangeAllowGroup;
using trade_settings::ParentExchangeAllowSource;

} // namespace brakenvale
