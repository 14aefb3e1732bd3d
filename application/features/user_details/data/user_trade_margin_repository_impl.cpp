/*
 * Combines the administrator's trade settings, the user's details and, for the margin rows, the
 * parent's details into what the trade margin tab shows, and sends its changes back. Both reads
 * start with readSources, which makes its requests one after another and stops at the first
 * failure that matters. The mappers then do the merging, and only a single-exchange read goes on
 * to fetch symbols. The tasks use the repository's members after suspending, so the repository
 * must outlive them.
 */
#include "features/user_details/data/user_trade_margin_repository_impl.h"

#include "features/trade_settings/domain/trade_settings_exchange_list.h"
#include "features/users/domain/user_details_repository.h"

#include <QSet>

namespace brakenvale {

namespace {

// Returns none for an exchange without an entry, where value() would give an empty string that
// looks like a stored type.
std::optional<QString> tradeMarginAllowedType(const QHash<qint64, QString>& types, qint64 exchangeId) {
    const auto found = types.constFind(exchangeId);
    return found == types.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

} // namespace

// Gathers the inputs for both reads. A failure of the administrator's settings or of the user's
// details ends it; a user that comes back empty does not, and is treated as having no own
// settings.
QCoro::Task<Result<UserTradeMarginRepositoryImpl::Sources>>
UserTradeMarginRepositoryImpl::readSources(QString userId, bool withParent) {
    auto readingSettings = trade_settings::TradeSettingsExchangeList::fetchAllTradeSettings(m_tradeSettings);
    Result<QList<trade_settings::TradeSetting>> settings = co_await readingSettings;
    if (settings.isFailure())
        co_return settings.failure();
    auto readingDetails = m_details->getUserDetailsForEdit(userId, false);
    const Result<std::optional<UserDetailsForEdit>> details = co_await readingDetails;
    if (details.isFailure())
        co_return details.failure();

    Sources sources;
    sources.settings = settings.value();
    sources.adminEntries = UserTradeMarginMapper::entriesFromAdminTradeSettings(sources.settings);
    const std::optional<UserDetailsForEdit>& user = details.value();
    const QList<UserDetailsExchangeAllowEntry> allow =
        user ? user->details.sections.exchangeAllow : QList<UserDetailsExchangeAllowEntry>();
    QList<qint64> exchangeIds;
    // The user's allow list decides which exchanges appear when it applies; otherwise each
    // exchange in the administrator's settings does. The user's own entries and the settings are
    // then combined for just these ids.
    if (UserDetailsAllowedExchangeFilter::shouldApply(allow)) {
        exchangeIds = UserDetailsAllowedExchangeFilter::allowedExchangeIds(allow);
    } else {
        for (const UserDetailsTradeSettingEntry& entry : sources.adminEntries)
            exchangeIds.append(entry.exchangeId);
    }
    const QList<UserDetailsTradeSettingEntry> own =
        user ? user->details.sections.tradeSettings : QList<UserDetailsTradeSettingEntry>();
    sources.entries = UserTradeMarginMapper::combinedEntriesFromDetailsAndAdmin(exchangeIds, own, sources.settings);

    // The parent's floors and types; a parent that cannot be read only takes them away.
    std::optional<qint64> parentId;
    // The id on the details comes first, then the one in the personal details section; when both
    // are missing there is no parent to read.
    if (user)
        parentId = user->details.parentUserId               ? user->details.parentUserId
                   : user->details.sections.personalDetails ? user->details.sections.personalDetails->parentUserId
                                                            : std::nullopt;
    // The extra request is made only when the caller needs the parent and the id is at least 1.
    if (withParent && parentId && *parentId >= 1) {
        auto readingParent = m_details->getUserDetailsForEdit(QString::number(*parentId), false);
        const Result<std::optional<UserDetailsForEdit>> parent = co_await readingParent;
        if (parent.isOk() && parent.value())
            for (const UserDetailsTradeSettingEntry& entry : parent.value()->details.sections.tradeSettings)
                if (entry.exchangeId > 0)
                    sources.parentEntries.append(entry);
    }
    co_return sources;
}

QCoro::Task<Result<QList<UserTradeMargin>>>
UserTradeMarginRepositoryImpl::getUserTradeMargins(GetUserTradeMarginParams params) {
    // The empty function means the read can't be called off.
    return readUserTradeMargins(std::move(params), {});
}

// Answers in one of two shapes: rows for all exchanges when exchangeId is below 1, else rows for
// the symbols of that one exchange. Allowed types and floors are worked out before the split, as
// both shapes need them.
QCoro::Task<Result<QList<UserTradeMargin>>>
UserTradeMarginRepositoryImpl::readUserTradeMargins(GetUserTradeMarginParams params,
                                                    std::function<bool()> stillWanted) {
    auto reading = readSources(params.userId, true);
    const Result<Sources> read = co_await reading;
    if (read.isFailure())
        co_return read.failure();
    const Sources& sources = read.value();
    const QHash<int, QString> names = trade_settings::TradeSettingsExchangeList::exchangeNamesById(sources.settings);
    const QHash<qint64, QString> allowed =
        UserTradeMarginMapper::allowedMarginTypes(sources.adminEntries, sources.parentEntries);
    const QHash<qint64, UserDetailsTradeSettingEntry> floors =
        UserTradeMarginMapper::parentFloorEntries(sources.adminEntries, sources.parentEntries);
    if (params.exchangeId < 1)
        co_return UserTradeMarginMapper::fromAllExchangeEntries(allowed, sources.entries, names, floors);

    // An exchange missing from the combined entries, for example one the user is not allowed,
    // gives an empty list and saves the symbol request.
    const auto entry =
        std::find_if(sources.entries.cbegin(), sources.entries.cend(),
                     [&params](const UserDetailsTradeSettingEntry& e) { return e.exchangeId == params.exchangeId; });
    if (entry == sources.entries.cend())
        co_return QList<UserTradeMargin>();
    // The names are keyed by int, hence the cast. Without a stored name the id stands in, so
    // exchange 7 gives "Failed to fetch symbols for 7.".
    const QString stored = names.value(int(params.exchangeId)).trimmed();
    const QString name = stored.isEmpty() ? QString::number(params.exchangeId) : stored;
    if (!m_symbols)
        co_return Failure(FailureKind::server, QStringLiteral("Failed to fetch symbols for ") + name + u'.');
    // The `stillWanted` check takes effect only from here on; the reads in readSources run to
    // their end regardless.
    auto readingSymbols = m_symbols(params.exchangeId, name, std::move(stillWanted));
    const Result<QList<UserSettingsCatalogSymbol>> symbols = co_await readingSymbols;
    if (symbols.isFailure()) {
        // The failure is rebuilt as a server failure whatever its kind was. Its own message is
        // kept unless blank.
        const QString message = symbols.failure().message().trimmed();
        co_return Failure(FailureKind::server,
                          message.isEmpty() ? QStringLiteral("Failed to fetch symbols for ") + name + u'.' : message);
    }
    const auto floor = floors.constFind(params.exchangeId);
    // Type and floor are passed as optionals, so the mapper can tell an exchange that has none
    // from one with empty values.
    co_return UserTradeMarginMapper::symbolRowsFromAdminSymbols(
        tradeMarginAllowedType(allowed, params.exchangeId), *entry, params.exchangeId, name,
        floor == floors.constEnd() ? std::nullopt : std::optional<UserDetailsTradeSettingEntry>(*floor),
        symbols.value());
}

QCoro::Task<Result<UserTradeMarginMetadata>> UserTradeMarginRepositoryImpl::getTradeMarginMetadata(QString userId) {
    // The metadata needs no floors or parent types, so the parent's details are not requested.
    auto reading = readSources(std::move(userId), false);
    const Result<Sources> read = co_await reading;
    if (read.isFailure())
        co_return read.failure();
    co_return UserTradeMarginMetadata::fromTradeSettingEntries(
        read.value().entries, trade_settings::TradeSettingsExchangeList::exchangeNamesById(read.value().settings));
}

QCoro::Task<Result<Unit>> UserTradeMarginRepositoryImpl::updateUserTradeMargins(UpdateUserTradeMarginParams params) {
    // The mapper settles which of the selected rows are fit to send. If none are, the update ends
    // below as a validation failure before any request goes out.
    const UpdateUserTradeSettingsSectionRequest request = UserTradeMarginUpdateMapper::buildRequest(
        params.usesCombinedMarginList, params.intradayMarginAmount, params.intradayMarginPercentage,
        params.marginViewMode, params.margins, params.selectedRowIds);
    if (request.exchanges.isEmpty())
        co_return Failure(FailureKind::validation, QStringLiteral("No valid trade margin rows selected for update."));
    // The section update empties the user's cached details, so the refresh after it reads anew.
    auto saving = m_details->updateSection(
        params.userId, UserSectionUpdate{QStringLiteral("trade_settings"), request.payload(), UserSectionCheck::plain});
    co_return co_await saving;
}

} // namespace brakenvale
