/*
 * Finds the fields of an exchange between the client and the sandbox that make no difference to
 * the side receiving them. `check` runs a row's call on a fresh sandbox, takes the captured
 * request and reply, lists their leaves as paths, then replays with one leaf removed or altered
 * and compares the outcome with that of the whole message. A leaf that changes nothing either way
 * is unread and must be listed; a listed leaf that is read fails too. `checkAll` judges replies
 * per endpoint across its rows. Replays share `m_authorization`, `made` and `m_lastAnswer`, so the
 * order of steps in `check` matters.
 */
#include "tests/contract/contract_table.h"

#include "tests/contract/contract_absent_reads.h"

#include "core/network/api.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtDebug>

#include <gtest/gtest.h>

#include <algorithm>

namespace brakenvale::test {
namespace {

// False and 0 do carry something; null, undefined and an empty string, array or object do not.
// `leaves` and `carries` both go by this test, so a path that was listed can be found again when
// the message is varied.
bool carriesNothing(const QJsonValue& value) {
    return value.isNull() || value.isUndefined() || (value.isString() && value.toString().isEmpty()) ||
           (value.isArray() && value.toArray().isEmpty()) || (value.isObject() && value.toObject().isEmpty());
}

// Keeps one entry per path, in order of first appearance: ten records with a title give a single
// "data.records[].title".
void appendOnce(QStringList& out, const QString& path) {
    if (!out.contains(path))
        out.append(path);
}

// Collects the path of each value that is neither object nor array, going down through both.
// Elements of one array share the step "[]", so {"ids":[4,7]} gives "ids[]" once. A bare value at
// the top has no path and adds nothing.
void leaves(const QJsonValue& value, const QString& prefix, QStringList& out) {
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (carriesNothing(it.value()))
                continue;
            const QString path = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
            if (it.value().isObject() || it.value().isArray())
                leaves(it.value(), path, out);
            else
                appendOnce(out, path);
        }
        return;
    }
    // A nested array adds a second "[]" to the path, and an array at the top of the message starts
    // it, as in "[].title".
    if (value.isArray()) {
        const QString path = prefix + QStringLiteral("[]");
        for (const QJsonValue& element : value.toArray()) {
            if (carriesNothing(element))
                continue;
            if (element.isObject() || element.isArray())
                leaves(element, path, out);
            else
                appendOnce(out, path);
        }
    }
}

// "data.records[].title" as its steps: "data", "records", "[]", "title".
QStringList steps(const QString& path) {
    QStringList out;
    for (QString segment : path.split(u'.')) {
        int arrays = 0;
        // A segment may end in several "[]", one for each nested array: "grid[][]" becomes "grid",
        // "[]", "[]". The segment is empty when the message itself is an array, and then the array
        // steps stand alone.
        while (segment.endsWith(QStringLiteral("[]"))) {
            segment.chop(2);
            ++arrays;
        }
        if (!segment.isEmpty())
            out.append(segment);
        for (int i = 0; i < arrays; ++i)
            out.append(QStringLiteral("[]"));
    }
    return out;
}

// True when following the steps reaches a value that carries something. At "[]" one element that
// does is enough, so records where just the second has a title still carry "[]", "title".
bool carries(const QJsonValue& value, const QStringList& rest) {
    if (rest.isEmpty())
        return !carriesNothing(value);
    if (rest.front() == QStringLiteral("[]")) {
        if (!value.isArray())
            return false;
        for (const QJsonValue& element : value.toArray())
            if (carries(element, rest.mid(1)))
                return true;
        return false;
    }
    return value.isObject() && carries(value.toObject().value(rest.front()), rest.mid(1));
}

// Matches text that opens with a date, with or without a time after it. The year is captured apart
// from the rest so that a date can be moved by whole years and keep its form. The expression is
// static, so it is compiled once.
const QRegularExpression& isoDate() {
    static const QRegularExpression re(QStringLiteral("^(\\d{4})(-\\d{2}-\\d{2}.*)$"));
    return re;
}

// Gives a value of the same JSON type that differs from the one given, so a reader that uses the
// field sees a change and not a type error: true becomes false, 5 becomes 6, "GOLD" becomes
// "GOLD1".
QJsonValue altered(const QJsonValue& value) {
    if (value.isBool())
        return !value.toBool();
    if (value.isDouble())
        return value.toDouble() + 1;
    const QString text = value.toString();
    // A date stays a date, as "2024-05-01" becomes "2023-05-01"; with a character added at its end
    // a parser might drop it, which would look like removal.
    if (const auto date = isoDate().match(text); date.hasMatch())
        return QString(QString::number(date.captured(1).toInt() - 1) + date.captured(2));
    if (text == QStringLiteral("true") || text == QStringLiteral("false"))
        return text == QStringLiteral("true") ? QStringLiteral("false") : QStringLiteral("true");
    return QString(text + u'1');
}

