/*
 * Builds brokerage and margin settings by one of two routes, chosen on each call by the
 * administrator flag. Administrators get them converted from the trade settings, read page by
 * page; other users get a reply body parsed together with the exchange names. The margin route
 * shares one session-long copy of the exchange trade settings, while the brokerage route reads
 * them afresh. A source callback that isn't set stands for an empty answer, not an error, so a
 * partly filled set of sources still works.
 */
#include "features/settings_views/data/brokerage_margin_remote_data_source.h"
#include "core/utils/cut_short_text.h"

namespace brakenvale::settings_views {

namespace {

// Zero and negative ids count as no id, so callers test just for presence.
std::optional<qint64> bmdAbove0(std::optional<qint64> id) {
    return id && *id > 0 ? id : std::nullopt;
}

// An already finished task, which lets a missing names source be awaited like a real one.
QCoro::Task<Result<QHash<qint64, QString>>> bmdNoNames() {
    co_return QHash<qint64, QString>();
}

QCoro::Task<QJsonValue> bmdNoBody() {
    co_return QJsonValue();
}

// A symbol settings page is the last by its next-page flag, else its total, else a short page.
bool bmdLastSymbolPage(const PagedListResult<trade_settings::TradeSetting>& page, int pageNumber) {
    // When the flag is present it decides alone, even if the total would say otherwise.
    if (page.hasNextPage)
        return !*page.hasNextPage;
    // With a total of 250, page 2 covers 200 and is not the last; page 3 covers 300 and is.
    if (page.totalRecordCount)
        return qint64(pageNumber) * BrokerageMarginRemoteDataSourceImpl::kPageSize >= *page.totalRecordCount;
    return page.items.size() < BrokerageMarginRemoteDataSourceImpl::kPageSize;
}

} // namespace

std::optional<qint64> BrokerageMarginRemoteDataSourceImpl::profileId() const {
    return bmdAbove0(m_sources.chosenProfileId ? m_sources.chosenProfileId() : std::nullopt);
}

QCoro::Task<Result<QList<trade_settings::TradeSetting>>> BrokerageMarginRemoteDataSourceImpl::readExchangeSettings() {
    QList<trade_settings::TradeSetting> all;
    if (!m_sources.exchangeSettingsPage)
        co_return all;
    for (int page = 1; page <= kPageCeiling; ++page) {
        auto request = m_sources.exchangeSettingsPage(page);
        const Result<QList<trade_settings::TradeSetting>> read = co_await request;
        if (read.isFailure())
            co_return read.failure();
        all.append(read.value());
        // A full page can't show whether more follow, so exactly 200 rows take three reads, the
        // third being empty.
        if (read.value().size() < kPageSize)
            break;
        // A full page 200 means 20000 rows with perhaps more behind them, so the load fails
        // instead of returning a cut list.
        if (page == kPageCeiling)
            co_return ServerFailure(cutShortText(u"The list holds", all.size(), u"trade settings"));
    }
    co_return all;
}

QCoro::Task<Result<QList<trade_settings::TradeSetting>>>
BrokerageMarginRemoteDataSourceImpl::readSymbolSettings(qint64 exchangeId) {
    QList<trade_settings::TradeSetting> all;
    if (!m_sources.symbolSettingsPage)
        co_return all;
    for (int page = 1; page <= kPageCeiling; ++page) {
        auto request = m_sources.symbolSettingsPage(int(exchangeId), page);
        const Result<PagedListResult<trade_settings::TradeSetting>> read = co_await request;
        if (read.isFailure())
            co_return read.failure();
        all.append(read.value().items);
        // The empty-page test ends the loop when the server keeps promising a next page but sends
        // no rows.
        if (bmdLastSymbolPage(read.value(), page) || read.value().items.isEmpty())
            break;
        if (page == kPageCeiling)
            co_return ServerFailure(cutShortText(u"The exchange has", all.size(), u"symbols"));
    }
    co_return all;
}

QCoro::Task<Result<QList<trade_settings::TradeSetting>>> BrokerageMarginRemoteDataSourceImpl::marginExchangeSettings() {
    // A kept list may be empty and still counts as read; what matters is that the optional is set.
    // The caller gets a copy, so the kept list stays as it is.
    if (m_exchangeSettings)
        co_return QList<trade_settings::TradeSetting>(*m_exchangeSettings);
    // Noted before the wait, so that a clear during the read shows afterwards: a read begun at 4
    // finds 5, returns its rows to its caller and leaves the cache empty.
    const quint64 generation = m_sessionGeneration;
    auto read = readExchangeSettings();
    const Result<QList<trade_settings::TradeSetting>> settings = co_await read;
    // Kept only when every page was read, and only for the session it was read in.
    if (settings.isOk() && generation == m_sessionGeneration)
        m_exchangeSettings = settings.value();
    co_return Result<QList<trade_settings::TradeSetting>>(settings);
}

// Never fails: when the names can't be read, or the name is missing or blank, the id itself is
// shown, so exchange 7 becomes "7".
QCoro::Task<QString> BrokerageMarginRemoteDataSourceImpl::exchangeName(qint64 exchangeId) {
    auto names = m_sources.exchangeNames ? m_sources.exchangeNames() : bmdNoNames();
    const Result<QHash<qint64, QString>> map = co_await names;
    const QString name = map.isOk() ? map.value().value(exchangeId).trimmed() : QString();
    co_return name.isEmpty() ? QString::number(exchangeId) : name;
}

// The three reads run one after another, and a failure of the symbols ends the work before the
// other two are started.
QCoro::Task<Result<BrokerageMarginRemoteDataSourceImpl::AdminExchange>>
BrokerageMarginRemoteDataSourceImpl::readAdminExchange(qint64 exchangeId, bool cached) {
    auto symbolsRead = readSymbolSettings(exchangeId);
    const Result<QList<trade_settings::TradeSetting>> symbols = co_await symbolsRead;
    if (symbols.isFailure())
        co_return symbols.failure();
    auto nameRead = exchangeName(exchangeId);
    const QString name = co_await nameRead;
    auto exchangesRead = cached ? marginExchangeSettings() : readExchangeSettings();
    const Result<QList<trade_settings::TradeSetting>> exchanges = co_await exchangesRead;
    if (exchanges.isFailure())
        co_return exchanges.failure();
    AdminExchange out{name, std::nullopt, symbols.value()};
    // The first row for the exchange is taken; if there is none, the own settings stay empty and
    // the symbols are still returned.
    for (const trade_settings::TradeSetting& setting : exchanges.value())
        if (setting.exchangeId == exchangeId) {
            out.own = setting;
            break;
        }
    co_return out;
}

// The two converters are template arguments, so brokerage and margins share this flow and differ
// in the result type, the row conversion and the use of the cache. Without an exchange the result
// lists the exchanges without reading their symbols; with one it holds that single exchange.
template <typename Settings, auto fromTradeSetting, auto withSymbols>
QCoro::Task<Result<Settings>> BrokerageMarginRemoteDataSourceImpl::adminSettings(std::optional<qint64> exchange,
                                                                                 bool margin) {
    if (!exchange) {
        auto read = margin ? marginExchangeSettings() : readExchangeSettings();
        const Result<QList<trade_settings::TradeSetting>> settings = co_await read;
        if (settings.isFailure())
            co_return settings.failure();
        Settings out;
        for (const trade_settings::TradeSetting& setting : settings.value())
            out.exchanges.append(fromTradeSetting(setting));
        co_return out;
    }
    auto reading = readAdminExchange(*exchange, margin);
    const Result<AdminExchange> read = co_await reading;
    if (read.isFailure())
        co_return read.failure();
    const AdminExchange& one = read.value();
    Settings out;
    // The pointer reaches into the read result held by this coroutine, so it is valid during the
    // call and must not be kept by the converter; null means no own row.
    out.exchanges.append(withSymbols(*exchange, one.name, one.own ? &*one.own : nullptr, one.symbols));
    co_return out;
}

QCoro::Task<Result<BrokerageSettings>>
BrokerageMarginRemoteDataSourceImpl::getBrokerageSettings(std::optional<qint64> exchangeId) {
    const std::optional<qint64> exchange = bmdAbove0(exchangeId);
    // An unset administrator callback takes the route for other users.
    if (m_sources.isAdmin && m_sources.isAdmin()) {
        auto reading = adminSettings<BrokerageSettings, brokerage_operations::exchangeFromTradeSetting,
                                     brokerage_operations::exchangeWithSymbols>(exchange, false);
        co_return co_await reading;
    }
    // The names load while the settings are asked for.
    auto names = m_sources.exchangeNames ? m_sources.exchangeNames() : bmdNoNames();
    auto request = m_sources.brokerageBody ? m_sources.brokerageBody(exchange, profileId()) : bmdNoBody();
    const QJsonValue body = co_await request;
    // Unlike the administrator's route, a failed read of the names fails the whole call here, even
    // though the body has already arrived.
    const Result<QHash<qint64, QString>> map = co_await names;
    if (map.isFailure())
        co_return map.failure();
    co_return readBrokerageSettingsReply(body, map.value());
}

QCoro::Task<Result<MarginSettings>>
BrokerageMarginRemoteDataSourceImpl::getMarginSettings(std::optional<qint64> exchangeId) {
    const std::optional<qint64> exchange = bmdAbove0(exchangeId);
    if (m_sources.isAdmin && m_sources.isAdmin()) {
        auto reading = adminSettings<MarginSettings, margin_operations::exchangeFromTradeSetting,
                                     margin_operations::exchangeWithSymbols>(exchange, true);
        co_return co_await reading;
    }
    // Here the body is awaited first and the names are asked for after it, so the two waits add
    // up.
    auto request = m_sources.marginBody ? m_sources.marginBody(exchange, profileId()) : bmdNoBody();
    const QJsonValue body = co_await request;
    auto names = m_sources.exchangeNames ? m_sources.exchangeNames() : bmdNoNames();
    const Result<QHash<qint64, QString>> map = co_await names;
    if (map.isFailure())
        co_return map.failure();
    co_return readMarginSettingsReply(body, map.value());
}

// An empty answer covers a blank name, an unset source, a failed lookup and an unknown exchange
// alike; the caller can't tell them apart.
QCoro::Task<std::optional<qint64>> BrokerageMarginRemoteDataSourceImpl::resolveExchangeId(QString name) {
    if (!m_sources.exchangeId || name.trimmed().isEmpty())
        co_return std::nullopt;
    auto request = m_sources.exchangeId(name.trimmed());
    const Result<std::optional<qint64>> id = co_await request;
    co_return id.isOk() ? std::optional<qint64>(id.value()) : std::nullopt;
}

QCoro::Task<Result<QStringList>> BrokerageMarginRemoteDataSourceImpl::filterExchanges() {
    if (!m_sources.filterExchanges)
        co_return QStringList();
    auto request = m_sources.filterExchanges();
    const Result<QStringList> names = co_await request;
    co_return Result<QStringList>(names);
}

// Dropping the copy isn't enough: the new generation also stops a read still in flight from
// filling the cache again.
void BrokerageMarginRemoteDataSourceImpl::clearSessionCache() {
    m_exchangeSettings.reset();
    ++m_sessionGeneration;
}

} // namespace brakenvale::settings_views
