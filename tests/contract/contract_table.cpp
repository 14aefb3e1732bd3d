#include "tests/contract/contract_table.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

QCoro::Task<SandboxAnswer> sendOnce(QNetworkAccessManager& nam, QString method, QUrl url, QByteArray body,
                                    QString user) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (const auto account = sandbox::SandboxAccounts::byUserName(user))
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*account).toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method.toLatin1(), body));
    co_await reply.get();
    const QByteArray bytes = reply->readAll();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    SandboxAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = document.isObject()  ? QJsonValue(document.object())
                  : document.isArray() ? QJsonValue(document.array())
                                       : QJsonValue(QString::fromUtf8(bytes));
    co_return answer;
}

bool madeAt(const QString& key) {
    return key.endsWith(QLatin1String("_at")) || key == QLatin1String("timestamp") || key == QLatin1String("time") ||
           key == QLatin1String("server_time");
}

QStringList missingFrom(const QStringList& found, const QMap<QString, QString>& listed) {
    QStringList out;
    for (const QString& field : found)
        if (!listed.contains(field))
            out.append(field);
    return out;
}

QStringList listedButRead(const QStringList& found, const QMap<QString, QString>& listed) {
    QStringList out;
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it)
        if (!found.contains(it.key()))
            out.append(it.key());
    return out;
}

} // namespace

QJsonValue withoutClockFields(const QJsonValue& value) {
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (!madeAt(it.key()))
                out.insert(it.key(), withoutClockFields(it.value()));
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray())
            out.append(withoutClockFields(item));
        return out;
    }
    return value;
}

void ContractTable::SetUp() {
    // Every row makes hundreds of calls: their log lines say nothing a failure needs.
    QLoggingCategory::setFilterRules(QStringLiteral("API*=false"));
    RequestLayerFixture::SetUp();
    m_nam = std::make_unique<QNetworkAccessManager>();
    freshSandbox();
    signInAs(QStringLiteral("admin"));
}

void ContractTable::TearDown() {
    finishRequestsInFlight(*m_nam);
    m_nam.reset();
    RequestLayerFixture::TearDown();
}

void ContractTable::freshSandbox() {
    ASSERT_TRUE(restartServer());
    sandbox::TradingEngine::of(server())->setPriceSource([](const QString&) {
        return sandbox::EngineQuote{1000, 1000.5};
    });
}

SandboxAnswer ContractTable::send(const QString& method, const QString& url, const QString& user,
                                  const QJsonValue& body) {
    QByteArray bytes;
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    return runTask(sendOnce(*m_nam, method, QUrl(url), bytes, user)).value_or(SandboxAnswer{});
}

void ContractTable::signInAs(const QString& user) {
    const auto account = sandbox::SandboxAccounts::byUserName(user);
    ASSERT_TRUE(account.has_value()) << user.toStdString();
    signIn(sandbox::SandboxAccounts::tokenFor(*account));
    store.set(SessionKeys::userId, QString::number(account->id));
    store.set(SessionKeys::profileId, QString::number(account->id));
    store.set(SessionKeys::userName, account->userName);
    store.set(SessionKeys::roleName, account->role);
    store.set(SessionKeys::userRole, account->role);
}

QJsonObject ContractTable::lastBodySent(const QString& method, const QString& path) const {
    const QList<sandbox::SandboxRequest> sent = const_cast<ContractTable*>(this)->server().captured(path);
    for (auto it = sent.crbegin(); it != sent.crend(); ++it)
        if (it->method == method)
            return it->json();
    return {};
}

QString ContractTable::pathOf(const QString& url) const {
    return QUrl(url).path(QUrl::FullyDecoded);
}

void ContractTable::checkReply(const ReplyContract& row) {
    SCOPED_TRACE(row.endpoint.toStdString());
    freshSandbox();
    if (row.setup)
        row.setup(*this);
    const SandboxAnswer answer = send(row.method, row.url(endpoints), row.user,
                                      row.body ? QJsonValue(row.body(*this)) : QJsonValue(QJsonValue::Undefined));
    ASSERT_LT(answer.status, 300) << QJsonDocument(answer.body.toObject()).toJson().toStdString();
    QStringList unread = contractUnreadPaths(answer.body, row.reads(*this));
    // A success envelope's "message" is the server's word that all went well: the client shows
    // the server's message when it refuses and its own words when it succeeds.
    if (!row.unread.contains(QStringLiteral("message")))
        unread.removeAll(QStringLiteral("message"));
    const QStringList unexpected = missingFrom(unread, row.unread);
    EXPECT_TRUE(unexpected.isEmpty()) << "written by the sandbox, read by no client: "
                                      << unexpected.join(QStringLiteral(", ")).toStdString();
    const QStringList stale = listedButRead(unread, row.unread);
    EXPECT_TRUE(stale.isEmpty()) << "listed as unread, yet the client reads it: "
                                 << stale.join(QStringLiteral(", ")).toStdString();
}

void ContractTable::checkRequest(const RequestContract& row) {
    SCOPED_TRACE(row.endpoint.toStdString());
    freshSandbox();
    if (row.setup)
        row.setup(*this);
    const QJsonObject body = row.body(*this);
    ASSERT_FALSE(body.isEmpty()) << "the client sent no body";
    QHash<QByteArray, QJsonValue> seen;
    const auto parsed = [&](const QJsonValue& message) {
        const QByteArray key = QJsonDocument(message.toObject()).toJson(QJsonDocument::Compact);
        if (const auto found = seen.constFind(key); found != seen.constEnd())
            return *found;
        freshSandbox();
        if (row.setup)
            row.setup(*this);
        const SandboxAnswer answer = send(row.method, row.url(endpoints), row.user, message);
        QJsonObject out{{"status", answer.status}, {"reply", withoutClockFields(answer.body)}};
        if (row.kept)
            out.insert(QStringLiteral("kept"), withoutClockFields(row.kept(*this)));
        seen.insert(key, out);
        return QJsonValue(out);
    };
    const QJsonValue whole = parsed(body);
    EXPECT_LT(whole.toObject().value("status").toInt(), 300) << QJsonDocument(whole.toObject()).toJson().toStdString();
    const QStringList unread =
        contractUnreadPaths(body, [&](const QJsonValue& a, const QJsonValue& b) { return parsed(a) == parsed(b); });
    const QStringList unexpected = missingFrom(unread, row.unread);
    EXPECT_TRUE(unexpected.isEmpty()) << "sent by the client, read by no sandbox: "
                                      << unexpected.join(QStringLiteral(", ")).toStdString();
    const QStringList stale = listedButRead(unread, row.unread);
    EXPECT_TRUE(stale.isEmpty()) << "listed as unread, yet the sandbox reads it: "
                                 << stale.join(QStringLiteral(", ")).toStdString();
}

} // namespace brakenvale::test