// A query item's value altered so that a filter that is read shows it: a whole number of two or
// more becomes 1 (a page size under the rows there are); a date narrows its window (a "from" or
// "start" date a year on, any other a year back); others as a body's text would be.
QString alteredQueryValue(const QString& name, const QString& value) {
    if (const auto date = isoDate().match(value); date.hasMatch()) {
        const bool opens = name.contains(QStringLiteral("from")) || name.contains(QStringLiteral("start"));
        return QString::number(date.captured(1).toInt() + (opens ? 1 : -1)) + date.captured(2);
    }
    bool whole = false;
    const qlonglong number = value.toLongLong(&whole);
    // A page size of "20" becomes "1", while "1" becomes "2" and "0" becomes "1", so the value
    // differs in each case.
    if (whole)
        return number >= 2 ? QStringLiteral("1") : QString::number(number + 1);
    return altered(QJsonValue(value)).toString();
}

// Rebuilds the message along the steps with the last one removed or altered, and leaves the rest
// as it was. The Qt JSON containers are copied on change, so the caller's message stays whole for
// the next variant. `rest` must not be empty, since its front is read at once.
QJsonValue variantAt(const QJsonValue& value, const QStringList& rest, bool remove) {
    if (rest.front() == QStringLiteral("[]")) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            // The change goes to the first element that carries the path, and the loop stops
            // there. With [{}, {"title":"a"}] the second element is varied; varying the first
            // would test a title that was not there. Stopping also means no index is used after
            // `removeAt` has shifted the elements.
            if (!carries(array.at(i), rest.mid(1)))
                continue;
            if (rest.size() == 1) {
                if (remove)
                    array.removeAt(i);
                else
                    array.replace(i, altered(array.at(i)));
            } else {
                array.replace(i, variantAt(array.at(i), rest.mid(1), remove));
            }
            break;
        }
        return array;
    }
    QJsonObject object = value.toObject();
    if (rest.size() == 1) {
        if (remove)
            object.remove(rest.front());
        else
            object.insert(rest.front(), altered(object.value(rest.front())));
    } else {
        // The child is a copy, so its variant has to be inserted back under the same key to take
        // effect.
        object.insert(rest.front(), variantAt(object.value(rest.front()), rest.mid(1), remove));
    }
    return object;
}

// Stamps of when the sandbox answered or stored something differ from one replay to the next
// and say nothing of what it read.
QJsonValue withoutStamps(const QJsonValue& value) {
    // Stamps are dropped by key at every depth, in the objects inside arrays too. A request field
    // whose effect shows just in such a key therefore counts as unread.
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& element : value.toArray())
            out.append(withoutStamps(element));
        return out;
    }
    if (!value.isObject())
        return value;
    QJsonObject out;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString& key = it.key();
        if (key.endsWith(QStringLiteral("_at")) || key.endsWith(QStringLiteral("At")) ||
            key == QStringLiteral("timestamp") || key == QStringLiteral("time") ||
            key == QStringLiteral("server_time") || key == QStringLiteral("request_id"))
            continue;
        out.insert(key, withoutStamps(it.value()));
    }
    return out;
}

// Parses an object or an array. Failure gives a null value, and `ok` tells the caller so, which
// matters as an empty body and a file both end here.
QJsonValue parsedJson(const QByteArray& bytes, bool* ok = nullptr) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const bool parsed = error.error == QJsonParseError::NoError && !document.isNull();
    if (ok)
        *ok = parsed;
    if (!parsed)
        return {};
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// A "{name}" segment of the row's path matches any one segment, as the sandbox's routes do.
bool pathMatches(const QString& pattern, const QString& path) {
    const QStringList want = pattern.split(u'/');
    const QStringList got = path.split(u'/');
    // The counts must agree, so "/admin/user/{id}" matches "/admin/user/7" but not
    // "/admin/user/7/roles".
    if (want.size() != got.size())
        return false;
    for (qsizetype i = 0; i < want.size(); ++i)
        if (!(want[i].startsWith(u'{') && want[i].endsWith(u'}')) && want[i] != got[i])
            return false;
    return true;
}

// A listed entry may give its reason after the path: "data.total: shown nowhere" has the key
// "data.total". An entry without ": " is the key as a whole.
QString keyOf(const QString& listed) {
    return listed.section(QStringLiteral(": "), 0, 0).trimmed();
}

// A listed key names one path, or with ".*" every path under it ("data.*").
bool listedCovers(const QString& key, const QString& path) {
    if (key.endsWith(QStringLiteral(".*"))) {
        // "data.*" has the stem "data" and covers "data.total" and "data[].id". It does not cover
        // "data" itself, nor "database.id", because the stem must be followed by a dot or an array
        // step.
        const QString stem = key.chopped(2);
        return path.startsWith(stem + u'.') || path.startsWith(stem + QStringLiteral("[]"));
    }
    return key == path;
}

// Compares both ways: a path found but covered by no key is unexpected, and a key that covers no
// path found is stale. The second half keeps the lists from outliving the fields they excuse. The
// two wordings let the same comparison serve for absent fields and for form parts.
void compareWithListed(const QString& side, const QStringList& unread, const QStringList& listed,
                       const QString& found = QStringLiteral("written, and read by no one"),
                       const QString& staleSaid = QStringLiteral("listed as unread, yet read")) {
    QStringList keys;
    for (const QString& entry : listed)
        keys.append(keyOf(entry));
    QStringList unexpected;
    for (const QString& path : unread)
        if (std::none_of(keys.begin(), keys.end(), [&](const QString& key) { return listedCovers(key, path); }))
            unexpected.append(path);
    QStringList stale;
    for (const QString& key : keys)
        if (std::none_of(unread.begin(), unread.end(), [&](const QString& path) { return listedCovers(key, path); }))
            stale.append(key);
    EXPECT_TRUE(unexpected.isEmpty()) << side.toStdString() << ": " << found.toStdString() << ": "
                                      << unexpected.join(u' ').toStdString();
    EXPECT_TRUE(stale.isEmpty()) << side.toStdString() << ": " << staleSaid.toStdString() << ": "
                                 << stale.join(u' ').toStdString();
}

