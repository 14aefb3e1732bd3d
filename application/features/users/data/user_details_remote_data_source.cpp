/*
 * Reads, caches and updates the details of a user. Detail reads go through fetchCached, which
 * keeps one UserDetailsFlight per trimmed user id: callers that come while a read is running wait
 * for it, later ones get its stored result. A successful read stays until clearDetailsCache drops
 * it, as the saves do after a success or a lost answer; a failed one is not kept. updateSection
 * and the spread import then emit sectionSaved for those registered with watchSaves. Rental quotas
 * go past the cache. This object may be destroyed during a wait, so code that needs it afterwards
 * checks a QPointer.
 */
#include "features/users/data/user_details_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/users/data/user_details_replies.h"
#include "features/users/data/users_endpoints.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace brakenvale {

namespace {

const QString& detailsFallback() {
    static const QString text = QStringLiteral("Failed to load user details.");
    return text;
}

// Reduces a name to the part that is compared: "Comex-Future" and "comex future" both give
// "COMEXFUTURE", and "CE/PE" gives "CEPE". A text without Latin letters or digits gives an empty
// one.
QString spreadCodeLetters(const QString& text) {
    QString out;
    for (const QChar c : text.toUpper())
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    return out;
}

} // namespace

QString UserDetailsRemoteDataSource::spreadExchangeCode(const QString& exchangeName) {
    static const char* const known[] = {"NSE",          "MCX",        "CE/PE",  "GIFT",  "OTHERS",
                                        "COMEX FUTURE", "COMEX SPOT", "CRYPTO", "FOREX", "USSTOCK"};
    const QString wanted = spreadCodeLetters(exchangeName);
    QString name = exchangeName.trimmed();
    for (const char* candidate : known) {
        const QString letters = spreadCodeLetters(QLatin1String(candidate));
        // One S of difference at the end is forgiven either way: "Comex Futures" matches "COMEX
        // FUTURE", and "other" matches "OTHERS". An empty name matches none.
        if (!wanted.isEmpty() && (wanted == letters || wanted == letters + u'S' || wanted + u'S' == letters)) {
            name = QLatin1String(candidate);
            break;
        }
    }
    if (name == u"CE/PE")
        return name;
    // A known name ends as its code, "COMEX SPOT" as "COMEX_SPOT". An unknown one is not refused
    // but written the same way: " new market " gives "NEW_MARKET".
    return name.trimmed().toUpper().replace(QLatin1Char(' '), QLatin1Char('_'));
}

// Trims as fetchCached does, or the key would not match. A read still running is not stopped: its
// waiters hold the flight and get its result, but later callers start a new one.
void UserDetailsRemoteDataSource::clearDetailsCache(const QString& userId) {
    m_cache.remove(userId.trimmed());
}

void UserDetailsRemoteDataSource::watchSaves(QObject* receiver, std::function<void(const QString& userId)> saved) {
    QObject::connect(this, &UserDetailsRemoteDataSource::sectionSaved, receiver, std::move(saved));
}

// Fills the flight that fetchCached has put in the cache. Key and flight are held by value, so the
// read can finish and wake its waiters even after this object is gone.
QCoro::Task<> UserDetailsRemoteDataSource::runRead(QString key, std::shared_ptr<UserDetailsFlight> flight) {
    QPointer<UserDetailsRemoteDataSource> self(this);
    auto request = m_api.getApi(UsersEndpoints(m_endpoints).userDetails(key));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> root = userDetailsRoot(reply.status(), reply.data, detailsFallback());
    if (root.isFailure()) {
        flight->result = Result<UserDetailsFlight::Read>(root.failure());
        // Only this read leaves: a newer one under the same id (after a clear) stays.
        if (self && self->m_cache.value(key) == flight)
            self->m_cache.remove(key);
    } else {
        // The raw map is kept beside the model, because the section keys and the brokerage
        // constraints are worked out from it.
        flight->result = UserDetailsFlight::Read{root.value(), UserDetailsDataModel::fromMap(root.value())};
    }
    // Sent last: a waiter that wakes must find the result set and, after a failure, the cache free
    // for a new try.
    Q_EMIT flight->finished();
}

