#include "features/settings_views/presentation/brokerage_bloc.h"

#include <algorithm>

namespace brakenvale::settings_views {

namespace {

// The loaded state with no rows, the dialog asked for and a message.
BrokerageLoaded bbEmptyView(BrokerageLoaded state, const std::optional<QString>& exchange,
                            const std::optional<QString>& search, QString message) {
    state.brokerages.clear();
    state.selectedExchange = exchange;
    state.searchQuery = search;
    state.showDialog = true;
    state.isLoadingView = false;
    state.viewMessage = std::move(message);
    state.brokerageAmtEnabled = false;
    state.brokeragePctEnabled = false;
    return state;
}

} // namespace

BrokerageBloc::BrokerageBloc(std::shared_ptr<BrokerageMarginRepository> repository, MessageFeed feed, QObject* parent)
    : Bloc(BrokerageInitial{}, parent), m_repository(std::move(repository)) {
    on<LoadBrokerageSettings>([this](LoadBrokerageSettings, Emit emit) { return onLoad(std::move(emit)); });
    on<UpdateBrokerageFilters>([this](UpdateBrokerageFilters e, Emit emit) { onUpdateFilters(e, emit); });
    on<ViewBrokerages>([this](ViewBrokerages e, Emit emit) { return onView(std::move(e), std::move(emit)); });
    on<ResetBrokerageFilters>([this](ResetBrokerageFilters, Emit emit) { onReset(emit); });
    on<BrokerageUpdatedFromStreamEvent>(
        [this](BrokerageUpdatedFromStreamEvent e, Emit emit) { onStream(e.message, emit); });
    if (feed)
        m_feed = feed(this,
                      [this](const BrokerageStreamMessage& message) { add(BrokerageUpdatedFromStreamEvent{message}); });
}

void BrokerageBloc::close() {
    QObject::disconnect(m_feed);
    Bloc::close();
}

QCoro::Task<> BrokerageBloc::onLoad(Emit emit) {
    ++m_viewGeneration;
    emit(BrokerageLoading{});
    auto request = m_repository->getBrokerageSettings(std::nullopt);
    const Result<BrokerageSettings> settings = co_await request;
    if (!emit.isActive())
        co_return;
    if (settings.isFailure()) {
        emit(BrokerageError{settings.failure().message()});
        co_return;
    }
    BrokerageLoaded loaded;
    loaded.settings = settings.value();
    emit(loaded);
    auto names = m_repository->filterExchanges();
    const Result<QStringList> exchanges = co_await names;
    if (!emit.isActive() || exchanges.isFailure())
        co_return;
    if (const auto* current = std::get_if<BrokerageLoaded>(&state())) {
        BrokerageLoaded next = *current;
        next.filterExchanges = exchanges.value();
        emit(next);
    }
}

void BrokerageBloc::onUpdateFilters(const UpdateBrokerageFilters& event, const Emit& emit) {
    const auto* current = std::get_if<BrokerageLoaded>(&state());
    if (!current)
        return;
    BrokerageLoaded next = *current;
    if (event.selectedExchange)
        next.selectedExchange = event.selectedExchange;
    if (event.searchQuery)
        next.searchQuery = event.searchQuery;
    next.showDialog = false;
    next.viewMessage.reset();
    emit(next);
}

QCoro::Task<> BrokerageBloc::onView(ViewBrokerages event, Emit emit) {
    const auto* started = std::get_if<BrokerageLoaded>(&state());
    if (!started)
        co_return;
    const BrokerageLoaded s = *started;
    const quint64 generation = ++m_viewGeneration;
    const std::optional<QString> exchange = event.selectedExchange ? event.selectedExchange : s.selectedExchange;
    const std::optional<QString> search = event.searchQuery ? event.searchQuery : s.searchQuery;
    BrokerageLoaded loading = s;
    loading.selectedExchange = exchange;
    loading.searchQuery = search;
    loading.isLoadingView = true;
    loading.showDialog = false;
    loading.viewMessage.reset();
    loading.brokerageAmtEnabled = false;
    loading.brokeragePctEnabled = false;
    emit(loading);

    const QString name = exchange.value_or(QString());
    std::optional<qint64> id;
    if (const BrokerageSettingsExchange* known = findBrokerageExchange(s.settings, name);
        known && known->exchangeId > 0)
        id = known->exchangeId;
    else if (!name.trimmed().isEmpty()) {
        auto resolving = m_repository->resolveExchangeId(name);
        id = co_await resolving;
        if (!emit.isActive() || generation != m_viewGeneration)
            co_return;
    }
    if (!id || *id < 1) {
        const auto* now = std::get_if<BrokerageLoaded>(&state());
        emit(bbEmptyView(now ? *now : s, exchange, search, QStringLiteral("Exchange not found")));
        co_return;
    }
    auto request = m_repository->getBrokerageSettings(*id);
    const Result<BrokerageSettings> settings = co_await request;
    // A reset, a reload or a newer view since: this answer is not shown.
    if (!emit.isActive() || generation != m_viewGeneration)
        co_return;
    const auto* c = std::get_if<BrokerageLoaded>(&state());
    if (!c)
        co_return;
    if (settings.isFailure()) {
        emit(bbEmptyView(*c, exchange, search, settings.failure().message()));
        co_return;
    }
    const BrokerageSettingsExchange* found = findBrokerageExchangeById(settings.value(), *id);
    if (!found)
        found = findBrokerageExchange(settings.value(), name);
    if (!found) {
        emit(bbEmptyView(*c, exchange, search, QStringLiteral("Exchange not found")));
        co_return;
    }
    BrokerageLoaded next = *c;
    next.brokerages = buildBrokeragesFromApiExchange(*found, search.value_or(QString()));
    next.selectedExchange = exchange;
    next.searchQuery = search;
    next.showDialog = true;
    next.isLoadingView = false;
    next.viewMessage.reset();
    next.brokerageAmtEnabled = found->amountEnabled.value_or(c->brokerageAmtEnabled);
    next.brokeragePctEnabled = found->percentageEnabled.value_or(c->brokeragePctEnabled);
    BrokerageSettings viewed;
    viewed.profileId = c->settings.profileId;
    viewed.exchanges.append(*found);
    m_activeView =
        ActiveView{exchange.value_or(found->name), found->exchangeId, search.value_or(QString()), std::move(viewed)};
    emit(next);
}

void BrokerageBloc::onReset(const Emit& emit) {
    m_activeView.reset();
    ++m_viewGeneration;
    if (const auto* current = std::get_if<BrokerageLoaded>(&state())) {
        BrokerageLoaded next = *current;
        next.brokerages.clear();
        next.selectedExchange.reset();
        next.searchQuery.reset();
        next.showDialog = false;
        next.isLoadingView = false;
        next.viewMessage.reset();
        next.brokerageAmtEnabled = false;
        next.brokeragePctEnabled = false;
        emit(next);
    }
    add(LoadBrokerageSettings{});
}

void BrokerageBloc::onStream(const BrokerageStreamMessage& message, const Emit& emit) {
    const auto* loaded = std::get_if<BrokerageLoaded>(&state());
    if (!loaded || message.profileId <= 0 || loaded->settings.profileId <= 0 ||
        message.profileId != loaded->settings.profileId)
        return;
    const std::optional<BrokerageSettings> patched =
        brokerage_stream::patchSettings(message.exchanges, loaded->settings);
    // The rows come from the viewed exchange as it was read with its symbols (the settings of
    // every exchange carry none), patched the same way.
    std::optional<BrokerageSettings> viewed;
    if (m_activeView)
        viewed = brokerage_stream::patchSettings(message.exchanges, m_activeView->viewed);
    if (!patched && !viewed)
        return;
    BrokerageLoaded next = *loaded;
    if (patched)
        next.settings = *patched;
    if (viewed) {
        m_activeView->viewed = *viewed;
        next.brokerages =
            brokerage_stream::rebuildBrokerages(m_activeView->exchangeId, m_activeView->searchQuery, *viewed);
        if (const BrokerageSettingsExchange* exchange = findBrokerageExchangeById(*viewed, m_activeView->exchangeId)) {
            next.brokerageAmtEnabled = exchange->amountEnabled.value_or(next.brokerageAmtEnabled);
            next.brokeragePctEnabled = exchange->percentageEnabled.value_or(next.brokeragePctEnabled);
        }
    }
    emit(next);
}

} // namespace brakenvale::settings_views
