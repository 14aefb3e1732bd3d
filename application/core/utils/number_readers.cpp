#include "core/utils/number_readers.h"

#include <QJsonValue>
#include <QString>

#include <cmath>

namespace brakenvale {
namespace {

// The text a figure is read from: trimmed, without grouping commas when the form has them; an
// empty text for a lone "-".
QString figureText(QStringView text, NumberText form) {
    QString cleaned = text.toString();
    if (form == NumberText::grouped)
        cleaned.remove(u','); // before trimming: ", 5" is the 5 a grouped text cut short
    cleaned = cleaned.trimmed();
    if (cleaned == u"-")
        return QString();
    return cleaned;
}

} // namespace

std::optional<double> realFromText(QStringView text, NumberText form) {
    const QString cleaned = figureText(text, form);
    if (cleaned.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double read = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(read))
        return std::nullopt;
    return read;
}

std::optional<double> realFromJson(const QJsonValue& value, NumberText form) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.isString())
        return realFromText(value.toString(), form);
    return std::nullopt;
}

std::optional<DecimalAmount> amountFromText(QStringView text, NumberText form) {
    const QString cleaned = figureText(text, form);
    if (cleaned.isEmpty())
        return std::nullopt;
    return DecimalAmount::fromText(cleaned);
}

std::optional<DecimalAmount> amountFromJson(const QJsonValue& value, NumberText form) {
    if (value.isString())
        return amountFromText(value.toString(), form);
    return DecimalAmount::fromJson(value);
}

} // namespace brakenvale
