#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/symbol_settings/domain/date_setting.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::symbol_settings {

struct LoadDateSettingsExchangesEvent {};
struct LoadDateSettingsEvent {
    QString exchange{};
    QString search{};
};
struct LoadNextDateSettingsPageEvent {};
struct DateSettingsSearchChangedEvent {
    QString query{};
};
struct UpdateDateSettingsEvent {
    QStringList symbolIds{};
    SymbolBulkDates dates{};
};

struct DateSettingsState {
    LoadStatus status = LoadStatus::initial;
    // The exchange choice, kept through every load, update and failure.
    QStringList exchanges{};
    bool isLoadingExchanges = false;
    QList<DateSetting> settings{};
    int page = 1;
    bool hasMore = false;
    bool isPageLoading = false;
    QString search{};
    // A further page that failed: the rows stay and the page says what failed, once per failure.
    std::optional<QString> pageFailure{};
    // Set once an update went through, until the reload it starts.
    std::optional<QString> successMessage{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const DateSettingsState&) const = default;
};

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

    // The rows of a load, or none while loading, after a failure or an update's success.
    const DateSettingsState* loaded() const {
        return state().status == LoadStatus::loaded && !state().successMessage ? &state() : nullptr;
    }

private:
    // A state holding only the current exchange choice, with `status`.
    DateSettingsState exchangeFields(LoadStatus status) const;
    QCoro::Task<> fetchPage(int pageNumber, bool append, Emitter<DateSettingsState> emit);

    std::shared_ptr<DateSettingsRepository> m_repository;
    ExchangeNames m_exchangeNames;
    QString m_exchange;
    QString m_search;
    RequestGeneration m_loads;
};

} // namespace brakenvale::symbol_settings
