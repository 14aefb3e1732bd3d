/*
 * Turns a loosely shaped broker-fee reply into a ClientBreakdown. readClientBreakdownReply first
 * settles whether the reply is a refusal, then walks data, client_detail and sections; cbSections
 * builds each section and hands its entries to cbRows and cbRow. Fields are looked up under
 * several spellings, the first one holding a value being taken, so a missing or null field falls
 * back to a default and does not fail the read. Fee totals are not read from the reply but summed
 * from the rows when asked for.
 */
#include "features/settings_views/domain/client_breakdown.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <initializer_list>

namespace brakenvale::settings_views {

namespace {

// A key holding null counts as absent, so a null under a preferred spelling lets the next spelling
// be tried.
bool cbPresent(const QJsonObject& map, const char* key) {
    const QJsonValue value = map.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

// The first key present and not null.
std::optional<QJsonValue> cbFirst(const QJsonObject& map, std::initializer_list<const char*> keys) {
    // The order of the keys is their priority: the search stops at the first that holds a value,
    // even an empty text or an empty array.
    for (const char* key : keys)
        if (cbPresent(map, key))
            return map.value(QLatin1String(key));
    return std::nullopt;
}

QString cbText(const std::optional<QJsonValue>& value) {
    return value ? jsonScalarText(*value).trimmed() : QString();
}

// A fee that is missing or cannot be read as a number counts as 0, so one bad row does not spoil
// the totals.
double cbFee(const std::optional<QJsonValue>& value) {
    if (!value)
        return 0;
    return realFromJson(*value, NumberText::grouped).value_or(0);
}

// Only a JSON true counts; the text "true" or the number 1 reads as false.
bool cbTrue(const QJsonObject& map, const char* key) {
    const QJsonValue value = map.value(QLatin1String(key));
    return value.isBool() && value.toBool();
}

// One object with a symbol or label is enough; rows that name only an exchange do not make a
// section symbol based.
bool cbHasSymbolRow(const QJsonValue& list) {
    if (!list.isArray())
        return false;
    for (const QJsonValue& item : list.toArray())
        if (item.isObject() && (cbPresent(item.toObject(), "symbol") || cbPresent(item.toObject(), "label")))
            return true;
    return false;
}

ClientBreakdownRow cbRow(const QJsonObject& map, const QString& fallbackLabel) {
    ClientBreakdownRow row;
    row.label = cbText(cbFirst(map, {"symbol", "label", "exchange", "name"}));
    if (row.label.isEmpty())
        row.label = fallbackLabel;
    row.turnover = cbText(cbFirst(map, {"turnover", "volume", "qty"}));
    row.fee = cbFee(cbFirst(map, {"introducer_fee", "introducer_fees", "brokerage", "brokrage"}));
    row.brokerRate = cbText(cbFirst(map, {"introducer_fee_rate", "broker_rate"}));
    row.brokerageType = formatBrokerageType(cbText(cbFirst(map, {"brokerage_type", "brokerageType"})));
    return row;
}

QList<ClientBreakdownRow> cbRows(const std::optional<QJsonValue>& raw, const QString& title) {
    QList<ClientBreakdownRow> rows;
    if (!raw)
        return rows;
    for (const QJsonObject& map : jsonObjectsOf(*raw)) {
        QString label = cbText(cbFirst(map, {"symbol", "label", "exchange", "name"}));
        // An entry without a name of its own takes the section's title as its label.
        if (label.isEmpty())
            label = title;
        if (label.isEmpty())
            continue;
        rows.append(cbRow(map, label));
    }
    return rows;
}

QList<ClientBreakdownSection> cbSections(const QJsonValue& value) {
    QList<ClientBreakdownSection> sections;
    for (const QJsonObject& map : jsonObjectsOf(value)) {
        ClientBreakdownSection section;
        section.title = cbText(cbFirst(map, {"title", "exchange", "exchange_name", "name", "section"}));
        // A section without a title is dropped together with its rows, so their fees are not in
        // the total either.
        if (section.title.isEmpty())
            continue;
        const std::optional<QJsonValue> raw = cbFirst(map, {"rows", "symbols", "items", "records"});
        section.rows = cbRows(raw, section.title);
        // A section that lists no rows becomes one row read from the section's own fields, which
        // keeps a fee given at section level in the total. From here on the section has at least
        // one row.
        if (section.rows.isEmpty())
            section.rows.append(cbRow(map, section.title));
        const QJsonValue header = cbPresent(map, "column_header") ? map.value(QLatin1String("column_header"))
                                                                  : map.value(QLatin1String("columnHeader"));
        // Any one sign is enough: a flag, a column header reading "symbol" in any case, a list
        // with symbol rows, or an array under "symbols", even an empty one.
        section.symbolBased = cbTrue(map, "is_symbol_based") || cbTrue(map, "symbol_based") ||
                              jsonScalarText(header).trimmed().toLower() == u"symbol" ||
                              cbHasSymbolRow(map.value(QLatin1String("rows"))) ||
                              map.value(QLatin1String("symbols")).isArray() || (raw && cbHasSymbolRow(*raw));
        // Without the explicit flag, a footer needs a symbol based section of two or more rows;
        // with a single row the total would only repeat it.
        section.hasFooter = cbTrue(map, "has_footer") || (section.symbolBased && section.rows.size() > 1);
        sections.append(std::move(section));
    }
    return sections;
}

} // namespace

double ClientBreakdownSection::feeTotal() const {
    double total = 0;
    for (const ClientBreakdownRow& row : rows)
        total += row.fee;
    return total;
}

double ClientBreakdown::totalBrokerFees() const {
    double total = 0;
    for (const ClientBreakdownSection& section : sections)
        total += section.feeTotal();
    return total;
}

QString formatBrokerageType(const QString& type) {
    const QString trimmed = type.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Runs count as one separator and empty pieces are skipped, so "_lot__WISE" splits into "lot"
    // and "WISE" and gives "Lot Wise". The expression is static, so it is compiled once.
    static const QRegularExpression separators(QStringLiteral("[_\\s]+"));
    QStringList pieces;
    for (const QString& piece : trimmed.split(separators, Qt::SkipEmptyParts))
        pieces.append(piece.left(1).toUpper() + piece.mid(1).toLower());
    return pieces.join(u' ');
}

Result<ClientBreakdown> readClientBreakdownReply(std::optional<int> status, const QJsonValue& body, qint64 brokerId,
                                                 qint64 clientId) {
    const QJsonObject map = body.isObject() ? body.toObject() : QJsonObject();
    // A reply without a status goes on to the body checks; any status other than 200 is refused,
    // 201 included.
    if (status && *status != 200) {
        const QString message =
            cbPresent(map, "message") ? jsonScalarText(map.value(QLatin1String("message"))) : QString();
        return ServerFailure(QStringLiteral("Exception: ") +
                             (message.trimmed().isEmpty()
                                  ? QStringLiteral("Failed to fetch broker client detail (%1).").arg(*status)
                                  : message));
    }
    // Only an explicit false refuses; a missing or non-boolean "success" lets the reply through.
    const QJsonValue success = map.value(QLatin1String("success"));
    if (success.isBool() && !success.toBool())
        return ServerFailure(QStringLiteral("Exception: ") +
                             (map.contains(QLatin1String("message"))
                                  ? jsonScalarText(map.value(QLatin1String("message")))
                                  : QStringLiteral("Failed to fetch broker client detail.")));
    const QJsonValue dataValue = map.value(QLatin1String("data"));
    const QJsonObject data = dataValue.isObject() ? dataValue.toObject() : QJsonObject();
    const QJsonValue detailValue = data.value(QLatin1String("client_detail"));
    const QJsonObject detail = detailValue.isObject() ? detailValue.toObject() : QJsonObject();
    ClientBreakdown breakdown;
    // The requested broker id stands unless the reply names a usable one, as a whole number or as
    // text: " 0042" becomes "42", while "abc" leaves the requested id.
    breakdown.brokerId = QString::number(brokerId);
    const QJsonValue broker = detail.value(QLatin1String("broker_profile_id"));
    if (const std::optional<qint64> whole =
            broker.isDouble() ? checkedExactWholeNumber(broker.toDouble()) : std::nullopt)
        breakdown.brokerId = QString::number(*whole);
    else if (bool ok = false; broker.isString()) {
        const qint64 parsed = broker.toString().trimmed().toLongLong(&ok);
        if (ok)
            breakdown.brokerId = QString::number(parsed);
    }
    breakdown.clientName = cbPresent(detail, "client_name")
                               ? jsonScalarText(detail.value(QLatin1String("client_name"))).trimmed()
                               : QString();
    if (breakdown.clientName.isEmpty())
        breakdown.clientName = QStringLiteral("Client #") + QString::number(clientId);
    breakdown.sections = cbSections(detail.value(QLatin1String("sections")));
    return breakdown;
}

} // namespace brakenvale::settings_views
