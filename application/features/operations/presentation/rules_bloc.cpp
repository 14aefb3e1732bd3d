/*
 * Loads the rules of a language and runs the three kinds of write through one shared path,
 * runWrite. A write shows the held list as saving, sends its request, reads the rules again and
 * then emits its outcome followed by a plain loaded state. One flag covers creating, updating and
 * deactivating, so these exclude each other.
 */
#include "features/operations/presentation/rules_bloc.h"

#include "core/network/acting_form.h"

namespace brakenvale::operations {

RulesBloc::RulesBloc(std::shared_ptr<RulesRemoteDataSource> source, QObject* parent)
    : Bloc(RulesState{.status = LoadStatus::loading}, parent), m_source(std::move(source)) {
    on<LoadRules>(
        [this](LoadRules event, Emitter<RulesState> emit) -> QCoro::Task<> {
            // A load starts from a fresh state, so the rules listed before disappear while it runs
            // and stay gone if it fails.
            emit(RulesState{.status = LoadStatus::loading});
            auto source = m_source;
            auto reading = source->getRules(event.language);
            const Result<QList<RuleEntity>> read = co_await reading;
            if (!emit.isActive())
                co_return;
            if (read.isFailure())
                emit(RulesState{.status = LoadStatus::failure, .errorMessage = read.failure().message()});
            else
                emit(RulesState{.status = LoadStatus::loaded, .rules = read.value()});
        },
        EventRule::restartable);
    on<CreateRule>([this](CreateRule event, Emitter<RulesState> emit) -> QCoro::Task<> {
        auto source = m_source;
        // The request is wrapped, not started, so a write that runWrite refuses never reaches the
        // data source. The event and source are captured by value for the call made later.
        Write write = [source, event] {
            return source->createRule(event.content, event.language, event.sequence, event.title);
        };
        auto running = runWrite(event.language, QStringLiteral("created this rule"), std::move(write), emit);
        co_await running;
    });
    on<UpdateRule>([this](UpdateRule event, Emitter<RulesState> emit) -> QCoro::Task<> {
        auto source = m_source;
        Write write = [source, event] {
            // Content comes first and title last, with the id between content and language.
            // Several of these are strings, so a swapped pair would still compile.
            return source->updateRule(event.content, event.id, event.language, event.sequence, event.title);
        };
        auto running = runWrite(event.language, QStringLiteral("updated this rule"), std::move(write), emit);
        co_await running;
    });
    on<DeactivateRule>([this](DeactivateRule event, Emitter<RulesState> emit) -> QCoro::Task<> {
        auto source = m_source;
        // The event's language is not part of this request; it only tells runWrite which rules to
        // read again.
        Write write = [source, event] { return source->deactivateRule(event.id); };
        auto running = runWrite(event.language, QStringLiteral("removed this rule"), std::move(write), emit);
        co_await running;
    });
}

QCoro::Task<> RulesBloc::runWrite(QString language, QString earlierDeed, Write write, Emitter<RulesState> emit) {
    if (m_writing)
        co_return;
    // The flag stays up through the read that follows a successful write, so another write is
    // accepted only when the fresh list is in.
    m_writing = true;
    const QList<RuleEntity> before = state().rules;
    emit(RulesState{.status = LoadStatus::loaded, .rules = before, .saving = true});
    auto writing = write();
    const Result<QString> written = co_await writing;
    if (!emit.isActive())
        co_return;
    if (written.isFailure()) {
        m_writing = false;
        emit(RulesState{
            .status = LoadStatus::loaded, .rules = before, .saveFailureMessage = written.failure().message()});
        // The message is in one state only. This second emit clears it, so later states built on
        // the plain one do not repeat it.
        emit(RulesState{.status = LoadStatus::loaded, .rules = before});
        co_return;
    }
    // Saved again after an outcome not known, the answer is the earlier press's.
    const bool earlier = ActingForm::answeredEarlierPress(emit.form());
    auto source = m_source;
    auto reading = source->getRules(language);
    const Result<QList<RuleEntity>> read = co_await reading;
    if (!emit.isActive())
        co_return;
    m_writing = false;
    // The write has already succeeded here, so a failed read does not turn it into a failure; the
    // earlier list stays with the saved message.
    const QList<RuleEntity> after = read.isOk() ? read.value() : before;
    emit(RulesState{.status = LoadStatus::loaded,
                    .rules = after,
                    .savedMessage = ActingForm::toldOfAnswer(earlier, written.value(), earlierDeed),
                    .savedByEarlierPress = earlier});
    emit(RulesState{.status = LoadStatus::loaded, .rules = after});
}

} // namespace brakenvale::operations
