/*
 * Turns the form for creating a user into a CBOR map and back, and wraps that map in an envelope
 * with version, times, title and owner. encode streams the fields in a fixed order and parses the
 * bytes once; toState looks each key up and puts a default where a value is missing or of the
 * wrong kind. The envelope is stricter: tryParse refuses a record that is outdated, expired,
 * finished or incomplete. So a stored draft passes tryParse first, and its form then goes to
 * toState.
 */
#include "features/user_wizard/data/create_user_draft_offline_codec.h"

#include "core/utils/checked_number.h"
#include "core/utils/number_readers.h"

#include <QCborArray>
#include <QCborStreamWriter>

#include <cmath>

namespace brakenvale {
namespace {

// ---- writing: one pass of the stream writer over the whole form ----
// (A QCborMap looks for each inserted key first, which makes a map of thousands of symbols
// quadratic; the stream writes each entry once and the map is parsed once at the end.)

void writeDraftValue(QCborStreamWriter& w, const QCborValue& value) {
    // Embeds a value that was built beforehand as the next item of the stream. It suits small maps
    // and arrays, where the cost of key lookup does not matter.
    value.toCbor(w);
}

// A named function, so that it can be handed to writeDraftMap as the writer of its values.
void writeDraftText(QCborStreamWriter& w, const QString& text) {
    w.append(text);
}

// An unset text is written as null and its key stays in the record. readDraftOptionalText treats
// null and a missing key alike.
void writeDraftOptionalText(QCborStreamWriter& w, const std::optional<QString>& text) {
    if (text)
        w.append(*text);
    else
        w.appendNull();
}

void writeDraftTextList(QCborStreamWriter& w, const QList<QString>& texts) {
    // The length is announced up front, so exactly that many items must follow before endArray.
    w.startArray(quint64(texts.size()));
    for (const QString& text : texts)
        w.append(text);
    w.endArray();
}

// A map of distinct text keys, each value written by `writeValue`.
template <class V, class WriteValue>
void writeDraftMap(QCborStreamWriter& w, const OrderedMap<QString, V>& map, WriteValue&& writeValue) {
    // The map states its size first, so each entry must add one key and `writeValue` exactly one
    // item. A writer that added none or two would shift all that follows in the stream.
    w.startMap(quint64(map.size()));
    map.forEach([&](const QString& key, const V& value) {
        w.append(key);
        writeValue(w, value);
    });
    w.endMap();
}

void writeDraftTextMap(QCborStreamWriter& w, const TextMap& map) {
    writeDraftMap(w, map, writeDraftText);
}

// The writers nest: the text map writer serves here as the value writer of the outer map, giving a
// map of maps in the same single pass.
void writeDraftTextMapMap(QCborStreamWriter& w, const TextMapMap& map) {
    writeDraftMap(w, map, writeDraftTextMap);
}

// CBOR has no plain set type, so a set is stored as an array in the order of values(). Reading
// inserts the elements into a set again.
void writeDraftTextSetMap(QCborStreamWriter& w, const TextSetMap& map) {
    writeDraftMap(w, map, [](QCborStreamWriter& out, const TextSet& set) { writeDraftTextList(out, set.values()); });
}

// The four keys are spelled again in readDraftFeeValues. A key changed on one side only would read
// back as an empty text.
QCborMap draftFeeValues(const ClientBrokerFeeValues& values) {
    return QCborMap{{QStringLiteral("masterBrokeragePct"), values.masterBrokeragePct},
                    {QStringLiteral("masterLotWise"), values.masterLotWise},
                    {QStringLiteral("brokeragePct"), values.brokeragePct},
                    {QStringLiteral("brokerLotWise"), values.brokerLotWise}};
}

// Arrays append without searching, so building this value first costs no more than streaming it.
// readDraftAllowItems reads the same keys and drops entries whose id is empty.
QCborArray draftAllowItems(const QList<ExchangeAllowItem>& items) {
    QCborArray out;
    for (const ExchangeAllowItem& item : items) {
        QCborArray groups;
        for (const ExchangeAllowGroupOption& group : item.groups)
            groups.append(QCborMap{{QStringLiteral("id"), group.id},
                                   {QStringLiteral("name"), group.name},
                                   {QStringLiteral("isDefault"), group.isDefault}});
        out.append(QCborMap{{QStringLiteral("exchangeId"), item.exchangeId},
                            {QStringLiteral("exchangeName"), item.exchangeName},
                            {QStringLiteral("groups"), groups}});
    }
    return out;
}

// readDraftTriggerDefinitions is the counterpart and must know the same keys. It needs a usable
// `id` and `key`; the other fields have defaults.
QCborArray draftTriggerDefinitions(const QList<TriggerSettingDefinition>& definitions) {
    QCborArray out;
    for (const TriggerSettingDefinition& d : definitions)
        out.append(QCborMap{{QStringLiteral("id"), d.id},
                            {QStringLiteral("key"), d.key},
                            {QStringLiteral("label"), d.label},
                            {QStringLiteral("description"), d.description},
                            {QStringLiteral("role"), d.role},
                            {QStringLiteral("sortOrder"), d.sortOrder},
                            {QStringLiteral("valueType"), d.valueType},
                            {QStringLiteral("defaultValue"), d.defaultValue},
                            {QStringLiteral("iconKey"), d.iconKey},
                            {QStringLiteral("parentCheckEnabled"), d.parentCheckEnabled}});
    return out;
}

// ---- reading: each rule falls back instead of failing ----

QString draftTextForm(const QCborValue& value) {
    // Scalars of the wrong kind still count as text: a stored integer 5 reads as "5" and true as
    // "true". Null, arrays, maps and missing values give an empty text, which most callers take as
    // no value.
    if (value.isString())
        return value.toString();
    if (value.isInteger())
        return QString::number(value.toInteger());
    // Seventeen significant digits are enough to restore any double exactly, at the price of forms
    // like "0.10000000000000001" for 0.1.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// QCborMap::value returns undefined for a key it does not have, so this covers a missing key as
// well as a stored null.
bool draftAbsent(const QCborValue& value) {
    return value.isUndefined() || value.isNull() || value.isInvalid();
}

// The fallback also replaces an empty text, not just a missing one. A field saved as "" with the
// fallback "0" therefore comes back as "0".
QString readDraftText(const QCborValue& value, const QString& fallback = {}) {
    if (draftAbsent(value))
        return fallback;
    const QString text = draftTextForm(value);
    return text.isEmpty() ? fallback : text;
}

std::optional<QString> readDraftOptionalText(const QCborValue& value) {
    if (draftAbsent(value))
        return std::nullopt;
    const QString text = draftTextForm(value);
    // The literal text "null" counts as unset too, so it cannot pass for a real id or choice.
    if (text.isEmpty() || text == QLatin1String("null"))
        return std::nullopt;
    return text;
}

// Accepts integers, doubles that checkedWholeNumber lets through, and text. " 12 " gives 12, while
// "12.5", an empty text, null or a missing value gives nothing, which callers can tell apart from
// a stored zero.
std::optional<qint64> readDraftInt(const QCborValue& value) {
    if (value.isInteger())
        return value.toInteger();
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble());
    bool ok = false;
    const qint64 parsed = draftTextForm(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

// Checks the range before narrowing: 3000000000 gives nothing instead of wrapping to a negative
// number.
std::optional<int> readDraftSmallInt(const QCborValue& value) {
    const std::optional<qint64> wide = readDraftInt(value);
    if (!wide || *wide < INT_MIN || *wide > INT_MAX)
        return std::nullopt;
    return int(*wide);
}

// Never fails and never returns a non-finite number from a stored double: infinity and NaN become
// 0, as does text that is not a number.
double readDraftNumber(const QCborValue& value) {
    if (value.isInteger())
        return double(value.toInteger());
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? value.toDouble() : 0;
    return realFromText(draftTextForm(value)).value_or(0);
}

// Strict on purpose of the type: only the CBOR value true counts. The integer 1 or the text "true"
// reads as false.
bool readDraftTrue(const QCborValue& value) {
    return value.isTrue();
}

// Empty and unreadable elements are dropped, so the result can be shorter than the stored array
// and positions may shift. Anything but an array gives an empty list.
QStringList readDraftTextList(const QCborValue& value) {
    QStringList out;
    if (!value.isArray())
        return out;
    for (const QCborValue& element : value.toArray()) {
        const QString text = draftTextForm(element);
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

// Goes through the list reader, so empty elements are dropped here as well.
TextSet readDraftTextSet(const QCborValue& value) {
    TextSet out;
    for (const QString& text : readDraftTextList(value))
        out.insert(text);
    return out;
}

// Visits the entries of a map value with their keys in text form; nothing for any other value.
template <class Visit>
void forDraftEntries(const QCborValue& value, Visit&& visit) {
    if (!value.isMap())
        return;
    // The local copy keeps the map alive while the iterators run over it. A key stored as the
    // integer 7 is passed on as "7".
    const QCborMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        visit(it.key().isString() ? it.key().toString() : draftTextForm(it.key()), it.value());
}

// Unlike in the lists, an entry with an empty or null value is kept, since its key alone may carry
// meaning. A nested array or map as value becomes an empty text.
TextMap readDraftTextMap(const QCborValue& value) {
    TextMap out;
    forDraftEntries(value, [&out](const QString& key, const QCborValue& v) {
        out.insert(key, v.isNull() ? QString() : draftTextForm(v));
    });
    return out;
}

// An entry whose value is not a map still keeps its key, with an empty inner map.
TextMapMap readDraftTextMapMap(const QCborValue& value) {
    TextMapMap out;
    forDraftEntries(value, [&out](const QString& key, const QCborValue& v) { out.insert(key, readDraftTextMap(v)); });
    return out;
}

TextSetMap readDraftTextSetMap(const QCborValue& value) {
    TextSetMap out;
    forDraftEntries(value, [&out](const QString& key, const QCborValue& v) { out.insert(key, readDraftTextSet(v)); });
    return out;
}

ClientBrokerFeeValues readDraftFeeValues(const QCborMap& map) {
    return {readDraftText(map.value(QStringLiteral("masterBrokeragePct"))),
            readDraftText(map.value(QStringLiteral("masterLotWise"))),
            readDraftText(map.value(QStringLiteral("brokeragePct"))),
            readDraftText(map.value(QStringLiteral("brokerLotWise")))};
}

// Entries that are not maps are skipped here, where the text map readers would have kept the key
// with an empty value.
OrderedMap<QString, ClientBrokerFeeValues> readDraftFeeMap(const QCborValue& value) {
    OrderedMap<QString, ClientBrokerFeeValues> out;
    forDraftEntries(value, [&out](const QString& key, const QCborValue& v) {
        if (v.isMap())
            out.insert(key, readDraftFeeValues(v.toMap()));
    });
    return out;
}

// Reads item by item, so one damaged entry costs only itself. An exchange without an id is
// dropped, a group without an id is dropped from its exchange, and an exchange left with no groups
// stays.
QList<ExchangeAllowItem> readDraftAllowItems(const QCborValue& value) {
    QList<ExchangeAllowItem> out;
    if (!value.isArray())
        return out;
    for (const QCborValue& element : value.toArray()) {
        if (!element.isMap())
            continue;
        const QCborMap map = element.toMap();
        ExchangeAllowItem item;
        item.exchangeId = readDraftText(map.value(QStringLiteral("exchangeId")));
        if (item.exchangeId.isEmpty())
            continue;
        item.exchangeName = readDraftText(map.value(QStringLiteral("exchangeName")));
        const QCborValue groups = map.value(QStringLiteral("groups"));
        if (groups.isArray()) {
            for (const QCborValue& g : groups.toArray()) {
                if (!g.isMap())
                    continue;
                const QCborMap gm = g.toMap();
                ExchangeAllowGroupOption group{readDraftText(gm.value(QStringLiteral("id"))),
                                               readDraftText(gm.value(QStringLiteral("name"))),
                                               readDraftTrue(gm.value(QStringLiteral("isDefault")))};
                if (!group.id.isEmpty())
                    item.groups.append(group);
            }
        }
        out.append(item);
    }
    return out;
}

QList<TriggerSettingDefinition> readDraftTriggerDefinitions(const QCborValue& value) {
    QList<TriggerSettingDefinition> out;
    if (!value.isArray())
        return out;
    for (const QCborValue& element : value.toArray()) {
        if (!element.isMap())
            continue;
        const QCborMap map = element.toMap();
        const std::optional<int> id = readDraftSmallInt(map.value(QStringLiteral("id")));
        const QString key = readDraftText(map.value(QStringLiteral("key")));
        // Without both an id and a key the definition could not be identified, so it is skipped.
        // An id beyond the range of int counts as missing.
        if (!id || key.isEmpty())
            continue;
        TriggerSettingDefinition d;
        d.id = *id;
        d.key = key;
        d.label = readDraftText(map.value(QStringLiteral("label")));
        d.description = readDraftText(map.value(QStringLiteral("description")));
        d.role = readDraftText(map.value(QStringLiteral("role")));
        d.sortOrder = readDraftSmallInt(map.value(QStringLiteral("sortOrder"))).value_or(0);
        d.valueType = readDraftText(map.value(QStringLiteral("valueType")));
        d.defaultValue = readDraftTrue(map.value(QStringLiteral("defaultValue")));
        d.iconKey = readDraftText(map.value(QStringLiteral("iconKey")));
        // The defaults of the two flags differ: this one is true unless false is stored, while
        // defaultValue above is false unless true is stored.
        d.parentCheckEnabled = !map.value(QStringLiteral("parentCheckEnabled")).isFalse();
        out.append(d);
    }
    return out;
}

// The form's plain fields, one table per kind: the writer and the reader walk the same tables,
// so a field's key is named once. The map keeps the order written here.
template <class T>
struct DraftField {
    // Points at a string literal, so a table row owns nothing and the tables can be constexpr.
    const char* key;
    // A pointer to member: `s.*member` reaches the field in any given form, which lets one loop
    // serve all rows of a type.
    T UserFormState::*member;
};

// A new row here is written and read with no further code. The keys are part of the stored format,
// so after a rename the values in older records are no longer found and the fields read as empty.
constexpr DraftField<QString> kDraftTexts[] = {
    {"name", &UserFormState::name},
    {"username", &UserFormState::username},
    {"mobile", &UserFormState::mobile},
    {"credit", &UserFormState::credit},
    {"creditLimit", &UserFormState::creditLimit},
    {"remark", &UserFormState::remark},
    {"allowedDevice", &UserFormState::allowedDevice},
    {"cutOff", &UserFormState::cutOff},
    {"plSharing", &UserFormState::plSharing},
    {"brokerageSharing", &UserFormState::brokerageSharing},
    {"squareOffTiming", &UserFormState::squareOffTiming},
    {"specificTime", &UserFormState::specificTime},
    {"exchangeWiseBrk", &UserFormState::exchangeWiseBrk},
    {"symbolWiseBrk", &UserFormState::symbolWiseBrk},
    {"brokerageInput", &UserFormState::brokerageInput},
    {"masterBrokeragePct", &UserFormState::masterBrokeragePct},
    {"masterLotWise", &UserFormState::masterLotWise},
    {"brokeragePct", &UserFormState::brokeragePct},
    {"brokerLotWise", &UserFormState::brokerLotWise},
};

// Read with a fallback where the record has none.
struct DraftFieldWithFallback {
    const char* key;
    QString UserFormState::*member;
    const char* fallback;
};
// The third column matters only for reading. The writer stores what the form holds, even an empty
// text, and it is the reader that turns that into the fallback.
constexpr DraftFieldWithFallback kDraftTextsWithFallback[] = {
    {"marketOpenTimeRestriction", &UserFormState::marketOpenTimeRestriction, "No Restriction"},
    {"brokerageViewMode", &UserFormState::brokerageViewMode, "Turnover Wise"},
    {"brokerUserId", &UserFormState::brokerUserId, "0"},
};

// For these fields unset differs from empty in memory, but not after a round trip: an empty text
// is written as such and comes back unset.
constexpr DraftField<std::optional<QString>> kDraftOptionalTexts[] = {
    {"leverage", &UserFormState::leverage},
    {"selectedExchangeSetting", &UserFormState::selectedExchangeSetting},
    {"selectedBrokerageExchange", &UserFormState::selectedBrokerageExchange},
    {"draftId", &UserFormState::draftId},
    {"rentalPendingProfileId", &UserFormState::rentalPendingProfileId},
    {"currentDraftStep", &UserFormState::currentDraftStep},
    {"parentUserId", &UserFormState::parentUserId},
    {"sessionActorProfileId", &UserFormState::sessionActorProfileId},
    {"parentRole", &UserFormState::parentRole},
    {"selectedServerId", &UserFormState::selectedServerId},
    {"sessionServerId", &UserFormState::sessionServerId},
    {"selectedMaster", &UserFormState::selectedMaster},
    {"selectedServer", &UserFormState::selectedServer},
    {"selectedBrokerFeeExchange", &UserFormState::selectedBrokerFeeExchange},
};

// Stored as arrays, one per field. A missing key gives an empty set.
constexpr DraftField<TextSet> kDraftTextSets[] = {
    {"selectedExchanges", &UserFormState::selectedExchanges},
    {"selectedTradeLimits", &UserFormState::selectedTradeLimits},
    {"selectedBrokerageExchanges", &UserFormState::selectedBrokerageExchanges},
    {"selectedExchangeSettingRows", &UserFormState::selectedExchangeSettingRows},
    {"selectedBrokerageSymbols", &UserFormState::selectedBrokerageSymbols},
    {"appliedBrokerageExchanges", &UserFormState::appliedBrokerageExchanges},
    {"importedSpreadExchanges", &UserFormState::importedSpreadExchanges},
    {"selectedBrokerFeeExchanges", &UserFormState::selectedBrokerFeeExchanges},
    {"selectedBrokerFeeSymbols", &UserFormState::selectedBrokerFeeSymbols},
    {"appliedBrokerFeeExchanges", &UserFormState::appliedBrokerFeeExchanges},
};

constexpr DraftField<QStringList> kDraftTextLists[] = {
    {"leverageOptions", &UserFormState::leverageOptions},
    {"masterOptions", &UserFormState::masterOptions},
    {"serverOptions", &UserFormState::serverOptions},
    {"brokerOptions", &UserFormState::brokerOptions},
};

constexpr DraftField<TextMap> kDraftTextMaps[] = {
    {"spreadSettingFiles", &UserFormState::spreadSettingFiles},
    {"serverIdByName", &UserFormState::serverIdByName},
    {"masterLabelsById", &UserFormState::masterLabelsById},
    {"brokerLabelsById", &UserFormState::brokerLabelsById},
    {"brokerFeeViewModeByExchange", &UserFormState::brokerFeeViewModeByExchange},
};

} // namespace

// Returns a copy without the parts that encode does not write, so the stored form is the same with
// or without this step. The caller's state is untouched. After reading back, those members are
// left as a fresh UserFormState has them.
UserFormState CreateUserDraftOfflineCodec::offlineInput(const UserFormState& state) {
    UserFormState input = state;
    input.userData.reset();
    input.draftPreview.reset();
    input.parentPersonalDetails.reset();
    input.parentTriggerSettingsByKey = {};
    input.parentExchangeSettingsByExchangeId = {};
    input.parentBrokerageSettingsByExchangeId = {};
    input.brokerageTradeSettings.clear();
    input.brokerageTradeSymbolSettings = {};
    return input;
}

QCborMap CreateUserDraftOfflineCodec::encode(const UserFormState& s) {
    QByteArray bytes;
    QCborStreamWriter w(&bytes);
    // Opened without a length, so the number of fields need not be kept in step with the code
    // below. In return the map must be closed with endMap before the bytes can be parsed.
    w.startMap();
    // Each call must be followed by exactly one value. A forgotten value would make the next key
    // be taken for it.
    auto key = [&w](const char* name) { w.append(QLatin1String(name)); };
    key("userType");
    w.append(s.userType);
    key("currentStep");
    w.append(qint64(s.currentStep));
    key("totalSteps");
    w.append(qint64(s.totalSteps));
    key("stepTitles");
    writeDraftTextList(w, s.stepTitles);
    for (const auto& [name, member] : kDraftTexts) {
        key(name);
        w.append(s.*member);
    }
    for (const auto& [name, member, fallback] : kDraftTextsWithFallback) {
        key(name);
        w.append(s.*member);
    }
    // Only the switch is stored, not the passwords it belongs to. After a round trip the switch
    // can be on while the password fields are empty.
    key("investorPasswordEnabled");
    w.append(s.investorPasswordEnabled);
    key("allowSquareOff");
    w.append(s.allowSquareOff);
    for (const auto& [name, member] : kDraftOptionalTexts) {
        key(name);
        writeDraftOptionalText(w, s.*member);
    }
    key("upperPlSharePct");
    w.append(s.upperPlSharePct);
    key("upperBrokerageSharePct");
    w.append(s.upperBrokerageSharePct);
    // Null stands for no limit set, so a stored 0 stays distinct from it.
    key("maxTradeSettingsLeverage");
    if (s.maxTradeSettingsLeverage)
        w.append(qint64(*s.maxTradeSettingsLeverage));
    else
        w.appendNull();
    for (const auto& [name, member] : kDraftTextSets) {
        key(name);
        writeDraftTextList(w, (s.*member).values());
    }
    for (const auto& [name, member] : kDraftTextLists) {
        key(name);
        writeDraftTextList(w, s.*member);
    }
    key("exchangeGroups");
    // The list writer takes the place of the value writer here, so each key maps to an array of
    // texts.
    writeDraftMap(w, s.exchangeGroups, writeDraftTextList);
    key("appliedBrokerageSymbols");
    writeDraftTextSetMap(w, s.appliedBrokerageSymbols);
    key("appliedBrokerageExchangesByViewMode");
    writeDraftTextSetMap(w, s.appliedBrokerageExchangesByViewMode);
    key("appliedBrokerFeeSymbols");
    writeDraftTextSetMap(w, s.appliedBrokerFeeSymbols);
    // Three levels deep: view mode, then a text key, then a set written as an array.
    key("appliedBrokerageSymbolsByViewMode");
    writeDraftMap(w, s.appliedBrokerageSymbolsByViewMode, writeDraftTextSetMap);
    key("triggerSettings");
    writeDraftMap(w, s.triggerSettings, [](QCborStreamWriter& out, bool value) { out.append(value); });
    key("exchangeSettingTableData");
    writeDraftTextMapMap(w, s.exchangeSettingTableData);
    key("symbolBrokerageData");
    writeDraftTextMapMap(w, s.symbolBrokerageData);
    key("symbolLotBrokerageData");
    writeDraftTextMapMap(w, s.symbolLotBrokerageData);
    for (const auto& [name, member] : kDraftTextMaps) {
        key(name);
        writeDraftTextMap(w, s.*member);
    }
    key("brokerageData");
    // Each row is a fixed map of four keys, so building it as a QCborMap stays cheap even when
    // there are many rows.
    writeDraftMap(w, s.brokerageData, [](QCborStreamWriter& out, const BrokerageData& row) {
        writeDraftValue(out, QCborMap{{QStringLiteral("exchange"), row.exchange},
                                      {QStringLiteral("brokerageType"), row.brokerageType},
                                      {QStringLiteral("turnoverWise"), row.turnoverWise},
                                      {QStringLiteral("symbolWiseBrk"), row.symbolWiseBrk}});
    });
    key("brokerageSymbolOptions");
    // Option lists can be long, so they go straight into the stream. The announced 2 must match
    // the two pairs written below.
    writeDraftMap(w, s.brokerageSymbolOptions, [](QCborStreamWriter& out, const QList<BrokerageSymbolOption>& options) {
        out.startArray(quint64(options.size()));
        for (const BrokerageSymbolOption& o : options) {
            out.startMap(2);
            out.append(QLatin1String("id"));
            out.append(o.id);
            out.append(QLatin1String("name"));
            out.append(o.name);
            out.endMap();
        }
        out.endArray();
    });
    // This array and the next are built in memory first and then embedded. Elements are only
    // appended, and each holds two or three keys, so no costly lookup arises.
    QCborArray settingOptions;
    for (const ExchangeSettingOption& o : s.exchangeSettingOptions)
        settingOptions.append(QCborMap{{QStringLiteral("id"), o.id}, {QStringLiteral("name"), o.name}});
    key("exchangeSettingOptions");
    writeDraftValue(w, settingOptions);
    QCborArray spreads;
    for (const SpreadSettingsSymbolPayload& p : s.spreadSettingSymbols)
        spreads.append(QCborMap{{QStringLiteral("exchangeId"), p.exchangeId},
                                {QStringLiteral("symbolId"), p.symbolId},
                                {QStringLiteral("spreadPct"), p.spreadPct}});
    key("spreadSettingSymbols");
    writeDraftValue(w, spreads);
    key("exchangeAllowItems");
    writeDraftValue(w, draftAllowItems(s.exchangeAllowItems));
    key("confirmedAllowedExchanges");
    writeDraftValue(w, draftAllowItems(s.confirmedAllowedExchanges));
    key("allAdminTriggerDefinitions");
    writeDraftValue(w, draftTriggerDefinitions(s.allAdminTriggerDefinitions));
    key("adminTriggerDefinitions");
    writeDraftValue(w, draftTriggerDefinitions(s.adminTriggerDefinitions));
    // Shared by both fee fields. The nested lambda below may hold it by reference, because
    // writeDraftMap calls it before returning and keeps no copy.
    auto writeFees = [](QCborStreamWriter& out, const ClientBrokerFeeValues& v) {
        writeDraftValue(out, draftFeeValues(v));
    };
    key("brokerFeeExchangeData");
    writeDraftMap(w, s.brokerFeeExchangeData, writeFees);
    key("brokerFeeSymbolData");
    writeDraftMap(w, s.brokerFeeSymbolData,
                  [&writeFees](QCborStreamWriter& out, const OrderedMap<QString, ClientBrokerFeeValues>& bySymbol) {
                      writeDraftMap(out, bySymbol, writeFees);
                  });
    // Closes the outer map opened at the top. Until then `bytes` is not a complete CBOR item and
    // the parse below could not succeed.
    w.endMap();
    return QCborValue::fromCbor(bytes).toMap();
}

// Builds on a fresh UserFormState, so fields without a stored value end up empty or at a default.
// The start has a fixed order: the user type decides the fallback titles, and the titles then
// bound the step counters.
UserFormState CreateUserDraftOfflineCodec::toState(const QCborMap& form) {
    auto at = [&form](const char* key) { return form.value(QLatin1String(key)); };
    UserFormState s;
    // A type of spaces only counts as missing and becomes "Master". Any other text is kept
    // untrimmed.
    s.userType =
        readDraftText(at("userType")).trimmed().isEmpty() ? QStringLiteral("Master") : readDraftText(at("userType"));
    s.stepTitles = readDraftTextList(at("stepTitles"));
    // Needs s.userType, so this cannot move above the line that sets it.
    if (s.stepTitles.isEmpty())
        s.stepTitles = UserFormState::getStepTitles(s.userType);
    const std::optional<qint64> total = readDraftInt(at("totalSteps"));
    // A missing total, one below 1 or one too large for int is replaced by the number of titles.
    s.totalSteps = !total || *total < 1 || *total > INT_MAX ? int(s.stepTitles.size()) : int(*total);
    // Brings the step into the range of the titles: with five titles a stored 9 becomes 4, and -2
    // becomes 0. The bound is the title list and not totalSteps, as the two may differ.
    qint64 step = std::max<qint64>(0, readDraftInt(at("currentStep")).value_or(0));
    if (!s.stepTitles.isEmpty() && step >= s.stepTitles.size())
        step = s.stepTitles.size() - 1;
    s.currentStep = int(step);

    for (const auto& [key, member] : kDraftTexts)
        s.*member = readDraftText(at(key));
    for (const auto& [key, member, fallback] : kDraftTextsWithFallback)
        s.*member = readDraftText(at(key), QLatin1String(fallback));
    // Never written, still read from a record that holds them.
    s.password = readDraftText(at("password"));
    s.confirmPassword = readDraftText(at("confirmPassword"));
    s.investorPasswordEnabled = readDraftTrue(at("investorPasswordEnabled"));
    s.allowSquareOff = readDraftTrue(at("allowSquareOff"));
    // Investor passwords are taken over only when their switch is on, so the switch has to be read
    // first. Otherwise both fields stay as constructed.
    if (s.investorPasswordEnabled) {
        s.investorPassword = readDraftText(at("investorPassword"));
        s.confirmInvestorPassword = readDraftText(at("confirmInvestorPassword"));
    }
    for (const auto& [key, member] : kDraftOptionalTexts)
        s.*member = readDraftOptionalText(at(key));
    s.upperPlSharePct = readDraftNumber(at("upperPlSharePct"));
    s.upperBrokerageSharePct = readDraftNumber(at("upperBrokerageSharePct"));
    // Null, a missing key and a number outside the range of int all mean no limit.
    s.maxTradeSettingsLeverage = readDraftSmallInt(at("maxTradeSettingsLeverage"));
    for (const auto& [key, member] : kDraftTextSets)
        s.*member = readDraftTextSet(at(key));
    for (const auto& [key, member] : kDraftTextLists)
        s.*member = readDraftTextList(at(key));
    // Cleared first, so that only stored groups remain and no entry of the fresh state mixes with
    // them.
    s.exchangeGroups = {};
    forDraftEntries(at("exchangeGroups"),
                    [&s](const QString& k, const QCborValue& v) { s.exchangeGroups.insert(k, readDraftTextList(v)); });
    s.appliedBrokerageSymbols = readDraftTextSetMap(at("appliedBrokerageSymbols"));
    s.appliedBrokerageExchangesByViewMode = readDraftTextSetMap(at("appliedBrokerageExchangesByViewMode"));
    s.appliedBrokerFeeSymbols = readDraftTextSetMap(at("appliedBrokerFeeSymbols"));
    forDraftEntries(at("appliedBrokerageSymbolsByViewMode"), [&s](const QString& k, const QCborValue& v) {
        s.appliedBrokerageSymbolsByViewMode.insert(k, readDraftTextSetMap(v));
    });
    // Collected apart from the state: a record without any trigger leaves the settings of the
    // fresh state in place. If there is at least one, the stored map replaces them as a whole and
    // nothing is merged.
    OrderedMap<QString, bool> triggers;
    forDraftEntries(at("triggerSettings"),
                    [&triggers](const QString& k, const QCborValue& v) { triggers.insert(k, readDraftTrue(v)); });
    if (!triggers.isEmpty())
        s.triggerSettings = triggers;
    // The same rule as for the triggers: an empty or missing table does not wipe what a fresh form
    // starts with.
    const TextMapMap table = readDraftTextMapMap(at("exchangeSettingTableData"));
    if (!table.isEmpty())
        s.exchangeSettingTableData = table;
    s.symbolBrokerageData = readDraftTextMapMap(at("symbolBrokerageData"));
    s.symbolLotBrokerageData = readDraftTextMapMap(at("symbolLotBrokerageData"));
    for (const auto& [key, member] : kDraftTextMaps)
        s.*member = readDraftTextMap(at(key));
    OrderedMap<QString, BrokerageData> brokerage;
    forDraftEntries(at("brokerageData"), [&brokerage](const QString& k, const QCborValue& v) {
        if (!v.isMap())
            return;
        const QCborMap row = v.toMap();
        // The map key stands in for a missing exchange: an entry under "A" without that field gets
        // the exchange "A".
        brokerage.insert(k, BrokerageData{readDraftText(row.value(QStringLiteral("exchange")), k),
                                          readDraftText(row.value(QStringLiteral("brokerageType"))),
                                          readDraftText(row.value(QStringLiteral("turnoverWise"))),
                                          readDraftText(row.value(QStringLiteral("symbolWiseBrk")))});
    });
    if (!brokerage.isEmpty())
        s.brokerageData = brokerage;
    forDraftEntries(at("brokerageSymbolOptions"), [&s](const QString& k, const QCborValue& v) {
        QList<BrokerageSymbolOption> options;
        if (v.isArray()) {
            for (const QCborValue& e : v.toArray()) {
                if (!e.isMap())
                    continue;
                const QCborMap o = e.toMap();
                BrokerageSymbolOption option{readDraftText(o.value(QStringLiteral("id"))),
                                             readDraftText(o.value(QStringLiteral("name")))};
                if (!option.id.isEmpty())
                    options.append(option);
            }
        }
        // Inserted even when no option was readable, so the key remains with an empty list.
        s.brokerageSymbolOptions.insert(k, options);
    });
    if (at("exchangeSettingOptions").isArray()) {
        for (const QCborValue& e : at("exchangeSettingOptions").toArray()) {
            if (!e.isMap())
                continue;
            const QCborMap o = e.toMap();
            // The id must be a whole number within int, or the option is skipped. A missing name
            // is accepted as an empty text.
            if (const std::optional<int> id = readDraftSmallInt(o.value(QStringLiteral("id"))))
                s.exchangeSettingOptions.append({*id, readDraftText(o.value(QStringLiteral("name")))});
        }
    }
    if (at("spreadSettingSymbols").isArray()) {
        for (const QCborValue& e : at("spreadSettingSymbols").toArray()) {
            if (!e.isMap())
                continue;
            const QCborMap o = e.toMap();
            const std::optional<int> exchangeId = readDraftSmallInt(o.value(QStringLiteral("exchangeId")));
            const std::optional<int> symbolId = readDraftSmallInt(o.value(QStringLiteral("symbolId")));
            // A spread is useless without both ids, so it is dropped then. A missing or unreadable
            // percentage counts as 0.
            if (exchangeId && symbolId)
                s.spreadSettingSymbols.append(
                    {*exchangeId, *symbolId, readDraftNumber(o.value(QStringLiteral("spreadPct")))});
        }
    }
    s.exchangeAllowItems = readDraftAllowItems(at("exchangeAllowItems"));
    s.confirmedAllowedExchanges = readDraftAllowItems(at("confirmedAllowedExchanges"));
    s.allAdminTriggerDefinitions = readDraftTriggerDefinitions(at("allAdminTriggerDefinitions"));
    s.adminTriggerDefinitions = readDraftTriggerDefinitions(at("adminTriggerDefinitions"));
    s.brokerFeeExchangeData = readDraftFeeMap(at("brokerFeeExchangeData"));
    forDraftEntries(at("brokerFeeSymbolData"), [&s](const QString& k, const QCborValue& v) {
        // readDraftFeeMap would return an empty map for anything else, so without this test a
        // damaged entry would leave an empty row behind.
        if (v.isMap())
            s.brokerFeeSymbolData.insert(k, readDraftFeeMap(v));
    });
    // The quota is not part of the stored form, so a restored draft starts with a new one.
    s.rentalQuota = RentalQuotaForm{};
    return s;
}

// Times are stored as ISO text with milliseconds, the format tryParse expects. A null `expiresAt`
// is meaningful: such a record is later judged by `savedAt` and a fixed lifetime.
QCborMap CreateUserDraftOfflineEnvelope::encode(const std::optional<QDateTime>& expiresAt, const QCborMap& form,
                                                bool minimized, const QDateTime& savedAt, const QString& title,
                                                const CreateUserDraftOfflineOwner& owner) {
    return QCborMap{
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("savedAt"), savedAt.toString(Qt::ISODateWithMs)},
        {QStringLiteral("minimized"), minimized},
        {QStringLiteral("expiresAt"),
         expiresAt ? QCborValue(expiresAt->toString(Qt::ISODateWithMs)) : QCborValue(QCborValue::Null)},
        {QStringLiteral("title"), title},
        {QStringLiteral("form"), form},
        {QStringLiteral("owner"), QCborMap{{QStringLiteral("userId"), owner.userId},
                                           {QStringLiteral("serverId"), owner.serverId},
                                           {QStringLiteral("apiEnvironment"), owner.apiEnvironment}}},
    };
}

// A chain of checks in which the first failure gives nothing, so the caller either gets a usable
// record or none at all. `now` is passed in, which keeps the outcome dependent on the arguments
// alone.
std::optional<CreateUserDraftOfflineRecord> CreateUserDraftOfflineEnvelope::tryParse(const QCborValue& stored,
                                                                                     const QDateTime& now) {
    if (!stored.isMap())
        return std::nullopt;
    QCborMap envelope;
    // Text keys throughout, whatever the box gave back.
    forDraftEntries(stored, [&envelope](const QString& k, const QCborValue& v) { envelope.insert(k, v); });
    // A missing or unreadable version gives an empty optional, which is unequal to kVersion and so
    // is refused as well.
    if (readDraftInt(envelope.value(QStringLiteral("version"))) != kVersion)
        return std::nullopt;
    const QCborValue formValue = envelope.value(QStringLiteral("form"));
    if (!formValue.isMap() || formValue.toMap().isEmpty())
        return std::nullopt;
    // The keys of the form are turned into text too, because toState looks them up as text only.
    QCborMap form;
    forDraftEntries(formValue, [&form](const QString& k, const QCborValue& v) { form.insert(k, v); });
    // A form already sent, or one that edits an existing user, is no draft to resume. encode
    // writes neither key, and a missing key passes this test.
    if (form.value(QStringLiteral("isSuccess")).isTrue() || form.value(QStringLiteral("isEditMode")).isTrue())
        return std::nullopt;
    const QCborValue titleValue = envelope.value(QStringLiteral("title"));
    const QString title = titleValue.isNull() ? QString() : draftTextForm(titleValue);
    // Both texts are required. A user type of spaces gets through here, and toState then turns it
    // into "Master".
    if (title.isEmpty() || draftTextForm(form.value(QStringLiteral("userType"))).isEmpty())
        return std::nullopt;

    std::optional<QDateTime> expiresAt;
    // Null and a missing key both give an empty text and so lead to the branch that uses the
    // saving time.
    const QString expiryText = draftTextForm(envelope.value(QStringLiteral("expiresAt")));
    if (!expiryText.isEmpty()) {
        const QDateTime expiry = QDateTime::fromString(expiryText, Qt::ISODateWithMs);
        // The moment of expiry itself already counts as expired. A text that is no date refuses
        // the record instead of being taken for no expiry.
        if (!expiry.isValid() || !(now < expiry))
            return std::nullopt;
        expiresAt = expiry;
    } else {
        const QDateTime savedAt =
            QDateTime::fromString(draftTextForm(envelope.value(QStringLiteral("savedAt"))), Qt::ISODateWithMs);
        // Without an expiry the record lives for kOnScreenLifetimeSeconds after saving, again with
        // the end excluded. A missing or unreadable saving time leaves nothing to count from, so
        // the record is refused.
        if (!savedAt.isValid() || !(now < savedAt.addSecs(kOnScreenLifetimeSeconds)))
            return std::nullopt;
    }

    CreateUserDraftOfflineRecord record;
    // Minimized holds only together with an expiry. A record marked minimized without one is
    // returned as not minimized.
    record.minimized = envelope.value(QStringLiteral("minimized")).isTrue() && expiresAt.has_value();
    record.expiresAt = expiresAt;
    record.title = title;
    record.form = form;
    const QCborValue owner = envelope.value(QStringLiteral("owner"));
    // The owner is optional here: without one the record is still returned, with its owner fields
    // as constructed.
    if (owner.isMap()) {
        const QCborMap o = owner.toMap();
        record.owner = {draftTextForm(o.value(QStringLiteral("userId"))),
                        draftTextForm(o.value(QStringLiteral("serverId"))),
                        draftTextForm(o.value(QStringLiteral("apiEnvironment")))};
    }
    return record;
}

} // namespace brakenvale
