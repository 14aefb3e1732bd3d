#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/operations/domain/binary_settings_sources.h"

#include <optional>

namespace brakenvale::operations {

struct BinaryExchangeOption {
    qint64 id = 0;
    QString name{};
    bool operator==(const BinaryExchangeOption&) const = default;
};

struct BinarySettingsState {
    LoadStatus status = LoadStatus::initial;
    QList<binary::BinaryTimeframe> timeframes{};
    QList<binary::BinaryPriceSteer> priceSteers{};
    LoadStatus priceSteerStatus = LoadStatus::initial;
    QStringList binarySymbolNames{};
    QList<binary::BinarySymbol> binarySymbols{};
    LoadStatus binarySymbolsStatus = LoadStatus::initial;
    QList<BinaryExchangeOption> binaryExchanges{};
    QList<BinaryExchangeOption> marketExchanges{};
    bool isBinaryExchangesLoading = false;
    bool isBinarySymbolsLoading = false;
    bool isSubmitting = false;
    bool isPriceSteerSubmitting = false;
    bool isSymbolSubmitting = false;
    std::optional<QString> successMessage{};
    std::optional<QString> errorMessage{};
    bool operator==(const BinarySettingsState&) const = default;
};

struct LoadBinaryTimeframesEvent {};
struct CreateBinaryTimeframeEvent {};
struct UpdateBinaryTimeframeEvent {};
struct SoftDeleteBinaryTimeframeEvent {};
struct LoadBinaryPriceSteersEvent {};
struct LoadBinarySymbolsEvent {};
struct LoadBinaryExchangesEvent {};
struct LoadProviderSymbolsEvent {};
struct CreateBinaryAdminSymbolEvent {};
struct UpdateBinaryAdminSymbolEvent {};
struct DeleteBinaryAdminSymbolEvent {};
struct CreateBinaryPriceSteerEvent {};
struct UpdateBinaryPriceSteerEvent {};
struct CancelBinaryPriceSteerEvent {};

// The binary trading administration's state: the price steers, the binary and the market
// exchanges, and the binary symbols of the binary exchanges. Loading the exchanges always goes on
// to load the symbols; a second exchange or symbol load while one runs does nothing. Events whose
// work is not settled have no handler and change nothing.
class BinarySettingsBloc final
    : public Bloc<BinarySettingsState, LoadBinaryTimeframesEvent, CreateBinaryTimeframeEvent,
                  UpdateBinaryTimeframeEvent, SoftDeleteBinaryTimeframeEvent, LoadBinaryPriceSteersEvent,
                  LoadBinarySymbolsEvent, LoadBinaryExchangesEvent, LoadProviderSymbolsEvent,
                  CreateBinaryAdminSymbolEvent, UpdateBinaryAdminSymbolEvent, DeleteBinaryAdminSymbolEvent,
                  CreateBinaryPriceSteerEvent, UpdateBinaryPriceSteerEvent, CancelBinaryPriceSteerEvent> {
    Q_OBJECT
public:
    static constexpr int kExchangePageSize = 100;
    static constexpr int kMaxExchangePages = 20;
    static constexpr int kSymbolPageSize = 100;
    static constexpr int kMaxSymbolPages = 50;

    explicit BinarySettingsBloc(BinarySettingsSources sources, QObject* parent = nullptr);

    // The binary and market exchange lists of the active records, with the exchanges of symbols
    // already known added to the binary ones.
    static std::pair<QList<BinaryExchangeOption>, QList<BinaryExchangeOption>>
    exchangeOptions(const QList<BinarySettingsExchangeRecord>& records, const QList<binary::BinarySymbol>& known);
    // The ids a symbol load reads: those of binary-named exchanges, else every other id of 1 or more.
    static QList<qint64> binaryExchangeIds(const QList<BinaryExchangeOption>& exchanges);

private:
    BinarySettingsSources m_sources;
};

} // namespace brakenvale::operations