// The request the row holds among those the call sent.
std::optional<sandbox::SandboxRequest> heldRequest(const QList<sandbox::SandboxRequest>& sent, const ContractRow& row,
                                                   bool last) {
    // With `last` the loop runs on and a later match replaces an earlier one; without it the first
    // match ends the search. A row with an empty path takes any request of its method.
    std::optional<sandbox::SandboxRequest> out;
    for (const sandbox::SandboxRequest& request : sent)
        if (request.method == row.method && (row.path.isEmpty() || pathMatches(row.path, request.path))) {
            out = request;
            if (!last)
                break;
        }
    return out;
}

// A multipart form as the client wrote it: its parts in order, each a text field or a file (a
// file name and, when given, a media type), under the boundary the client chose.
struct FormPart {
    QString name;
    // No value here means a plain text field, which is not the same as a file whose name is empty.
    // `formVariant` alters the content of the two kinds differently.
    std::optional<QString> fileName;
    std::optional<QString> mediaType;
    QByteArray content;
};

// The boundary is kept with the parts because a rewritten body goes out under the client's own
// content type header, which names that boundary.
struct Form {
    QByteArray boundary;
    QList<FormPart> parts;
};

// Tests the start of the header alone, since the boundary follows the media type as a parameter.
bool isForm(const sandbox::SandboxRequest& request) {
    return request.header(QStringLiteral("content-type"))
        .startsWith(QLatin1String("multipart/form-data"), Qt::CaseInsensitive);
}

// A parameter's quoted value in a part's disposition ("name", "filename").
std::optional<QString> dispositionParameter(const QByteArray& line, const QByteArray& key) {
    for (const QByteArray& item : line.split(';')) {
        const QByteArray trimmed = item.trimmed();
        // The key must open the item, so "name" does not match inside "filename". For name="doc",
        // 10 characters with a key of 4, the value starts at 6 and is 10 - 4 - 3 = 3 long, without
        // its quotes.
        if (trimmed.startsWith(QByteArray(key + "=\"")) && trimmed.endsWith('"'))
            return QString::fromUtf8(trimmed.mid(key.size() + 2, trimmed.size() - key.size() - 3));
    }
    return std::nullopt;
}

// The form read strictly, as any server's reader would take it: "--boundary" lines in CRLF, each
// part a "Content-Disposition: form-data" with a name, the closing "--boundary--"; none when the
// body is not such a form.
std::optional<Form> parsedForm(const sandbox::SandboxRequest& request) {
    const QString type = request.header(QStringLiteral("content-type"));
    const qsizetype at = type.indexOf(QLatin1String("boundary="));
    if (at < 0)
        return std::nullopt;
    Form form;
    // Skips the 9 characters of "boundary=" and stops at the next parameter. The header may quote
    // the boundary, while the delimiter lines in the body carry it bare, so the quotes come off
    // next.
    form.boundary = type.mid(at + 9).section(u';', 0, 0).trimmed().toUtf8();
    if (form.boundary.startsWith('"') && form.boundary.endsWith('"'))
        form.boundary = form.boundary.mid(1, form.boundary.size() - 2);
    const QByteArray delimiter = "\r\n--" + form.boundary;
    // The added line break lets the first delimiter be found like the others, with the CRLF before
    // it. It must then stand at 0, so text ahead of the first part is refused.
    const QByteArray body = "\r\n" + request.body;
    qsizetype from = body.indexOf(delimiter);
    if (from != 0)
        return std::nullopt;
    while (true) {
        const qsizetype start = from + delimiter.size();
        // Two dashes after a delimiter close the form, and what follows them is not looked at. A
        // form closed at once is valid and has no parts.
        if (body.mid(start, 2) == "--")
            return form;
        if (body.mid(start, 2) != "\r\n")
            return std::nullopt;
        // The CRLF before the next delimiter belongs to that delimiter, so the part's content ends
        // without it. When no delimiter follows, the form was never closed and is refused.
        const qsizetype next = body.indexOf(delimiter, start);
        if (next < 0)
            return std::nullopt;
        const QByteArray raw = body.mid(start + 2, next - start - 2);
        const qsizetype split = raw.indexOf("\r\n\r\n");
        if (split < 0)
            return std::nullopt;
        FormPart part;
        bool disposed = false;
        // Trimming takes off the carriage return that splitting on the line feed leaves behind.
        // Headers other than the two read here are passed over, so `writtenForm` does not write
        // them again.
        for (const QByteArray& line : raw.left(split).split('\n')) {
            const QByteArray header = line.trimmed();
            const qsizetype colon = header.indexOf(':');
            const QByteArray key = header.left(colon).trimmed().toLower();
            const QByteArray value = header.mid(colon + 1).trimmed();
            if (key == "content-disposition") {
                if (!value.startsWith("form-data"))
                    return std::nullopt;
                const std::optional<QString> name = dispositionParameter(value, "name");
                // `formVariant` relies on part names not being empty: there an empty name stands
                // for "no match".
                if (!name || name->isEmpty())
                    return std::nullopt;
                part.name = *name;
                part.fileName = dispositionParameter(value, "filename");
                disposed = true;
            } else if (key == "content-type") {
                part.mediaType = QString::fromUtf8(value);
            }
        }
        if (!disposed)
            return std::nullopt;
        // Skips the 4 bytes of the blank line. The content is taken byte for byte, so a binary
        // file comes through unchanged.
        part.content = raw.mid(split + 4);
        form.parts.append(part);
        from = next;
    }
}

