#pragma once

#include "core/state/bloc.h"
#include "core/state/request_generation.h"
#include "features/settlement/domain/bhav_copy_repository.h"
#include "features/settlement/domain/settlement_progress_repository.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace brakenvale {

// What every price-file state carries: the exchange list and the exchange chosen for an import,
// as they were when the state was made.
struct SettlementProgressBase {
    QStringList exchanges;
    QString selectedExchange;
    bool operator==(const SettlementProgressBase&) const = default;
};

enum class SettlementProgressLoadingKind { exchanges, manualImport, automaticUpdate, downloadSample, settlementData };

struct SettlementProgressInitial : SettlementProgressBase {
    bool operator==(const SettlementProgressInitial&) const = default;
};
struct SettlementProgressLoading : SettlementProgressBase {
    QString message;
    SettlementProgressLoadingKind kind = SettlementProgressLoadingKind::exchanges;
    bool operator==(const SettlementProgressLoading&) const = default;
};
struct SettlementProgressUpdating : SettlementProgressBase {
    bool operator==(const SettlementProgressUpdating&) const = default;
};
struct SettlementProgressError : SettlementProgressBase {
    QString message;
    bool operator==(const SettlementProgressError&) const = default;
};
struct SettlementDataLoaded : SettlementProgressBase {
    QList<SettlementDataRow> data;
    QString exchange;
    bool operator==(const SettlementDataLoaded&) const = default;
};
struct BhavCopyPricesLoading : SettlementProgressBase {
    QString exchange;
    QString date;
    bool operator==(const BhavCopyPricesLoading&) const = default;
};
struct BhavCopyPricesLoaded : SettlementProgressBase {
    QList<BhavCopyPrice> prices;
    qint64 totalRecordCount = 0;
    QString exchange;
    QString date;
    qint64 pageNumber = 1;
    bool hasNextPage = false;
    bool isLoadingMore = false;
    bool operator==(const BhavCopyPricesLoaded&) const = default;
};
struct BhavCopyImportSuccess : SettlementProgressBase {
    BhavCopyImportResult result;
    bool operator==(const BhavCopyImportSuccess&) const = default;
};
struct BhavCopyUpdateSuccess : SettlementProgressBase {
    BhavCopyUpdateResult result;
    bool operator==(const BhavCopyUpdateSuccess&) const = default;
};
struct BhavCopySampleDownloadSuccess : SettlementProgressBase {
    QString message;
    bool operator==(const BhavCopySampleDownloadSuccess&) const = default;
};

using SettlementProgressState =
    std::variant<SettlementProgressInitial, SettlementProgressLoading, SettlementProgressUpdating,
                 SettlementProgressError, SettlementDataLoaded, BhavCopyPricesLoading, BhavCopyPricesLoaded,
                 BhavCopyImportSuccess, BhavCopyUpdateSuccess, BhavCopySampleDownloadSuccess>;

// The base fields of any state.
const SettlementProgressBase& settlementProgressBase(const SettlementProgressState& state);
// The key a price is told apart by: exchange, "_", symbol name, "_", date.
QString bhavCopyPriceKey(const BhavCopyPrice& price);

struct LoadSettlementExchangesEvent {};
struct ChangeExchangeEvent {
    QString exchange;
};
struct ImportFileEvent {
    QString exchange;
    QString tradeDate; // "yyyy-MM-dd"
    QString fileName;
    std::optional<QString> filePath;
    std::optional<QByteArray> fileBytes;
};
struct UpdateBhavCopyEvent {
    QString exchange;
    QString tradeDate;
};
struct DownloadBhavCopySampleEvent {};
struct LoadBhavCopyPricesEvent {
    QString exchange;
    QString date;
};
struct LoadMoreBhavCopyPricesEvent {};
struct ResetBhavCopyPricesFiltersEvent {};
struct SubmitBhavCopyEvent {};
struct LoadSettlementDataEvent {};

struct SettlementProgressDeps {
    std::shared_ptr<ImportBhavCopyUseCase> importBhavCopy;
    std::shared_ptr<UpdateBhavCopyUseCase> updateBhavCopy;
    std::shared_ptr<DownloadBhavCopySampleUseCase> downloadSample;
    std::shared_ptr<GetBhavCopyPricesUseCase> getPrices;
    std::shared_ptr<GetSettlementDataUseCase> getSettlementData;
    // The exchange names the price files are kept for.
    std::function<QCoro::Task<Result<QStringList>>()> exchangeNames;
};

// The price-file screens' state holder: the exchange list, the import, the feed update, the
// sample download and the price list a page of 20 at a time. An import, an update and a sample
// download are each dropped while one is in flight (nothing is retried: a write that timed out
// may have been applied). Only the latest price list's pages land: a page of an older list, or a
// further page that arrives once another state has replaced its list, is dropped. A cancelled
// sample save ends in the initial state, neither success nor failure.
class SettlementProgressBloc final
    : public Bloc<SettlementProgressState, LoadSettlementExchangesEvent, ChangeExchangeEvent, ImportFileEvent,
                  UpdateBhavCopyEvent, DownloadBhavCopySampleEvent, LoadBhavCopyPricesEvent,
                  LoadMoreBhavCopyPricesEvent, ResetBhavCopyPricesFiltersEvent, SubmitBhavCopyEvent,
                  LoadSettlementDataEvent> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit SettlementProgressBloc(SettlementProgressDeps deps, QObject* parent = nullptr);

    QStringList exchanges() const { return m_base.exchanges; }
    const SettlementProgressBase& base() const { return m_base; }

private:
    using Emit = Emitter<SettlementProgressState>;
    template <class S>
    S made() const {
        S s;
        static_cast<SettlementProgressBase&>(s) = m_base;
        return s;
    }
    // The error state with `message`, over the state's base.
    SettlementProgressError failed(QString message) const;
    SettlementProgressLoading loading(const char* message, SettlementProgressLoadingKind kind) const;
    // A file action's reply: its success state holding the result, or the error state in the
    // failure's words. Nothing once the holder has closed.
    template <class Success, class T>
    QCoro::Task<> emitOutcome(QCoro::Task<Result<T>> pending, Emit emit);
    QCoro::Task<> onLoadExchanges(Emit emit);
    QCoro::Task<> onImport(ImportFileEvent event, Emit emit);
    QCoro::Task<> onUpdate(UpdateBhavCopyEvent event, Emit emit);
    QCoro::Task<> onDownloadSample(Emit emit);
    QCoro::Task<> onLoadPrices(LoadBhavCopyPricesEvent event, Emit emit);
    QCoro::Task<> onLoadMore(Emit emit);
    QCoro::Task<> onLoadSettlementData(Emit emit);

    SettlementProgressDeps m_deps;
    SettlementProgressBase m_base;
    RequestGeneration m_priceList{this};
};

} // namespace brakenvale
