#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/operations/domain/rule_record.h"

#include <memory>
#include <variant>

namespace brakenvale::operations {

struct LoadRules {
    QString language;
};
struct CreateRule {
    QString language;
    QString title;
    QString content;
    qint64 sequence = 1;
};
struct UpdateRule {
    QString id;
    QString language;
    QString title;
    QString content;
    qint64 sequence = 1;
};
struct DeactivateRule {
    QString id;
    QString language;
};

struct RulesLoaded;
using RulesLoading = StateLoading<RulesLoaded>;
struct RulesLoaded {
    QList<RuleEntity> rules;
    bool operator==(const RulesLoaded&) const = default;
};
struct RulesSaving {
    QList<RuleEntity> rules;
    bool operator==(const RulesSaving&) const = default;
};
struct RulesSaveSuccess {
    QString message;
    QList<RuleEntity> rules;
    bool operator==(const RulesSaveSuccess&) const = default;
};
struct RulesSaveFailure {
    QString message;
    QList<RuleEntity> rules;
    bool operator==(const RulesSaveFailure&) const = default;
};
using RulesError = StateError<RulesLoaded>;

using RulesState = std::variant<RulesLoading, RulesLoaded, RulesSaving, RulesSaveSuccess, RulesSaveFailure, RulesError>;

// The rules of a state that holds some (loaded, saving, success, failure), else none.
const QList<RuleEntity>* rulesOf(const RulesState& state);

// The rules of one language and their writes. Every save ends in `RulesLoaded` (after its
// success or failure state); a save that succeeded but whose re-read failed keeps the rules held
// before. Only the latest read lands; a write while one is saving is ignored.
class RulesBloc final : public Bloc<RulesState, LoadRules, CreateRule, UpdateRule, DeactivateRule> {
    Q_OBJECT
public:
    explicit RulesBloc(std::shared_ptr<RulesRemoteDataSource> source, QObject* parent = nullptr);

private:
    using Write = std::function<QCoro::Task<Result<QString>>()>;
    QCoro::Task<> runWrite(QString language, Write write, Emitter<RulesState> emit);

    std::shared_ptr<RulesRemoteDataSource> m_source;
    bool m_writing = false;
};

} // namespace brakenvale::operations