// The inverse of `parsedForm` for what it keeps: parts in order, file name and media type written
// just when present, content untouched. The boundary has to be the one in the content type header
// sent with it.
QByteArray writtenForm(const Form& form) {
    QByteArray out;
    for (const FormPart& part : form.parts) {
        out += "--" + form.boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name.toUtf8() + '"';
        if (part.fileName)
            out += "; filename=\"" + part.fileName->toUtf8() + '"';
        out += "\r\n";
        if (part.mediaType)
            out += "Content-Type: " + part.mediaType->toUtf8() + "\r\n";
        out += "\r\n" + part.content + "\r\n";
    }
    return out + "--" + form.boundary + "--\r\n";
}

// The leaves of a form: each part's content by its name, and a file's "name.filename" and
// "name.type" (its media type).
QStringList formLeaves(const Form& form) {
    QStringList out;
    for (const FormPart& part : form.parts) {
        if (!part.content.isEmpty())
            appendOnce(out, part.name);
        // An empty file name or media type is not a leaf, as empty values in JSON are not.
        if (part.fileName && !part.fileName->isEmpty())
            appendOnce(out, part.name + QStringLiteral(".filename"));
        if (part.mediaType && !part.mediaType->isEmpty())
            appendOnce(out, part.name + QStringLiteral(".type"));
    }
    return out;
}

// The form with the leaf at `path` taken out (a whole part, a file name or a media type) or altered
// (a field as a query item's value is, a file's bytes, name or type lengthened).
Form formVariant(Form form, const QString& path, bool remove) {
    // Gives the part name a path belongs to, or an empty string when the path lacks the suffix:
    // "photo.filename" gives "photo". The form is a copy, so the caller's own stays whole for the
    // next variant.
    const auto named = [&path](const QString& suffix) {
        return path.endsWith(suffix) ? path.chopped(suffix.size()) : QString();
    };
    const QString fileNameOf = named(QStringLiteral(".filename"));
    const QString typeOf = named(QStringLiteral(".type"));
    for (qsizetype i = 0; i < form.parts.size(); ++i) {
        FormPart& part = form.parts[i];
        // The plain name is tried before the suffixes and stands for the whole part, so removing
        // "photo" takes its file name and type along.
        if (part.name == path) {
            if (remove)
                form.parts.removeAt(i);
            else if (part.fileName)
                part.content += '1';
            else
                part.content = alteredQueryValue(part.name, QString::fromUtf8(part.content)).toUtf8();
            return form;
        }
        if (part.fileName && part.name == fileNameOf) {
            // Without its file name the part is written as a plain field with the same content,
            // which shows whether the sandbox cares that it is a file.
            part.fileName = remove ? std::nullopt : std::optional<QString>(*part.fileName + u'1');
            return form;
        }
        if (part.mediaType && part.name == typeOf) {
            part.mediaType = remove ? std::nullopt : std::optional<QString>(*part.mediaType + u'1');
            return form;
        }
    }
    return form;
}

} // namespace

// The order is that in which the message is walked, and a path appears once however many array
// elements hold it.
QStringList contractLeafPaths(const QJsonValue& message) {
    QStringList out;
    leaves(message, QString(), out);
    return out;
}

// `path` must be one that `contractLeafPaths` can give; an empty path has no steps to follow.
QJsonValue contractVariant(const QJsonValue& message, const QString& path, bool remove) {
    return variantAt(message, steps(path), remove);
}

// A leaf is unread when neither its loss nor its change is noticed. Both are needed: a reader that
// takes a missing flag for false misses the removal of "active": false but sees it turn true, and
// one that asks just whether a key is there sees the removal alone. The second test is skipped
// once the first shows a difference, which matters where a test means a replay.
QStringList contractUnreadLeaves(const QJsonValue& message, const std::function<bool(const QJsonValue&)>& same) {
    QStringList unread;
    for (const QString& path : contractLeafPaths(message))
        if (same(contractVariant(message, path, true)) && same(contractVariant(message, path, false)))
            unread.append(path);
    return unread;
}

std::shared_ptr<const Api> ContractFixture::makeEndpoints(const ApiEnvironmentState& environment) {
    return std::make_shared<const Api>(environment);
}

