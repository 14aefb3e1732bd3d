#include "features/operations/presentation/rules_bloc.h"

namespace brakenvale::operations {

const QList<RuleEntity>* rulesOf(const RulesState& state) {
    return std::visit(
        [](const auto& s) -> const QList<RuleEntity>* {
            if constexpr (requires { s.rules; })
                return &s.rules;
            else
                return nullptr;
        },
        state);
}

RulesBloc::RulesBloc(std::shared_ptr<RulesRemoteDataSource> source, QObject* parent)
    : Bloc(RulesLoading{}, parent), m_source(std::move(source)) {
    on<LoadRules>(
        [this](LoadRules event, Emitter<RulesState> emit) -> QCoro::Task<> {
            emit(RulesLoading{});
            auto source = m_source;
            auto reading = source->getRules(event.language);
            const Result<QList<RuleEntity>> read = co_await reading;
            if (!emit.isActive())
                co_return;
            if (read.isFailure())
                emit(RulesError{read.failure().message()});
            else
                emit(RulesLoaded{read.value()});
        },
        EventRule::restartable);
    on<CreateRule>([this](CreateRule event, Emitter<RulesState> emit) -> QCoro::Task<> {
        auto source = m_source;
        Write write = [source, event] {
            return source->createRule(event.content, event.language, event.sequence, event.title);
        };
        auto running = runWrite(event.language, std::move(write), emit);
        co_await running;
    });
    on<UpdateRule>([this](UpdateRule event, Emitter<RulesState> emit) -> QCoro::Task<> {
        auto source = m_source;
        Write write = [source, event] {
            return source->updateRule(event.content, event.id, event.language, event.sequence, event.title);
        };
        auto running = runWrite(event.language, std::move(write), emit);
        co_await running;
    });
    on<DeactivateRule>([this](DeactivateRule event, Emitter<RulesState> emit) -> QCoro::Task<> {
        auto source = m_source;
        Write write = [source, event] { return source->deactivateRule(event.id); };
        auto running = runWrite(event.language, std::move(write), emit);
        co_await running;
    });
}

QCoro::Task<> RulesBloc::runWrite(QString language, Write write, Emitter<RulesState> emit) {
    if (m_writing)
        co_return;
    m_writing = true;
    const QList<RuleEntity>* current = rulesOf(state());
    const QList<RuleEntity> before = current ? *current : QList<RuleEntity>();
    emit(RulesSaving{before});
    auto writing = write();
    const Result<QString> written = co_await writing;
    if (!emit.isActive())
        co_return;
    if (written.isFailure()) {
        m_writing = false;
        emit(RulesSaveFailure{written.failure().message(), before});
        emit(RulesLoaded{before});
        co_return;
    }
    auto source = m_source;
    auto reading = source->getRules(language);
    const Result<QList<RuleEntity>> read = co_await reading;
    if (!emit.isActive())
        co_return;
    m_writing = false;
    const QList<RuleEntity> after = read.isOk() ? read.value() : before;
    emit(RulesSaveSuccess{written.value(), after});
    emit(RulesLoaded{after});
}

} // namespace brakenvale::operations
