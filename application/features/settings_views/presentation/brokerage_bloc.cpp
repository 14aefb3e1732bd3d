/*
 * Turns load, filter, view, reset and stream events into BrokerageState values, leaving much of
 * the state building to the steps shared through BrokerageSteps. A view first settles the
 * exchange's id, from the loaded settings or by asking the repository, then reads that exchange
 * and keeps it in m_activeView. Stream messages patch both the loaded settings and that kept
 * exchange, from which the shown rows are rebuilt. Load, view and reset each advance
 * m_viewGeneration, which is how a view that had to wait learns that it was replaced.
 */
#include "features/settings_views/presentation/brokerage_bloc.h"

#include "features/settings_views/presentation/exchange_view_steps.h"

#include <algorithm>

namespace brakenvale::settings_views {

namespace {

using BrokerageSteps =
    ExchangeViewSteps<&BrokerageState::brokerages, &BrokerageState::brokerageAmtEnabled,
                      &BrokerageState::brokeragePctEnabled, &BrokerageMarginRepository::getBrokerageSettings,
                      findBrokerageExchangeById, findBrokerageExchange>;

} // namespace

BrokerageBloc::BrokerageBloc(std::shared_ptr<BrokerageMarginRepository> repository, MessageFeed feed, QObject* parent)
    : Bloc(BrokerageState{}, parent), m_repository(std::move(repository)) {
    on<LoadBrokerageSettings>([this](LoadBrokerageSettings, Emit emit) { return onLoad(std::move(emit)); });
    on<UpdateBrokerageFilters>([this](UpdateBrokerageFilters e, Emit emit) { onUpdateFilters(e, emit); });
    on<ViewBrokerages>([this](ViewBrokerages e, Emit emit) { return onView(std::move(e), std::move(emit)); });
    on<ResetBrokerageFilters>([this](ResetBrokerageFilters, Emit emit) { onReset(emit); });
    on<BrokerageUpdatedFromStreamEvent>(
        [this](BrokerageUpdatedFromStreamEvent e, Emit emit) { onStream(e.message, emit); });
    // An empty feed leaves m_feed a default connection, and the page then lives without stream
    // updates. The callback only adds an event, so the patching itself runs in onStream with an
    // emitter.
    if (feed)
        m_feed = feed(this,
                      [this](const BrokerageStreamMessage& message) { add(BrokerageUpdatedFromStreamEvent{message}); });
}

void BrokerageBloc::close() {
    QObject::disconnect(m_feed);
    Bloc::close();
}

QCoro::Task<> BrokerageBloc::onLoad(Emit emit) {
    // The count moves as soon as the handler is called, because this method is no coroutine itself
    // and just hands on the task of the shared steps.
    ++m_viewGeneration;
    return BrokerageSteps::load(std::move(emit), m_repository);
}

void BrokerageBloc::onUpdateFilters(const UpdateBrokerageFilters& event, const Emit& emit) {
    BrokerageSteps::updateFilters(event, emit);
}

QCoro::Task<> BrokerageBloc::onView(ViewBrokerages event, Emit emit) {
    if (state().status != LoadStatus::loaded)
        co_return;
    // A copy, because state() may change while the coroutine waits. It is taken before the viewing
    // state is emitted.
    const BrokerageState s = state();
    const quint64 generation = ++m_viewGeneration;
    // A filter in the event wins over the one in the state. An event with search "gold" and no
    // exchange, on a state with exchange "A", views "A" for "gold".
    const std::optional<QString> exchange = event.selectedExchange ? event.selectedExchange : s.selectedExchange;
    const std::optional<QString> search = event.searchQuery ? event.searchQuery : s.searchQuery;
    emit(BrokerageSteps::viewing(s, exchange, search));

    const QString name = exchange.value_or(QString());
    std::optional<qint64> id;
    // A known exchange with an id of 0 counts as unresolved and is asked for by name. A blank name
    // asks nothing and leaves the id empty.
    if (const BrokerageSettingsExchange* known = findBrokerageExchange(s.settings, name);
        known && known->exchangeId > 0)
        id = known->exchangeId;
    else if (!name.trimmed().isEmpty()) {
        auto resolving = m_repository->resolveExchangeId(name);
        id = co_await resolving;
        // If this view is number 5 and a reset has made the count 6 meanwhile, it ends here
        // without a message.
        if (!emit.isActive() || generation != m_viewGeneration)
            co_return;
    }
    if (!id || *id < 1) {
        BrokerageSteps::notFound(emit, s, exchange, search);
        co_return;
    }
    // The first callback tells whether this view is still the newest. The second builds the answer
    // from the state passed to it, not from the older copy s.
    auto reading = BrokerageSteps::readExchange(
        emit, m_repository, *id, name, exchange, search, [this, generation] { return generation == m_viewGeneration; },
        [this, exchange, search](const BrokerageState& current, const BrokerageSettingsExchange& found) {
            BrokerageSettings viewed;
            viewed.profileId = current.settings.profileId;
            viewed.exchanges.append(found);
            // Kept for onStream, which patches this one exchange under the same profile id as the
            // settings.
            m_activeView = ActiveView{exchange.value_or(found.name), found.exchangeId, search.value_or(QString()),
                                      std::move(viewed)};
            return BrokerageSteps::withRows(current, buildBrokeragesFromApiExchange(found, search.value_or(QString())),
                                            exchange, search, found.amountEnabled.value_or(current.brokerageAmtEnabled),
                                            found.percentageEnabled.value_or(current.brokeragePctEnabled));
        });
    co_await reading;
}

void BrokerageBloc::onReset(const Emit& emit) {
    // Dropped first, so that a stream message coming before the reload ends cannot bring the old
    // rows back.
    m_activeView.reset();
    ++m_viewGeneration;
    if (state().status == LoadStatus::loaded)
        emit(BrokerageSteps::cleared(state()));
    add(LoadBrokerageSettings{});
}

void BrokerageBloc::onStream(const BrokerageStreamMessage& message, const Emit& emit) {
    const BrokerageState& loaded = state();
    // Equal ids are not enough: 0 and 0 match but are refused, since both must be positive.
    if (loaded.status != LoadStatus::loaded || message.profileId <= 0 || loaded.settings.profileId <= 0 ||
        message.profileId != loaded.settings.profileId)
        return;
    const std::optional<BrokerageSettings> patched =
        brokerage_stream::patchSettings(message.exchanges, loaded.settings);
    // The rows come from the viewed exchange as it was read with its symbols (the settings of
    // every exchange carry none), patched the same way.
    std::optional<BrokerageSettings> viewed;
    if (m_activeView)
        viewed = brokerage_stream::patchSettings(message.exchanges, m_activeView->viewed);
    // The two results are independent, so a message that patches only one of them still leads to a
    // new state.
    if (!patched && !viewed)
        return;
    BrokerageState next = loaded;
    if (patched)
        next.settings = *patched;
    if (viewed) {
        // Stored back so that the next message patches on top of this one.
        m_activeView->viewed = *viewed;
        next.brokerages =
            brokerage_stream::rebuildBrokerages(m_activeView->exchangeId, m_activeView->searchQuery, *viewed);
        if (const BrokerageSettingsExchange* exchange = findBrokerageExchangeById(*viewed, m_activeView->exchangeId)) {
            // A flag the exchange does not carry keeps the value already shown.
            next.brokerageAmtEnabled = exchange->amountEnabled.value_or(next.brokerageAmtEnabled);
            next.brokeragePctEnabled = exchange->percentageEnabled.value_or(next.brokeragePctEnabled);
        }
    }
    emit(next);
}

} // namespace brakenvale::settings_views
