#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/operations/domain/rule_record.h"

#include <memory>
#include <optional>

namespace brakenvale::operations {

struct LoadRules {
    QString language{};
};
struct CreateRule {
    QString language{};
    QString title{};
    QString content{};
    qint64 sequence = 1;
};
struct UpdateRule {
    QString id{};
    QString language{};
    QString title{};
    QString content{};
    qint64 sequence = 1;
};
struct DeactivateRule {
    QString id{};
    QString language{};
};

// The rules shown, and where their load and their latest write stand. A write keeps the rules
// it found listed while it saves (`saving`), then lists them with its outcome's message.
struct RulesState {
    LoadStatus status = LoadStatus::initial;
    QList<RuleEntity> rules{};
    bool saving = false;
    std::optional<QString> savedMessage{}; // the write just ended well, with the server's words
    // The write told was done by an earlier press of the form (the server gave its answer again):
    // `savedMessage` says so in place of the server's words.
    bool savedByEarlierPress = false;
    std::optional<QString> saveFailureMessage{}; // the write just failed, with its message
    std::optional<QString> errorMessage{};       // set only with LoadStatus::failure
    bool operator==(const RulesState&) const = default;
};

// The rules of one language and their writes. Every save ends in the plain loaded state (after
// its success or failure state); a save that succeeded but whose re-read failed keeps the rules
// held before. Only the latest read lands; a write while one is saving is ignored.
class RulesBloc final : public Bloc<RulesState, LoadRules, CreateRule, UpdateRule, DeactivateRule> {
    Q_OBJECT
public:
    explicit RulesBloc(std::shared_ptr<RulesRemoteDataSource> source, QObject* parent = nullptr);

private:
    using Write = std::function<QCoro::Task<Result<QString>>()>;
    // `earlierDeed` is what the write does, told when its answer was an earlier press's.
    QCoro::Task<> runWrite(QString language, QString earlierDeed, Write write, Emitter<RulesState> emit);

    std::shared_ptr<RulesRemoteDataSource> m_source;
    bool m_writing = false;
};

} // namespace brakenvale::operations
