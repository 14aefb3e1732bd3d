#pragma once

#include "core/errors/result.h"
#include "features/binary_trading/data/binary_replies.h"
#include "features/binary_trading/domain/admin_binary_symbol_pages.h"
#include "features/binary_trading/domain/binary_repository.h"
#include "features/binary_trading/domain/binary_symbol_setting.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>

#include <functional>
#include <optional>

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::binary {

// Every symbol of one exchange from the administrators' symbol list, kept for an hour per
// exchange; a failed fetch answers from a catalogue of any age. The cache is per session.
class BinarySymbolCatalogue {
public:
    static constexpr int kMaxPages = 50;
    BinarySymbolCatalogue(ApiType& api, const Api& endpoints, std::function<QDateTime()> now);
    QCoro::Task<Result<QList<BinarySymbolSetting>>> symbolsForExchange(qint64 exchangeId, bool forceRefresh);
    void clear() { m_cache.clear(); }

private:
    struct Entry {
        QList<BinarySymbolSetting> symbols{};
        QDateTime fetchedAt{};
    };
    ApiType& m_api;
    const Api& m_endpoints;
    std::function<QDateTime()> m_now;
    QHash<qint64, Entry> m_cache;
};

// The binary requests; every failure is a CacheFailure with a message ready for display.
class BinaryRemoteDataSourceImpl : public BinaryRepository {
public:
    static constexpr int kExchangePageSize = 100;
    static constexpr int kMaxExchangePages = 20;

    BinaryRemoteDataSourceImpl(ApiType& api, const Api& endpoints, BinarySymbolCatalogue& catalogue);

    QCoro::Task<Result<BinaryPage<BinarySymbol>>> getSymbols(bool refresh, int page, int pageSize) override;
    QCoro::Task<Result<BinaryPage<BinaryTimeframe>>> getTimeframes(int page) override;
    QCoro::Task<Result<BinaryPage<BinaryTrade>>> getTrades(GetBinaryTradesParams params) override;
    QCoro::Task<Result<BinaryTrade>> placeTrade(PlaceBinaryTradeParams params) override;

    // The BINARY exchange's id of this session; forgotten at sign-out.
    std::optional<qint64> cachedExchangeId() const { return m_exchangeId; }
    void clearSessionCache() { m_exchangeId.reset(); }

    QCoro::Task<Result<qint64>> resolveBinaryExchangeId();

private:
    ApiType& m_api;
    const Api& m_endpoints;
    BinarySymbolCatalogue& m_catalogue;
    std::optional<qint64> m_exchangeId;
};

// The administrators' symbol pages over "/admin/symbol"; holds no state between calls.
class AdminBinarySymbolPagesImpl final : public AdminBinarySymbolPages {
public:
    AdminBinarySymbolPagesImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}
    QCoro::Task<Result<AdminBinarySymbolPage>> symbolPage(QString exchangeId, int page, int pageSize) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

namespace binary_readers {
// The body that places a trade (the readers of the replies are in binary_replies.h).
QJsonObject placeBody(const PlaceBinaryTradeParams& params);
using binary::isBinaryExchangeName;
} // namespace binary_readers

} // namespace brakenvale::binary
