#include "features/operations/presentation/admin_messages_bloc.h"

namespace brakenvale::operations {

const AdminMessagesLoaded* adminMessagesLoadedPart(const AdminMessagesState& state) {
    return std::visit(
        [](const auto& s) -> const AdminMessagesLoaded* {
            if constexpr (std::is_base_of_v<AdminMessagesLoaded, std::decay_t<decltype(s)>>)
                return &s;
            else
                return nullptr;
        },
        state);
}

QString AdminMessagesBloc::strippedErrorText(const QString& display) {
    QString text = display;
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

AdminMessagesBloc::AdminMessagesBloc(std::shared_ptr<MessageSettingsListRemoteDataSource> list,
                                     std::shared_ptr<MessageSettingsRemoteDataSource> writes, QObject* parent)
    : Bloc(AdminMessagesLoading{}, parent), m_list(std::move(list)), m_writes(std::move(writes)) {
    on<LoadAdminMessages>(
        [this](LoadAdminMessages event, Emitter<AdminMessagesState> emit) -> QCoro::Task<> {
            emit(AdminMessagesLoading{});
            auto reading = readAll();
            const Result<QList<MessageSettingRecordModel>> read = co_await reading;
            if (!emit.isActive())
                co_return;
            if (read.isFailure())
                emit(AdminMessagesError{strippedErrorText(read.failure().message()), event.languageCode});
            else
                emit(AdminMessagesLoaded{read.value(), event.languageCode});
        },
        EventRule::restartable);
    on<CreateAdminMessage>([this](CreateAdminMessage event, Emitter<AdminMessagesState> emit) -> QCoro::Task<> {
        auto writes = m_writes;
        Write write = [writes, event]() {
            return writes->createMessageSetting(event.content, event.languageCode, QStringLiteral("message"),
                                                event.sequence, event.title);
        };
        auto running = runWrite(event.languageCode, std::move(write), emit);
        co_await running;
    });
    on<UpdateAdminMessage>([this](UpdateAdminMessage event, Emitter<AdminMessagesState> emit) -> QCoro::Task<> {
        auto writes = m_writes;
        Write write = [writes, event]() {
            return writes->updateMessageSetting(event.content, event.id, event.languageCode, QStringLiteral("message"),
                                                event.sequence, event.title);
        };
        auto running = runWrite(event.languageCode, std::move(write), emit);
        co_await running;
    });
    on<DeactivateAdminMessage>([this](DeactivateAdminMessage event, Emitter<AdminMessagesState> emit) -> QCoro::Task<> {
        auto writes = m_writes;
        Write write = [writes, event]() { return writes->deleteMessageSetting(event.id); };
        auto running = runWrite(event.languageCode, std::move(write), emit);
        co_await running;
    });
}

QCoro::Task<Result<QList<MessageSettingRecordModel>>> AdminMessagesBloc::readAll() {
    auto list = m_list;
    auto reading = list->getMessageSettings(QStringLiteral("message"), QString(), true);
    Result<QList<MessageSettingRecordModel>> read = co_await reading;
    if (read.isOk()) {
        QList<MessageSettingRecordModel> sorted = read.value();
        sortMessageSettingsBySequence(sorted);
        co_return sorted;
    }
    co_return read;
}

QCoro::Task<> AdminMessagesBloc::runWrite(QString languageCode, Write write, Emitter<AdminMessagesState> emit) {
    if (m_writing)
        co_return;
    m_writing = true;
    const AdminMessagesLoaded* current = adminMessagesLoadedPart(state());
    const QList<MessageSettingRecordModel> before = current ? current->items : QList<MessageSettingRecordModel>();
    emit(AdminMessagesSaving{{before, languageCode}});
    auto writing = write();
    const Result<QString> written = co_await writing;
    if (!emit.isActive())
        co_return;
    if (written.isFailure()) {
        m_writing = false;
        emit(AdminMessagesSaveFailure{{before, languageCode}, strippedErrorText(written.failure().message())});
        co_return;
    }
    auto reading = readAll();
    const Result<QList<MessageSettingRecordModel>> read = co_await reading;
    if (!emit.isActive())
        co_return;
    m_writing = false;
    if (read.isFailure())
        emit(AdminMessagesSaveFailure{{before, languageCode}, strippedErrorText(read.failure().message())});
    else
        emit(AdminMessagesSaveSuccess{{read.value(), languageCode}, written.value()});
}

} // namespace brakenvale::operations