void ContractFixture::placeClientTrades() {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    // Fixed quotes make repeated runs trade at the same prices. They replace the 1000 that
    // `freshSandbox` sets for every symbol; anything but GOLD is quoted at 22000 here.
    engine->setPriceSource([](const QString& symbol) {
        return symbol == QStringLiteral("GOLD") ? sandbox::EngineQuote{71000, 71000.5}
                                                : sandbox::EngineQuote{22000, 22000.5};
    });
    const struct {
        const char* symbol;
        sandbox::EngineOrderSide side;
        double lots;
    } orders[] = {{"GOLD", sandbox::EngineOrderSide::buy, 2},
                  {"GOLD", sandbox::EngineOrderSide::sell, 1},
                  {"NIFTY", sandbox::EngineOrderSide::buy, 1}};
    for (const auto& order : orders) {
        sandbox::EngineOrderRequest request;
        request.profileId = 5;
        request.symbol = QString::fromLatin1(order.symbol);
        request.side = order.side;
        request.lots = order.lots;
        const sandbox::EngineResult placed = engine->place(request);
        EXPECT_TRUE(placed.ok()) << placed.message.toStdString();
    }
    // A resting GOLD buy moved once and cancelled, for the books of order changes.
    sandbox::EngineOrderRequest limit;
    limit.profileId = 5;
    limit.symbol = QStringLiteral("GOLD");
    limit.type = sandbox::EngineOrderType::limit;
    limit.lots = 1;
    // A buy limit at 60000 lies well under the GOLD quote of 71000, so it rests instead of
    // filling, and the change to 60500 below keeps it under.
    limit.price = 60000;
    const sandbox::EngineResult resting = engine->place(limit);
    EXPECT_TRUE(resting.ok() && resting.order) << resting.message.toStdString();
    // The order is used just when there is one. It is changed before it is cancelled, as the
    // change needs an order still resting.
    if (resting.order) {
        engine->modify(resting.order->id, sandbox::EngineOrderChange{2, std::nullopt, 60500});
        engine->cancel(resting.order->id);
    }
}

void ContractFixture::SetUp() {
    // Each row replays its exchange many times over; the request layer's trace of each says nothing here.
    QLoggingCategory::setFilterRules(QStringLiteral("API*.debug=false"));
    RequestLayerFixture::SetUp();
    // Replays go out through a network manager of their own, past the client's request layer, so
    // that what reaches the sandbox is what the test wrote.
    m_raw = std::make_unique<QNetworkAccessManager>();
    signInAs({});
}

void ContractFixture::TearDown() {
    // The pointer is null if `SetUp` ended before making it. Requests still under way are finished
    // first, and the manager goes before the base fixture is torn down.
    if (m_raw)
        finishRequestsInFlight(*m_raw);
    m_raw.reset();
    RequestLayerFixture::TearDown();
}

void ContractFixture::freshSandbox() {
    // The new sandbox listens on the old one's port, and the client keeps its connections open
    // between requests: a write sent on one the old sandbox closed, before the client's network
    // thread saw it close, is lost (the client sends a write once, and the new sandbox knows
    // nothing of it). The connections go with the old sandbox, so every request after reaches the
    // new one on a connection of its own.
    accessManager(layer().network()).clearConnectionCache();
    if (m_raw)
        m_raw->clearConnectionCache();
    // On failure this leaves just this function; the caller goes on, with the test already marked
    // as failed.
    ASSERT_TRUE(restartServer());
    // The price source is set again after each restart because it belongs to the engine of the
    // server just started. One quote for every symbol keeps replays alike, and at 1000 the limit
    // of 500 used by `placeOrder` stays pending.
    sandbox::TradingEngine::of(server())->setPriceSource([](const QString&) {
        return sandbox::EngineQuote{1000, 1000.5};
    });
}

// An empty name means the superadmin with the session `signIn` gives; `m_user` stays empty then. A
// named user must be one of the sandbox's accounts, or the function stops before signing in.
void ContractFixture::signInAs(const QString& user) {
    m_user = user;
    if (user.isEmpty()) {
        signIn(QStringLiteral("superadmin"));
        return;
    }
    const auto account = sandbox::SandboxAccounts::byUserName(user);
    ASSERT_TRUE(account.has_value()) << user.toStdString();
    signIn(user);
    // Written after `signIn` so that these values stand. The account's id serves as both user id
    // and profile id.
    store.set(SessionKeys::userId, QString::number(account->id));
    store.set(SessionKeys::profileId, QString::number(account->id));
    store.set(SessionKeys::userName, account->userName);
    store.set(SessionKeys::roleName, account->role);
    store.set(SessionKeys::userRole, account->role);
}

QJsonObject ContractFixture::lastBodySent(const QString& method, const QString& path) const {
    const QList<sandbox::SandboxRequest> sent = const_cast<ContractFixture*>(this)->server().captured(path);
    // Searches from the newest request back. An empty object comes back when nothing matches, so
    // the caller can't tell that from an empty body. The cast is there because `server()` is not
    // const.
    for (auto it = sent.crbegin(); it != sent.crend(); ++it)
        if (it->method == method)
            return it->json();
    return {};
}

