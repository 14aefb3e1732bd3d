// The readers of the deals client's replies, apart from its requests: they need no request layer,
// so they build alone (the fuzz targets link them without it).
#include "features/deals/data/deals_replies.h"

#include "core/utils/api_json_helpers.h"

#include <optional>

namespace brakenvale {
namespace {

QString dealsJsonTypeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Array:
        return QStringLiteral("List");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Double:
        return QStringLiteral("double");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    default:
        return QStringLiteral("Null");
    }
}

// The cause of a refused reply, worded as the error it stands for: a reply that is not an
// object, one whose "success" is not true (its message, else `fallback`).
std::optional<QString> dealsRefusal(const QJsonValue& body, const QString& fallback) {
    if (!body.isObject())
        return QStringLiteral("FormatException: API must return a JSON object (got %1).").arg(dealsJsonTypeName(body));
    if (ApiJsonHelpers::succeeded(body))
        return std::nullopt;
    return QStringLiteral("Exception: ") + ApiJsonHelpers::messageOr(body, fallback);
}

Failure dealsFailure(const QString& operation, const QString& cause) {
    return ServerFailure(QStringLiteral("Exception: ") + operation + cause);
}

} // namespace

Result<DealsPage> dealsPageFromReply(const QJsonValue& body, const QDateTime& now) {
    const QString operation = QStringLiteral("Failed to fetch deals: ");
    if (const std::optional<QString> refusal = dealsRefusal(body, QStringLiteral("Failed to fetch deals.")))
        return dealsFailure(operation, *refusal);
    Result<DealsPage> page = DealsPageReader::fromApiRoot(body.toObject(), now);
    if (page.isFailure())
        return dealsFailure(operation, page.failure().message());
    return page;
}

Result<DealDetail> dealDetailFromReply(const QJsonValue& body, const QDateTime& now) {
    const QString operation = QStringLiteral("Failed to fetch deal details: ");
    if (const std::optional<QString> refusal = dealsRefusal(body, QStringLiteral("Failed to fetch deal details.")))
        return dealsFailure(operation, *refusal);
    Result<DealDetail> detail = DealDetailReader::fromApiRoot(body.toObject(), now);
    if (detail.isFailure())
        return dealsFailure(operation, detail.failure().message());
    return detail;
}

} // namespace brakenvale