QCoro::Task<Result<UserDetailsFlight::Read>> UserDetailsRemoteDataSource::fetchCached(QString userId) {
    const QString key = userId.trimmed();
    std::shared_ptr<UserDetailsFlight> flight = m_cache.value(key);
    if (!flight) {
        flight = std::make_shared<UserDetailsFlight>();
        // Inserted before the read starts. A QCoro task runs at once up to its first wait, so a
        // failure that came back immediately would otherwise find nothing to remove and end up
        // cached.
        m_cache.insert(key, flight);
        // The handle is dropped at the end of this block while the read goes on; the outcome comes
        // through the flight.
        [[maybe_unused]] auto reading = runRead(key, flight);
    }
    // The result is tested before waiting, because a read that has finished will not signal again.
    // The local pointer keeps the flight alive meanwhile.
    while (!flight->result) {
        auto finished = qCoro(flight.get(), &UserDetailsFlight::finished);
        co_await finished;
    }
    // A copy: the read stays whole for the other waiters and later readers.
    Result<UserDetailsFlight::Read> read = *flight->result;
    co_return read;
}

QCoro::Task<Result<std::optional<UserDetailsForEdit>>>
UserDetailsRemoteDataSource::getUserDetailsForEdit(QString userId, bool forceRefresh) {
    if (forceRefresh)
        clearDetailsCache(userId);
    auto reading = fetchCached(userId);
    const Result<UserDetailsFlight::Read> read = co_await reading;
    if (read.isFailure())
        co_return read.failure();
    const QStringList keys = read.value().model.resolveSectionKeys(read.value().rawData);
    // Details without section keys are a success with no value, not a failure.
    if (keys.isEmpty())
        co_return std::optional<UserDetailsForEdit>();
    co_return std::optional<UserDetailsForEdit>(UserDetailsForEdit{keys, read.value().model});
}

// Only warms the cache. A failure is dropped here, and as failed reads are not kept, the next
// caller asks again.
QCoro::Task<> UserDetailsRemoteDataSource::preloadDetails(QString userId) {
    auto reading = fetchCached(userId);
    co_await reading;
}

QCoro::Task<> UserDetailsRemoteDataSource::refreshDetails(QString userId) {
    clearDetailsCache(userId);
    auto reading = fetchCached(userId);
    co_await reading;
}

QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>>
UserDetailsRemoteDataSource::getExchangeAllow(QString userId) {
    auto reading = fetchCached(userId);
    const Result<UserDetailsFlight::Read> read = co_await reading;
    if (read.isFailure())
        co_return read.failure();
    co_return read.value().model.sections.exchangeAllow;
}

QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>>
UserDetailsRemoteDataSource::getParentConstraints(QString userId, bool forceRefresh) {
    if (forceRefresh)
        clearDetailsCache(userId);
    auto reading = fetchCached(userId);
    const Result<UserDetailsFlight::Read> read = co_await reading;
    if (read.isFailure())
        co_return read.failure();
    const UserDetailsSectionsModel& sections = read.value().model.sections;
    UserDetailsParentConstraints out{sections.personalDetails, sections.triggerSettings, sections.exchangeSettings,
                                     brokerageConstraintsOfDetails(read.value().rawData), sections.profitLossSharing};
    // An empty optional means that all five parts are empty; one filled part is enough to return
    // the whole.
    if (!out.personalDetails && out.triggerSettings.isEmpty() && out.exchangeSettings.isEmpty() &&
        out.brokerageSettings.isEmpty() && !out.profitLossSharing)
        co_return std::optional<UserDetailsParentConstraints>();
    co_return std::optional<UserDetailsParentConstraints>(std::move(out));
}

QCoro::Task<Result<Unit>> UserDetailsRemoteDataSource::updateSection(QString userId, UserSectionUpdate update) {
    QPointer<UserDetailsRemoteDataSource> self(this);
    const QJsonObject body{{"payload", update.payload}};
    const QString url = UsersEndpoints(m_endpoints).userSection(userId, update.sectionKey);
    ApiResponse reply;
    // The trigger section goes out as compact JSON text under text/plain, the others as a JSON
    // object. The "payload" wrapper is the same for both.
    if (update.check == UserSectionCheck::trigger) {
        const QString text = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
        auto request =
            m_api.updateSpecificApi(url, QJsonValue(text),
                                    ApiHeaders{{QStringLiteral("content-type"), QStringLiteral("text/plain")},
                                               {QStringLiteral("Accept"), QStringLiteral("*/*")}});
        reply = co_await request;
    } else {
        auto request = m_api.updateSpecificApi(url, QJsonValue(body));
        reply = co_await request;
    }
    Result<Unit> checked = userSectionChecked(reply.status(), reply.data, update.check);
    // A save that passed, or may have, changes what the user's details read: the next read asks
    // again.
    if ((checked.isOk() || ApiType::isLostAnswerMessage(checked.failure().message())) && self) {
        // Cleared before the signal, so that a receiver reading the details in its handler does
        // not get the old ones.
        self->clearDetailsCache(userId);
        Q_EMIT self->sectionSaved(userId);
    }
    co_return checked;
}