// Takes a full URL and signs it with a token made for `user`, whatever session the client holds. A
// name the sandbox has no account for sends no authorization header, and a body that is neither
// object nor array sends no bytes.
ContractFixture::Answer ContractFixture::sendAs(const QString& method, const QString& url, const QString& user,
                                                const QJsonValue& body) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (const auto account = sandbox::SandboxAccounts::byUserName(user))
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*account).toUtf8());
    QByteArray bytes;
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    QNetworkReply* reply = m_raw->sendCustomRequest(request, method.toLatin1(), bytes);
    // After five seconds the reply is read as it stands; with no answer by then the status is 0.
    waitUntil([reply] { return reply->isFinished(); }, std::chrono::seconds(5));
    const QByteArray answered = reply->readAll();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool json = false;
    answer.body = parsedJson(answered, &json);
    if (!json)
        answer.body = QString::fromUtf8(answered);
    reply->deleteLater();
    return answer;
}

// Sends a JSON body compactly with its content type. Any other value, null and undefined included,
// goes out as no body and no content type at all.
ContractFixture::Answer ContractFixture::send(const QString& method, const QString& pathAndQuery,
                                              const QJsonValue& body) {
    if (body.isObject() || body.isArray())
        return sendBytes(method, pathAndQuery,
                         body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact),
                         QStringLiteral("application/json"));
    return sendBytes(method, pathAndQuery, {}, {});
}

ContractFixture::Answer ContractFixture::sendBytes(const QString& method, const QString& pathAndQuery,
                                                   const QByteArray& bytes, const QString& contentType) {
    QNetworkRequest request(QUrl(baseUrl().toString() + pathAndQuery));
    // During replays this is the very header the client sent, taken from the captured request.
    // Before one is captured, as in a row's preparation, it is the token of the signed-in session.
    request.setRawHeader(
        "Authorization",
        (m_authorization.isEmpty() ? QStringLiteral("Bearer ") + signedInToken() : m_authorization).toUtf8());
    if (!contentType.isEmpty())
        request.setRawHeader("Content-Type", contentType.toUtf8());
    QNetworkReply* reply = m_raw->sendCustomRequest(request, method.toLatin1(), bytes);
    waitUntil([reply] { return reply->isFinished(); }, std::chrono::seconds(5));
    const QByteArray answered = reply->readAll();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A file (an export, a sample) is held by its bytes, as `sendAs` holds it.
    bool json = false;
    answer.body = parsedJson(answered, &json);
    // Base64 keeps apart files that differ in bytes which text decoding could turn into the same
    // character. An empty answer stays null.
    if (!json && !answered.isEmpty())
        answer.body = QString::fromLatin1(answered.toBase64());
    reply->deleteLater();
    return answer;
}

