#pragma once

#include "core/errors/result.h"
#include "core/storage/shared_box_opener.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class BoxFile;

// The symbol catalogue kept on this machine: each exchange's symbol list with the time it was
// fetched (fresh for one hour), the logo index (image cache key to image URL) and the session's
// trade exchanges, in the box "brakenvale_add_symbol_catalog_v1" of the main window's engine (a
// window engine keeps it in memory only). It belongs to the signed-in session: the session
// cache clear empties memory and box.
//
// No operation fails to its caller: a box that cannot be opened, read or written is logged and
// the cache works from memory (then only lists saved in this run are fresh). Stored texts are
// made on a worker and written through the box's writer; reads answer a write still on its way.
// A save overtaken by a later save of its exchange or by a clear is not written.
class AddSymbolCatalogCache : public QObject {
    Q_OBJECT
public:
    static constexpr auto kBoxName = "brakenvale_add_symbol_catalog_v1";
    static constexpr auto kLogoIndexKey = "brakenvale_logo_index";
    static constexpr auto kExchangesKey = "brakenvale_exchanges";
    static constexpr qint64 kFreshMs = 60 * 60 * 1000;

    using BoxOpener = std::function<QCoro::Task<std::shared_ptr<BoxFile>>()>;
    using Clock = std::function<qint64()>; // UTC epoch milliseconds

    explicit AddSymbolCatalogCache(BoxOpener opener = {}, Clock clock = {}, QObject* parent = nullptr);
    ~AddSymbolCatalogCache() override;

    // Completes when the box is open or its opening failed (a later call tries again).
    QCoro::Task<> ensureReady();
    QCoro::Task<> saveSymbols(qint64 exchangeId, QList<SymbolSetting> symbols);
    QCoro::Task<std::optional<QList<SymbolSetting>>> loadSymbols(qint64 exchangeId);
    // Fetched less than one hour ago (exactly one hour is stale).
    QCoro::Task<bool> isSymbolCacheFresh(qint64 exchangeId);
    QCoro::Task<> saveExchanges(QList<TradeSetting> exchanges);
    QCoro::Task<> rememberImageUrls(QHash<QString, QString> urls);
    QCoro::Task<QHash<QString, QString>> loadImageUrlIndex();
    QCoro::Task<> clear();
    // A save of symbols in this window: every stored list is stale from now on (kept only as the
    // fallback of a failed fetch), in memory and box, and a fetch already running is not stored.
    QCoro::Task<> markSymbolsStale();

    using SymbolFetch = std::function<QCoro::Task<Result<QList<SymbolSetting>>>()>;
    // An exchange's symbols through the catalogue: the stored list while it is fresh (unless
    // `forceRefresh`), else what `fetch` brings, which is stored; when the fetch fails, the
    // stored list of any age, and only without one the fetch's failure.
    QCoro::Task<Result<QList<SymbolSetting>>> symbolsFor(qint64 exchangeId, bool forceRefresh, SymbolFetch fetch);

    // The trade exchanges saved in this run.
    QList<TradeSetting> exchanges() const { return m_exchanges; }
    bool hasBox() const { return m_box != nullptr; }

    // The stored form of one symbol setting, and back (keys the administrator's list uses).
    static QJsonObject symbolRecord(const SymbolSetting& setting);
    static SymbolSetting symbolFromRecord(const QJsonObject& record);
    // A stored text, or a number as text; empty for anything else.
    static QString storedText(const QJsonValue& value);

private:
    qint64 nowMs() const;
    void mergeIntoLogoIndex(const QList<SymbolSetting>& symbols);
    QCoro::Task<> persistLogoIndex();
    std::optional<QList<SymbolSetting>> readSymbolsFromBox(qint64 exchangeId);

    SharedBoxOpener m_boxOpener; // opens the box once; callers meanwhile wait for that open
    Clock m_clock;
    std::shared_ptr<BoxFile> m_box;
    QHash<qint64, QList<SymbolSetting>> m_symbols;
    QHash<qint64, qint64> m_fetchedAtMs;
    QList<TradeSetting> m_exchanges;
    std::optional<QHash<QString, QString>> m_logoIndex;
    // Each exchange's latest save, and the clears so far: a save overtaken by either is not written.
    QHash<qint64, quint64> m_latestSave;
    quint64 m_saves = 0;
    quint64 m_clears = 0;
    // The symbol saves so far: after one, a fetch time only this run's saves set is fresh.
    quint64 m_staleMarks = 0;
    // One thread, first in first out: the stored texts are made off the UI thread, in order.
    QThreadPool m_encoder;
};

} // namespace brakenvale
