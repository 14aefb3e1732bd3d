#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace brakenvale::operations {

// One rule or regulation: numbered by its sequence within its language.
struct RuleEntity {
    QString id{};
    QString title{};
    QString content{};
    // "ENGLISH", "HINDI", "GUJARATI" (normalised), or another code upper-cased.
    QString language{};
    qint64 sequence = 1;

    // The content, or the title when the content is blank.
    QString rule() const { return content.trimmed().isEmpty() ? title : content; }
    bool operator==(const RuleEntity&) const = default;
};

// "EN"/"ENGLISH", "HI"/"HINDI", "GU"/"GUJARATI" (any case, trimmed) to the full name.
QString normalizeRuleLanguage(const QString& language);
RuleEntity ruleFromJson(const QJsonObject& json);
QJsonObject ruleToJson(const RuleEntity& rule);

// The rules on the REST server. Failures carry the server's message or a fixed text.
class RulesRemoteDataSource {
public:
    virtual ~RulesRemoteDataSource() = default;
    // Every active rule of the language over all pages, lowest number first.
    virtual QCoro::Task<Result<QList<RuleEntity>>> getRules(QString language) = 0;
    virtual QCoro::Task<Result<QString>> createRule(QString content, QString language, qint64 sequence,
                                                    QString title) = 0;
    virtual QCoro::Task<Result<QString>> updateRule(QString content, QString id, QString language, qint64 sequence,
                                                    QString title) = 0;
    // Rules are never deleted: a removed rule is inactive.
    virtual QCoro::Task<Result<QString>> deactivateRule(QString id) = 0;
};

} // namespace brakenvale::operations