// Runs the client's call once for real, then holds the reply, the request or both, as the row
// says. Returns the reply's unread leaves for `checkAll` to judge; no value means that there was
// no reply to judge: the call failed, the row holds the request alone, or the reply was not JSON.
// Unread request leaves are compared here.
std::optional<QStringList> ContractFixture::check(const ContractRow& row) {
    SCOPED_TRACE(row.endpoint.toStdString());
    const bool holdsReply = row.holds != ContractSides::request;
    const bool holdsRequest = row.holds != ContractSides::reply;
    // What the row before left behind is cleared first; its authorization would otherwise sign the
    // requests this row's preparation sends.
    m_authorization.clear();
    made.clear();
    madeText.clear();
    freshSandbox();
    signInAs(row.user);
    // Kept as a function because a restarted sandbox has lost what was prepared, and each replayed
    // write must start from the same state.
    const auto prepared = [&] {
        if (row.prepare)
            row.prepare(*this);
    };
    prepared();
    // Clearing after the preparation leaves the client's own requests as the ones `heldRequest`
    // chooses from. The call is built after it too, so it can use the ids put in `made`.
    server().clearCaptured();
    const ContractCall call = row.call(*this);
    const std::shared_ptr<const void> first = call.run();
    EXPECT_TRUE(first) << "the client's call did not end";
    if (!first)
        return std::nullopt;
    const std::optional<sandbox::SandboxRequest> sent = heldRequest(server().captured(), row, call.heldLast);
    EXPECT_TRUE(sent) << "the client sent no " << row.method.toStdString() << ' ' << row.path.toStdString();
    if (!sent)
        return std::nullopt;
    m_authorization = sent->header(QStringLiteral("authorization"));

    // The sandbox's reply through the client's reader.
    bool replyIsJson = false;
    const QJsonValue reply = parsedJson(sent->answeredBody, &replyIsJson);
    std::optional<QStringList> replyUnread;
    if (holdsReply && replyIsJson) {
        // A row that holds both sides is not stopped here by a refused call; one that holds the
        // reply alone needs a successful one.
        if (row.holds == ContractSides::reply) {
            EXPECT_LT(sent->answeredStatus, 300) << sent->answeredBody.toStdString();
        }
        QStringList unread;
        QStringList absent;
        if (row.reads) {
            const SameReading same = row.reads(*this);
            // A reading that differs between two reads of one reply (a stamp of when it was read)
            // would show every field read, save in a run where both reads fall together: a few
            // looks at the whole reply catch it however fast the reads are.
            bool steady = true;
            for (int look = 0; look < 4 && steady; ++look)
                steady = same(reply, reply);
            EXPECT_TRUE(steady) << "the reader reads one reply two ways";
            // The reader takes the variants straight from memory, so nothing is sent. Each is
            // compared with the whole reply.
            unread = contractUnreadLeaves(reply, [&](const QJsonValue& variant) { return same(variant, reply); });
            absent = contractAbsentButRead(
                reply, [&](const QJsonValue& message) { same(message, message); },
                [&](const QJsonValue& variant) { return same(variant, reply); });
        } else {
            const int status = sent->answeredStatus;
            // Without a reader the whole call is run again, with the sandbox scripted to answer
            // its request with the variant under the original status. Scripts are cleared after
            // each run, so one that was not used can't answer the next.
            const auto through = [&](const QJsonValue& message) {
                server().script(row.method, sent->path, sandbox::SandboxReply::json(message, status), 1);
                auto out = call.run();
                server().clearScripts();
                return out;
            };
            const std::shared_ptr<const void> whole = through(reply);
            // If two runs on the same reply differ, each leaf would seem to be read, so this is
            // checked before the leaves are.
            EXPECT_TRUE(call.same(through(reply).get(), whole.get())) << "the call reads one reply two ways";
            unread = contractUnreadLeaves(
                reply, [&](const QJsonValue& variant) { return call.same(through(variant).get(), whole.get()); });
            absent = contractAbsentButRead(
                reply, [&](const QJsonValue& message) { through(message); },
                [&](const QJsonValue& variant) { return call.same(through(variant).get(), whole.get()); });
        }
        replyUnread = unread;
        // The fields the sandbox is known to leave out wait in the list of known gaps, which only
        // shrinks: a listed field now written (or no longer looked for) fails as well.
        const QStringList known = contractKnownAbsent().value(row.endpoint);
        QStringList stillAbsent;
        for (const QString& path : std::as_const(absent)) {
            if (known.contains(path))
                continue;
            stillAbsent.append(path);
            qInfo().noquote() << "absent-field:" << path << row.endpoint;
        }
        // Works on the full list of absent fields, since known ones have already been left out of
        // `stillAbsent`.
        QStringList gone;
        for (const QString& path : known)
            if (!absent.contains(path))
                gone.append(path);
        EXPECT_TRUE(gone.isEmpty()) << "known absent (contract_absent_fields.txt), yet written or not looked for: "
                                    << gone.join(u' ').toStdString();
        compareWithListed(QStringLiteral("reply"), stillAbsent, row.replyAbsent,
                          QStringLiteral("looked for by the client, written by no one"),
                          QStringLiteral("listed as absent, yet written or not looked for"));
    } else if (holdsReply) {
        // A reply that is not JSON has no leaves, so an entry listed for it could never match.
        EXPECT_TRUE(row.replyUnread.isEmpty()) << "the reply is not JSON";
    }
    if (!holdsRequest)
        return replyUnread;

    // The client's request through the sandbox: a write, or a variant of one, on a fresh sandbox.
    // A JSON body is sent again as JSON, a multipart form as the form the client wrote.
    bool bodyIsJson = false;
    const QJsonValue body = parsedJson(sent->body, &bodyIsJson);
    const bool formSent = isForm(*sent);
    const std::optional<Form> form = formSent ? parsedForm(*sent) : std::nullopt;
    EXPECT_TRUE(!formSent || form) << "the client's multipart form is not well formed: " << sent->body.toStdString();
    const QString formType = sent->header(QStringLiteral("content-type"));
    // A plain read changes nothing, so its variants can share one sandbox. Other methods, and
    // reads whose effect is looked up through `kept`, get a fresh one each time.
    const bool writes = bool(row.kept) || row.method != QStringLiteral("GET");
    // Sends one variant and gives what the sandbox made of it: the status with either the answer
    // or what `kept` finds afterwards. Stamps are taken out, so two results are equal when the
    // sandbox treated the requests alike.
    const auto seenAs = [&](const QUrlQuery& query, const std::function<Answer(const QString&)>& sendTo) {
        if (writes) {
            // Put back after the preparation, so the replay carries the client's own header
            // whatever that step did to it.
            const QString authorization = m_authorization;
            freshSandbox();
            prepared();
            m_authorization = authorization;
        }
        // The raw path keeps the client's own encoding. The question mark is added just when items
        // are left, as removing the last one empties the query.
        const QString target =
            sent->rawPath + (query.isEmpty() ? QString() : u'?' + query.toString(QUrl::FullyEncoded));
        const Answer answer = sendTo(target);
        // Stored before `kept` runs, so that it can look at the answer, and read again below for
        // the status of the whole request.
        m_lastAnswer = answer;
        if (!row.kept)
            return QJsonArray{answer.status, withoutStamps(answer.body)};
        return QJsonArray{answer.status, withoutStamps(row.kept(*this))};
    };
    const auto seenForm = [&](const QUrlQuery& query, const Form& variant) {
        return seenAs(query, [&](const QString& target) {
            return sendBytes(row.method, target, writtenForm(variant), formType);
        });
    };
    const auto seen = [&](const QUrlQuery& query, const QJsonValue& message) {
        // For a form the message is ignored and the client's whole form sent, which lets the query
        // items below be tested on form requests too.
        if (form)
            return seenForm(query, *form);
        return seenAs(query, [&](const QString& target) { return send(row.method, target, message); });
    };
    // The baseline that each variant is compared with. The parts read are collected right after
    // it, before a variant's request can become the last match.
    const QJsonArray whole = seen(sent->query, body);
    // The parts of the form the sandbox's route asked for, as it took the client's whole form.
    QStringList partsRead;
    for (const sandbox::SandboxRequest& request : server().captured())
        if (request.method == row.method && request.rawPath == sent->rawPath)
            partsRead = request.formPartsRead;
    // Were the whole request refused, its variants might be refused in the same way and their
    // fields pass for unread.
    if (row.holds == ContractSides::request || form) {
        EXPECT_LT(m_lastAnswer.status, 300) << QJsonDocument(whole).toJson().toStdString();
    }
    if (qEnvironmentVariableIsSet("BV_CONTRACT_DEBUG"))
        qInfo().noquote() << row.endpoint << "\n  sent:" << sent->rawPath << sent->query.toString() << sent->body
                          << "\n  answered:" << sent->answeredBody << "\n  seen:" << QJsonDocument(whole).toJson()
                          << "\n  parts read:" << partsRead;
    QStringList unread;
    // A write costs a restart of the sandbox for each variant, at most two a leaf, the second
    // being skipped when removal already shows.
    if (bodyIsJson)
        for (const QString& path : contractLeafPaths(body))
            if (seen(sent->query, contractVariant(body, path, true)) == whole &&
                seen(sent->query, contractVariant(body, path, false)) == whole)
                unread.append(path);
    if (form) {
        for (const QString& path : formLeaves(*form))
            if (seenForm(sent->query, formVariant(*form, path, true)) == whole &&
                seenForm(sent->query, formVariant(*form, path, false)) == whole)
                unread.append(path);
        // Each part the sandbox reads is one the client writes, or listed with why it is left out.
        QStringList written, twice;
        for (const FormPart& part : form->parts) {
            // A name written twice is reported because variants act on the first part of a name,
            // so the second would go untested.
            if (written.contains(part.name))
                appendOnce(twice, part.name);
            written.append(part.name);
        }
        EXPECT_TRUE(twice.isEmpty()) << "the client writes a part twice: " << twice.join(u' ').toStdString();
        QStringList unwritten;
        for (const QString& name : partsRead)
            if (!written.contains(name))
                unwritten.append(name);
        compareWithListed(QStringLiteral("form"), unwritten, row.formUnwritten,
                          QStringLiteral("read by the sandbox, written by no one"),
                          QStringLiteral("listed as left out, yet written or not read"));
    }
    for (const auto& [name, value] : sent->query.queryItems(QUrl::FullyDecoded)) {
        // An item without a value carries nothing, as an empty field of a body does.
        if (value.isEmpty())
            continue;
        QUrlQuery without = sent->query;
        // Every item of the name goes, so a repeated "id=1&id=2" is tested first with no id at all
        // and then with a single altered one.
        without.removeAllQueryItems(name);
        QUrlQuery changed = without;
        changed.addQueryItem(name, alteredQueryValue(name, value));
        // Query items are listed with a question mark, as "?page", which keeps them apart from
        // body fields of the same name.
        if (seen(without, body) == whole && seen(changed, body) == whole)
            unread.append(u'?' + name);
    }
    compareWithListed(QStringLiteral("request"), unread, row.requestUnread);
    return replyUnread;
}

