#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/settlement/domain/bhav_copy_repository.h"
#include "features/settlement/domain/settlement_progress_repository.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// The exchange list and the exchange chosen for an import, as the holder keeps them.
struct SettlementProgressBase {
    QStringList exchanges{};
    QString selectedExchange{};
    bool operator==(const SettlementProgressBase&) const = default;
};

enum class SettlementProgressLoadingKind { exchanges, manualImport, automaticUpdate, downloadSample, settlementData };

// One price list as shown: while it loads only its exchange and date are set.
struct BhavCopyPriceList {
    QList<BhavCopyPrice> prices{};
    qint64 totalRecordCount = 0;
    QString exchange{};
    QString date{};
    qint64 pageNumber = 1;
    bool hasNextPage = false;
    bool isLoadingMore = false;
    bool operator==(const BhavCopyPriceList&) const = default;
};

// The price-file screens' state. `exchanges` and `selectedExchange` are in every state, as they
// were when it was made; the rest belongs to one load at a time and is empty otherwise: the
// exchange list, a file action or the settlement data (`loadingKind` and `loadingMessage` while
// it runs), or the price list (`priceList`, loading and loaded). A finished file action is
// `loaded` with its result: `importResult`, `updateResult`, or `successMessage` for a saved
// sample. A handed-on submission is `loading` with `isUpdating`.
struct SettlementProgressState {
    LoadStatus status = LoadStatus::initial;
    QStringList exchanges{};
    QString selectedExchange{};
    QString loadingMessage{};
    std::optional<SettlementProgressLoadingKind> loadingKind{};
    bool isUpdating = false;
    std::optional<BhavCopyPriceList> priceList{};
    std::optional<QList<SettlementDataRow>> settlementData{};
    QString settlementDataExchange{};
    std::optional<BhavCopyImportResult> importResult{};
    std::optional<BhavCopyUpdateResult> updateResult{};
    std::optional<QString> successMessage{};
    // The import or update told was done by an earlier press (the server gave its answer again).
    bool byEarlierPress = false;
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const SettlementProgressState&) const = default;
};

// The key a price is told apart by: exchange, "_", symbol name, "_", date.
QString bhavCopyPriceKey(const BhavCopyPrice& price);

struct LoadSettlementExchangesEvent {};
struct ChangeExchangeEvent {
    QString exchange{};
};
struct ImportFileEvent {
    QString exchange{};
    QString tradeDate{}; // "yyyy-MM-dd"
    QString fileName{};
    std::optional<QString> filePath{};
    std::optional<QByteArray> fileBytes{};
};
struct UpdateBhavCopyEvent {
    QString exchange{};
    QString tradeDate{};
};
struct DownloadBhavCopySampleEvent {};
struct LoadBhavCopyPricesEvent {
    QString exchange{};
    QString date{};
};
struct LoadMoreBhavCopyPricesEvent {};
struct ResetBhavCopyPricesFiltersEvent {};
struct SubmitBhavCopyEvent {};
struct LoadSettlementDataEvent {};

struct SettlementProgressDeps {
    std::shared_ptr<ImportBhavCopyUseCase> importBhavCopy{};
    std::shared_ptr<UpdateBhavCopyUseCase> updateBhavCopy{};
    std::shared_ptr<DownloadBhavCopySampleUseCase> downloadSample{};
    std::shared_ptr<GetBhavCopyPricesUseCase> getPrices{};
    std::shared_ptr<GetSettlementDataUseCase> getSettlementData{};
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
    // A state with `status` over the exchange list and choice; nothing else set.
    SettlementProgressState made(LoadStatus status) const;
    // The error state with `message`.
    SettlementProgressState failed(QString message) const;
    SettlementProgressState loading(const char* message, SettlementProgressLoadingKind kind) const;
    // A file action's reply: the loaded state with the result in `field`, or the error state in
    // the failure's words. Nothing once the holder has closed.
    template <class T>
    QCoro::Task<> emitOutcome(QCoro::Task<Result<T>> pending, std::optional<T> SettlementProgressState::*field,
                              Emit emit);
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
