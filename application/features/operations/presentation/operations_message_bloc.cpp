/*
 * Turns the Message page's tab, audience and posting events into states. The tab number picks the
 * section, which decides the message type, its sequence and whether an audience is sent. An update
 * goes through loading, then validation, then the request, and ends in loaded or failure. Each
 * step starts from the current state, so a tab or audience changed while a post is under way is
 * kept.
 */
#include "features/operations/presentation/operations_message_bloc.h"

#include "core/network/acting_form.h"
#include "features/operations/presentation/admin_messages_bloc.h"

namespace brakenvale::operations {

namespace {

// What a tab contributes to a post. When audienceFromRollType is false, the audience is sent as an
// empty string.
struct OperationsMessageSection {
    QString messageType;
    qint64 sequence = 1;
    bool audienceFromRollType = false;
};

std::optional<OperationsMessageSection> operationsMessageSection(int tab) {
    switch (tab) {
    case 0:
        return OperationsMessageSection{QStringLiteral("announcement"), 1, true};
    case 1:
        return OperationsMessageSection{QStringLiteral("rules_and_regulation"), 2, false};
    case 2:
        return OperationsMessageSection{QStringLiteral("message"), 3, false};
    default:
        // A tab outside 0 to 2 has no section, and the update handler turns that into a failure
        // before any request is made.
        return std::nullopt;
    }
}

} // namespace

// Case and outer blanks do not matter: " Master " gives "master", and a label not known here, an
// empty one included, gives "client".
QString OperationsMessageBloc::audienceTypeFromRollLabel(const QString& label) {
    const QString value = label.trimmed().toLower();
    if (value == u"all" || value == u"master")
        return value;
    return QStringLiteral("client");
}

OperationsMessageBloc::OperationsMessageBloc(std::shared_ptr<MessageSettingsRemoteDataSource> writes, QObject* parent)
    : Bloc(OperationsMessageState{}, parent), m_writes(std::move(writes)) {
    on<ChangeMessageTabEvent>([this](ChangeMessageTabEvent event, Emitter<OperationsMessageState> emit) {
        OperationsMessageState next = state();
        next.status = LoadStatus::initial;
        next.activeTab = event.tab;
        // The outcome of an earlier post is dropped, so it is not shown under the newly chosen
        // tab.
        next.message.reset();
        emit(next);
    });
    on<ChangeRollTypeEvent>([this](ChangeRollTypeEvent event, Emitter<OperationsMessageState> emit) {
        OperationsMessageState next = state();
        next.status = LoadStatus::initial;
        next.rollType = event.rollType;
        next.message.reset();
        emit(next);
    });
    on<UpdateMessageEvent>(
        [this](UpdateMessageEvent event, Emitter<OperationsMessageState> emit) -> QCoro::Task<> {
            // Builds on state() at the moment of each call rather than on a copy taken at the
            // start, which would undo tab or audience changes made during the wait.
            const auto publish = [&emit, this](LoadStatus status, std::optional<QString> message,
                                               bool earlier = false) {
                OperationsMessageState next = state();
                next.status = status;
                next.message = std::move(message);
                next.postedByEarlierPress = earlier;
                emit(next);
            };
            // Loading goes out before validation, so two refused presses in a row still have a
            // different state between their equal failures.
            publish(LoadStatus::loading, std::nullopt);
            const QString title = event.title.trimmed();
            const QString body = event.body.trimmed();
            // The trimmed texts are both checked and sent, so a title of blanks only is refused.
            if (title.isEmpty() || body.isEmpty()) {
                publish(LoadStatus::failure, QStringLiteral("Title and message body are required."));
                co_return;
            }
            const std::optional<OperationsMessageSection> section = operationsMessageSection(event.tab);
            if (!section) {
                publish(LoadStatus::failure, QStringLiteral("Unknown message section."));
                co_return;
            }
            const QString audience =
                section->audienceFromRollType ? audienceTypeFromRollLabel(event.rollType) : QString();
            // The local copy shares ownership of the data source, so it outlives the wait even if
            // the bloc does not.
            auto writes = m_writes;
            auto creating = writes->createMessageSetting(body, QStringLiteral("ENGLISH"), section->messageType,
                                                         section->sequence, title, audience);
            const Result<QString> created = co_await creating;
            // Past this point publish reads the bloc's state, so the emitter must still be active.
            if (!emit.isActive())
                co_return;
            if (created.isFailure())
                publish(LoadStatus::failure, AdminMessagesBloc::strippedErrorText(created.failure().message()));
            else if (ActingForm::answeredEarlierPress(emit.form()))
                // Posted again after an outcome not known, the answer is the earlier press's.
                publish(LoadStatus::loaded,
                        ActingForm::toldOfAnswer(true, created.value(), QStringLiteral("posted this message")), true);
            else
                publish(LoadStatus::loaded, created.value());
        },
        EventRule::droppable);
}

} // namespace brakenvale::operations
