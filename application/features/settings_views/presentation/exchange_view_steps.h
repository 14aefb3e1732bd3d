#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/settings_views/domain/brokerage_margin_repository.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace brakenvale::settings_views {

template <typename Member>
struct MemberOf;
template <typename Value, typename Owner>
struct MemberOf<Value Owner::*> {
    using Class = Owner;
    using Type = Value;
};

// The steps the brokerage and trade margin pages' state holders take alike: load every
// exchange's settings once and then the filter exchanges, keep the filters picked, and view one
// exchange's rows in a dialog. The state holder names where its state keeps its rows and its
// amount / percentage switches, the repository's reader of its settings, and how an exchange is
// found in them by id and by name. The steps on a loaded state act only while it is loaded.
template <auto rowsField, auto amountField, auto percentageField, auto read, auto byId, auto byName>
struct ExchangeViewSteps {
    using State = typename MemberOf<decltype(rowsField)>::Class;
    using Rows = typename MemberOf<decltype(rowsField)>::Type;
    using Settings = decltype(State::settings);
    using Exchange = std::remove_cvref_t<decltype(*byId(std::declval<const Settings&>(), qint64()))>;

    // The loaded state showing `rows` of the exchange viewed, the dialog asked for.
    static State withRows(State state, Rows rows, const std::optional<QString>& exchange,
                          const std::optional<QString>& search, bool amountEnabled, bool percentageEnabled) {
        state.*rowsField = std::move(rows);
        state.selectedExchange = exchange;
        state.searchQuery = search;
        state.showDialog = true;
        state.isLoadingView = false;
        state.viewMessage.reset();
        state.*amountField = amountEnabled;
        state.*percentageField = percentageEnabled;
        return state;
    }

    // The loaded state with no rows, the dialog asked for and a message.
    static State emptyView(State state, const std::optional<QString>& exchange, const std::optional<QString>& search,
                           QString message) {
        state = withRows(std::move(state), Rows(), exchange, search, false, false);
        state.viewMessage = std::move(message);
        return state;
    }

    // The loaded state while the exchange picked is read: no dialog, no message, no switches.
    static State viewing(State state, const std::optional<QString>& exchange, const std::optional<QString>& search) {
        state.selectedExchange = exchange;
        state.searchQuery = search;
        state.isLoadingView = true;
        state.showDialog = false;
        state.viewMessage.reset();
        state.*amountField = false;
        state.*percentageField = false;
        return state;
    }

    // The loaded state with no exchange viewed and no filters.
    static State cleared(State state) {
        (state.*rowsField).clear();
        state.selectedExchange.reset();
        state.searchQuery.reset();
        state.showDialog = false;
        state.isLoadingView = false;
        state.viewMessage.reset();
        state.*amountField = false;
        state.*percentageField = false;
        return state;
    }

    // The filters an event picked (each one it names), with no dialog asked for.
    template <typename Event>
    static void updateFilters(const Event& event, const Emitter<State>& emit) {
        const State now = emit.state();
        if (now.status != LoadStatus::loaded)
            return;
        State next = now;
        if (event.selectedExchange)
            next.selectedExchange = event.selectedExchange;
        if (event.searchQuery)
            next.searchQuery = event.searchQuery;
        next.showDialog = false;
        next.viewMessage.reset();
        emit(next);
    }

    // Every exchange's settings, then the filter exchanges onto the state current when they come
    // (a failure of these keeps the settings' own names).
    static QCoro::Task<> load(Emitter<State> emit, std::shared_ptr<BrokerageMarginRepository> repository) {
        emit(State{.status = LoadStatus::loading});
        auto request = ((*repository).*read)(std::nullopt);
        const Result<Settings> settings = co_await request;
        if (!emit.isActive())
            co_return;
        if (settings.isFailure()) {
            emit(State{.status = LoadStatus::failure, .errorMessage = settings.failure().message()});
            co_return;
        }
        State loaded;
        loaded.status = LoadStatus::loaded;
        loaded.settings = settings.value();
        emit(loaded);
        auto names = repository->filterExchanges();
        const Result<QStringList> exchanges = co_await names;
        if (!emit.isActive() || exchanges.isFailure())
            co_return;
        const State now = emit.state();
        if (now.status == LoadStatus::loaded) {
            State next = now;
            next.filterExchanges = exchanges.value();
            emit(next);
        }
    }

    // No exchange of that name: the empty view onto the state current now (else `started`).
    static void notFound(const Emitter<State>& emit, const State& started, const std::optional<QString>& exchange,
                         const std::optional<QString>& search) {
        const State now = emit.state();
        emit(emptyView(now.status == LoadStatus::loaded ? now : started, exchange, search,
                       QStringLiteral("Exchange not found")));
    }

    // Reads exchange `id` (named `name`) with its symbols and emits what `show` makes of it onto the
    // state current then, else the empty view that says why. An answer that `isCurrent` no longer
    // owns (a reset, a reload or a newer view since) is not shown.
    template <typename IsCurrent, typename Show>
    static QCoro::Task<> readExchange(Emitter<State> emit, std::shared_ptr<BrokerageMarginRepository> repository,
                                      qint64 id, QString name, std::optional<QString> exchange,
                                      std::optional<QString> search, IsCurrent isCurrent, Show show) {
        auto request = ((*repository).*read)(id);
        const Result<Settings> settings = co_await request;
        if (!emit.isActive() || !isCurrent())
            co_return;
        const State now = emit.state();
        if (now.status != LoadStatus::loaded)
            co_return;
        if (settings.isFailure()) {
            emit(emptyView(now, exchange, search, settings.failure().message()));
            co_return;
        }
        const Exchange* found = byId(settings.value(), id);
        if (!found)
            found = byName(settings.value(), name);
        if (!found) {
            emit(emptyView(now, exchange, search, QStringLiteral("Exchange not found")));
            co_return;
        }
        emit(show(now, *found));
    }
};

} // namespace brakenvale::settings_views