QCoro::Task<Result<UserBrokerageUpdateOutcome>>
UserDetailsRemoteDataSource::updateBrokerageSection(QString userId, QJsonObject payload) {
    QPointer<UserDetailsRemoteDataSource> self(this);
    auto request =
        m_api.updateSpecificApi(UsersEndpoints(m_endpoints).userSection(userId, QStringLiteral("brokerage_settings")),
                                QJsonValue(QJsonObject{{"payload", payload}}));
    const ApiResponse reply = co_await request;
    const Result<Unit> checked = userSectionValidated(reply.status(), reply.data);
    if (checked.isFailure()) {
        // The save may have gone through although its answer was lost, so the cached details can
        // no longer be relied on.
        if (self && ApiType::isLostAnswerMessage(checked.failure().message()))
            self->clearDetailsCache(userId);
        co_return checked.failure();
    }
    UserBrokerageUpdateOutcome outcome;
    // The save has passed but there is no object left to read through: the call still succeeds,
    // with the outcome as constructed.
    if (!self) {
        co_return outcome;
    }
    self->clearDetailsCache(userId);
    auto reading = self->fetchCached(userId);
    const Result<UserDetailsFlight::Read> read = co_await reading;
    // The save itself stands, so a failed reread is noted in the outcome instead of failing the
    // call.
    if (read.isFailure())
        outcome.rereadFailure = read.failure();
    else
        outcome.entries = read.value().model.sections.brokerageSettings;
    co_return outcome;
}

QCoro::Task<Result<RentalQuota>> UserDetailsRemoteDataSource::getRentalQuota(QString userId) {
    auto request = m_api.getApi(UsersEndpoints(m_endpoints).userRentalQuota(userId));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> root = userDetailsRoot(reply.status(), reply.data, detailsFallback());
    if (root.isFailure())
        co_return root.failure();
    co_return RentalQuota::fromMap(root.value());
}

QCoro::Task<Result<Unit>> UserDetailsRemoteDataSource::updateRentalQuota(QString userId,
                                                                         UpdateRentalQuotaRequest request) {
    auto sending = m_api.putApi(UsersEndpoints(m_endpoints).userRentalQuota(userId), QJsonValue(request.toJson()));
    const ApiResponse reply = co_await sending;
    const Result<QJsonObject> root = userDetailsRoot(reply.status(), reply.data, detailsFallback());
    if (root.isFailure())
        co_return root.failure();
    co_return Unit{};
}

// The extension decides the file's type, in upper or lower case: "Rates.CSV" goes as text/csv,
// "rates.txt" as application/octet-stream.
ApiFormData UserDetailsRemoteDataSource::spreadImportForm(const QString& fileName, QByteArray bytes,
                                                          const QString& exchangeCode) {
    ApiFormData form;
    form.files.append(ApiFormFile{QStringLiteral("file"), fileName, std::move(bytes),
                                  fileName.toLower().endsWith(QLatin1String(".csv"))
                                      ? QStringLiteral("text/csv")
                                      : QStringLiteral("application/octet-stream")});
    form.fields.append({QStringLiteral("exchange_code"), exchangeCode});
    return form;
}

QCoro::Task<Result<UserDetailsSpreadSettingsImportResult>>
UserDetailsRemoteDataSource::importSpreadSettingsCsv(QString exchangeName, QString filePath, QString userId) {
    QString path = QDir::fromNativeSeparators(filePath.trimmed());
    // Trailing slashes are cut, so "/tmp/rates.csv/" still names its file. The size check leaves
    // "/" as it is, which has no file name and is refused below.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString fileName = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    if (fileName.isEmpty())
        co_return ServerFailure(QStringLiteral("Invalid CSV file path."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return ServerFailure(QStringLiteral("Cannot read ") + fileName + QStringLiteral(": ") + file.errorString());
    QPointer<UserDetailsRemoteDataSource> self(this);
    auto request = m_api.postMultipartApi(UsersEndpoints(m_endpoints).userSpreadSettingsImportCsv(userId),
                                          spreadImportForm(fileName, file.readAll(), spreadExchangeCode(exchangeName)));
    const ApiResponse reply = co_await request;
    Result<UserDetailsSpreadSettingsImportResult> imported = spreadImportFromReply(reply.status(), reply.data);
    // The user's spreads, as a section save changes them: the next read asks again and whoever
    // shows them reads them again.
    if ((imported.isOk() || ApiType::isLostAnswerMessage(imported.failure().message())) && self) {
        self->clearDetailsCache(userId);
        Q_EMIT self->sectionSaved(userId);
    }
    co_return imported;
}

} // namespace brakenvale