void ContractFixture::checkAll(const QList<ContractRow>& rows) {
    // The rows of one endpoint ("GET /admin/symbol (default symbols)" and its other readers) read
    // its reply together: a field is unread when none of them reads it.
    struct Endpoint {
        // No value means that no row has given a result yet, while an empty list means that every
        // field was read.
        std::optional<QStringList> unread;
        QStringList listed;
    };
    QList<QPair<QString, Endpoint>> endpoints;
    for (const ContractRow& row : rows) {
        // The text before " (" is the endpoint; the note in brackets tells its readers apart.
        const QString key = row.endpoint.section(QStringLiteral(" ("), 0, 0);
        auto at = std::find_if(endpoints.begin(), endpoints.end(), [&](const auto& e) { return e.first == key; });
        if (at == endpoints.end()) {
            endpoints.append({key, Endpoint{}});
            // Appending may move the list's storage, so the iterator is taken anew.
            at = endpoints.end() - 1;
        }
        const std::optional<QStringList> unread = check(row);
        // Added even when the check gave no result, so an entry listed with one reader counts for
        // the endpoint as a whole.
        at->second.listed.append(row.replyUnread);
        if (!unread)
            continue;
        if (!at->second.unread) {
            at->second.unread = unread;
        } else {
            // Keeps what both have left unread: if one reader misses "a" and "b" and the next
            // misses "b" and "c", just "b" is unread.
            QStringList both;
            for (const QString& path : *at->second.unread)
                if (unread->contains(path))
                    both.append(path);
            at->second.unread = both;
        }
    }
    for (const auto& [key, endpoint] : endpoints) {
        SCOPED_TRACE(key.toStdString());
        // An endpoint without a result is passed over, since its listed entries would otherwise be
        // reported as stale.
        if (endpoint.unread)
            compareWithListed(QStringLiteral("reply"), *endpoint.unread, endpoint.listed);
    }
}

} // namespace brakenvale::test
