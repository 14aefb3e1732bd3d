/*
 * Holds the event handlers behind the shortcut card and the total volume tool. The shortcuts are
 * read synchronously and published as whole new states, while the volume handlers await a
 * repository and change only their part of the state. A successful exchange read adds the event
 * that reads the total of all exchanges, so one opening event is enough to fill both. Separate
 * ticket counters let a new choice of exchange void the older total without touching the list
 * read.
 */
#include "features/tools/presentation/tools_blocs.h"

namespace brakenvale::tools {

ShortcutsBloc::ShortcutsBloc(Source source, QObject* parent)
    : Bloc(ShortcutsState{}, parent), m_source(std::move(source)) {
    on<GetShortcutsEvent>([this](GetShortcutsEvent, Emitter<ShortcutsState> emit) {
        // Each emit replaces the whole state, so loading and failure carry no shortcuts from an
        // earlier read.
        emit(ShortcutsState{.status = LoadStatus::loading});
        const Result<QList<ShortcutEntity>> read =
            m_source ? m_source() : Result<QList<ShortcutEntity>>(fixedShortcuts());
        if (read.isFailure())
            emit(ShortcutsState{.status = LoadStatus::failure,
                                .errorMessage = QStringLiteral("Failed to load shortcuts")});
        else
            emit(ShortcutsState{.status = LoadStatus::loaded, .shortcuts = read.value()});
    });
}

TotalVolumeBloc::TotalVolumeBloc(std::shared_ptr<TotalVolumeRepository> repository, QObject* parent)
    : Bloc(TotalVolumeState{}, parent), m_repository(std::move(repository)) {
    on<GetTotalVolumeExchangesEvent>([this](GetTotalVolumeExchangesEvent, Emitter<TotalVolumeState>) -> QCoro::Task<> {
        const RequestTicket ticket = m_exchangeRequests.begin();
        updateState([](TotalVolumeState s) {
            s.exchangeStatus = LoadStatus::loading;
            return s;
        });
        std::shared_ptr<TotalVolumeRepository> repository = m_repository;
        auto reading = repository->getExchanges();
        const Result<QStringList> read = co_await reading;
        // An outdated reply stops here, before it can change the list or start another volume
        // read.
        if (!ticket.isCurrent())
            co_return;
        if (read.isFailure()) {
            // Both handlers write the one errorMessage; exchangeStatus and status tell which of
            // the reads failed.
            updateState([&read](TotalVolumeState s) {
                s.exchangeStatus = LoadStatus::failure;
                s.errorMessage = messageOr(read.failure(), "Failed to load exchanges");
                return s;
            });
            co_return;
        }
        const QStringList exchanges = TotalVolumeConstants::withAllOption(read.value());
        updateState([&exchanges](TotalVolumeState s) {
            s.exchangeStatus = LoadStatus::loaded;
            s.exchanges = exchanges;
            return s;
        });
        // Added only after the list has landed, so a failed exchange read starts no volume read.
        add(GetTotalVolumeEvent{QString::fromLatin1(TotalVolumeConstants::kAll)});
    });
    on<GetTotalVolumeEvent>([this](GetTotalVolumeEvent event, Emitter<TotalVolumeState>) -> QCoro::Task<> {
        const RequestTicket ticket = m_volumeRequests.begin();
        // The old total is removed at once, so it is not shown under the newly chosen exchange
        // while that one loads.
        updateState([](TotalVolumeState s) {
            s.status = LoadStatus::loading;
            s.totalVolume.reset();
            return s;
        });
        std::shared_ptr<TotalVolumeRepository> repository = m_repository;
        auto reading = repository->getTotalVolume(event.exchange);
        const Result<TotalVolumeEntity> read = co_await reading;
        if (!ticket.isCurrent())
            co_return;
        if (read.isFailure()) {
            updateState([&read](TotalVolumeState s) {
                s.status = LoadStatus::failure;
                s.errorMessage = messageOr(read.failure(), "Failed to load total volume");
                return s;
            });
            co_return;
        }
        const TotalVolumeEntity volume = read.value();
        updateState([&volume](TotalVolumeState s) {
            s.status = LoadStatus::loaded;
            s.totalVolume = volume;
            return s;
        });
    });
}

} // namespace brakenvale::tools
