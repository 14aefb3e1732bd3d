/*
 * Loads the administrator messages and runs their writes one at a time. The three write handlers
 * only pack their call into a function and hand it to runWrite, which sends it and then reads the
 * list again through the same readAll the load uses. The m_writing flag is shared by the writes
 * and goes up before the first wait, so a second write finds it set. Each state sent is built
 * whole: a field it doesn't name falls back to its default, which is how old messages disappear.
 */
#include "features/operations/presentation/admin_messages_bloc.h"

#include "core/network/acting_form.h"

namespace brakenvale::operations {

QString AdminMessagesBloc::strippedErrorText(const QString& display) {
    QString text = display;
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    // indexOf gives -1 when the words are absent, and 11 is the length of "Exception: ". Text
    // before them stays: "Server Exception: busy" becomes "Server busy". A second "Exception: " is
    // kept.
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

AdminMessagesBloc::AdminMessagesBloc(std::shared_ptr<MessageSettingsListRemoteDataSource> list,
                                     std::shared_ptr<MessageSettingsRemoteDataSource> writes, QObject* parent)
    : Bloc(AdminMessagesState{.status = LoadStatus::loading}, parent), m_list(std::move(list)),
      m_writes(std::move(writes)) {
    on<LoadAdminMessages>(
        [this](LoadAdminMessages event, Emitter<AdminMessagesState> emit) -> QCoro::Task<> {
            // Names neither items nor language, so the list shown before is emptied while a load
            // runs.
            emit(AdminMessagesState{.status = LoadStatus::loading});
            auto reading = readAll();
            const Result<QList<MessageSettingRecordModel>> read = co_await reading;
            // Under the restartable rule a newer load takes over, and this older read then ends
            // without sending a state.
            if (!emit.isActive())
                co_return;
            if (read.isFailure())
                emit(AdminMessagesState{.status = LoadStatus::failure,
                                        .languageCode = event.languageCode,
                                        .errorMessage = strippedErrorText(read.failure().message())});
            else
                emit(AdminMessagesState{
                    .status = LoadStatus::loaded, .items = read.value(), .languageCode = event.languageCode});
        },
        EventRule::restartable);
    on<CreateAdminMessage>([this](CreateAdminMessage event, Emitter<AdminMessagesState> emit) -> QCoro::Task<> {
        // The function given to runWrite holds its own pointer to the source and its own copy of
        // the event, so it needs neither this handler's parameter nor the member when it is
        // called.
        auto writes = m_writes;
        Write write = [writes, event]() {
            return writes->createMessageSetting(event.content, event.languageCode, QStringLiteral("message"),
                                                event.sequence, event.title);
        };
        auto running = runWrite(event.languageCode, QStringLiteral("added this message"), std::move(write), emit);
        co_await running;
    });
    on<UpdateAdminMessage>([this](UpdateAdminMessage event, Emitter<AdminMessagesState> emit) -> QCoro::Task<> {
        auto writes = m_writes;
        Write write = [writes, event]() {
            // All the values but the sequence are strings, so the order of the arguments has to be
            // kept by hand. The id comes second here, and creating a message takes none.
            return writes->updateMessageSetting(event.content, event.id, event.languageCode, QStringLiteral("message"),
                                                event.sequence, event.title);
        };
        auto running = runWrite(event.languageCode, QStringLiteral("updated this message"), std::move(write), emit);
        co_await running;
    });
    on<DeactivateAdminMessage>([this](DeactivateAdminMessage event, Emitter<AdminMessagesState> emit) -> QCoro::Task<> {
        auto writes = m_writes;
        // Only the id is sent. The event's language code just labels the states sent around the
        // write.
        Write write = [writes, event]() { return writes->deleteMessageSetting(event.id); };
        auto running = runWrite(event.languageCode, QStringLiteral("deleted this message"), std::move(write), emit);
        co_await running;
    });
}

QCoro::Task<Result<QList<MessageSettingRecordModel>>> AdminMessagesBloc::readAll() {
    auto list = m_list;
    auto reading = list->getMessageSettings(QStringLiteral("message"), QString(), true);
    Result<QList<MessageSettingRecordModel>> read = co_await reading;
    // Sorting here gives a load and the read after a write the same order. A failed read is passed
    // on as it came.
    if (read.isOk()) {
        QList<MessageSettingRecordModel> sorted = read.value();
        sortMessageSettingsBySequence(sorted);
        co_return sorted;
    }
    co_return read;
}

QCoro::Task<> AdminMessagesBloc::runWrite(QString languageCode, QString earlierDeed, Write write,
                                          Emitter<AdminMessagesState> emit) {
    // A write dropped here sends no state at all, so its sender sees only the states of the write
    // already running.
    if (m_writing)
        co_return;
    m_writing = true;
    // Kept for the states that follow: both failure outcomes below put this list back on show.
    const QList<MessageSettingRecordModel> before = state().items;
    emit(AdminMessagesState{
        .status = LoadStatus::loaded, .items = before, .languageCode = languageCode, .saving = true});
    auto writing = write();
    const Result<QString> written = co_await writing;
    if (!emit.isActive())
        co_return;
    if (written.isFailure()) {
        // Lowered before the state goes out, so a write sent in answer to the failure isn't
        // dropped.
        m_writing = false;
        emit(AdminMessagesState{.status = LoadStatus::loaded,
                                .items = before,
                                .languageCode = languageCode,
                                .saveFailureMessage = strippedErrorText(written.failure().message())});
        co_return;
    }
    // Saved again after an outcome not known, the answer is the earlier press's.
    const bool earlier = ActingForm::answeredEarlierPress(emit.form());
    // The flag is still up during this read, so another write is ignored until the fresh list is
    // in.
    auto reading = readAll();
    const Result<QList<MessageSettingRecordModel>> read = co_await reading;
    if (!emit.isActive())
        co_return;
    m_writing = false;
    // The write itself went through here and only the list could not be read again. It is still
    // told as a save failure, beside the list from before the write.
    if (read.isFailure())
        emit(AdminMessagesState{.status = LoadStatus::loaded,
                                .items = before,
                                .languageCode = languageCode,
                                .saveFailureMessage = strippedErrorText(read.failure().message())});
    else
        emit(AdminMessagesState{.status = LoadStatus::loaded,
                                .items = read.value(),
                                .languageCode = languageCode,
                                .savedMessage = ActingForm::toldOfAnswer(earlier, written.value(), earlierDeed),
                                .savedByEarlierPress = earlier});
}

} // namespace brakenvale::operations
