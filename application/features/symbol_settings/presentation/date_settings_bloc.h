#pragma once

#include "core/state/bloc.h"
#include "core/state/request_generation.h"
#include "features/symbol_settings/domain/date_setting.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <variant>

namespace brakenvale::symbol_settings {

struct LoadDateSettingsExchangesEvent {};
struct LoadDateSettingsEvent {
    QString exchange;
    QString search;
};
struct LoadNextDateSettingsPageEvent {};
struct DateSettingsSearchChangedEvent {
    QString query;
};
struct UpdateDateSettingsEvent {
    QStringList symbolIds;
    SymbolBulkDates dates;
};

// What every state carries: the exchange choice.
struct DateSettingsExchanges {
    QStringList exchanges;
    bool isLoadingExchanges = false;
    bool operator==(const DateSettingsExchanges&) const = default;
};
struct DateSettingsInitial : DateSettingsExchanges {
    bool operator==(const DateSettingsInitial&) const = default;
};
struct DateSettingsLoading : DateSettingsExchanges {
    bool operator==(const DateSettingsLoading&) const = default;
};
struct DateSettingsLoaded : DateSettingsExchanges {
    QList<DateSetting> settings;
    int page = 1;
    bool hasMore = false;
    bool isPageLoading = false;
    QString search;
    // A further page that failed: the rows stay and the page says what failed, once per failure.
    std::optional<QString> pageFailure;
    bool operator==(const DateSettingsLoaded&) const = default;
};
struct DateSettingsError : DateSettingsExchanges {
    QString message;
    bool operator==(const DateSettingsError&) const = default;
};
struct DateSettingsUpdateSuccess : DateSettingsExchanges {
    QString message = QStringLiteral("Settings updated successfully");
    bool operator==(const DateSettingsUpdateSuccess&) const = default;
};

using DateSettingsState = std::variant<DateSettingsInitial, DateSettingsLoading, DateSettingsLoaded, DateSettingsError,
                                       DateSettingsUpdateSuccess>;

// The date settings page's rows: the exchange names, an exchange's symbols a page at a time
// (searchable), and the bulk date update that reloads page 1. Only the latest load's pages land
// (a page for an earlier exchange or search is dropped); a further page that fails keeps the rows
// loaded so far and reports its failure beside them.
class DateSettingsBloc final
    : public Bloc<DateSettingsState, LoadDateSettingsExchangesEvent, LoadDateSettingsEvent,
                  LoadNextDateSettingsPageEvent, DateSettingsSearchChangedEvent, UpdateDateSettingsEvent> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;
    using ExchangeNames = std::function<QCoro::Task<Result<QStringList>>()>;

    DateSettingsBloc(std::shared_ptr<DateSettingsRepository> repository, ExchangeNames exchangeNames,
                     QObject* parent = nullptr);

    const DateSettingsLoaded* loaded() const { return std::get_if<DateSettingsLoaded>(&state()); }

private:
    DateSettingsExchanges exchangeFields() const;
    QCoro::Task<> fetchPage(int pageNumber, bool append, Emitter<DateSettingsState> emit);

    std::shared_ptr<DateSettingsRepository> m_repository;
    ExchangeNames m_exchangeNames;
    QString m_exchange;
    QString m_search;
    RequestGeneration m_loads;
};

} // namespace brakenvale::symbol_settings
