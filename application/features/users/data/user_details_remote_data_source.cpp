#include "features/users/data/user_details_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "features/hierarchy/user_records.h"
#include "features/users/data/users_endpoints.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <cmath>

namespace brakenvale {

namespace {

const QString& detailsFallback() {
    static const QString text = QStringLiteral("Failed to load user details.");
    return text;
}

// The details reply check: a status outside 2xx gives the reply's "message" or the fallback with
// the status; "success" false the message or the fallback alone; the data object otherwise.
Result<QJsonObject> userDetailsRoot(const ApiResponse& reply, const QString& fallback) {
    const int status = reply.status();
    const QJsonObject body = reply.data.isObject() ? reply.data.toObject() : QJsonObject();
    const QString message = userRecordText(body.value(QLatin1String("message"))).trimmed();
    if (status < 200 || status > 299)
        return ServerFailure(!message.isEmpty()
                                 ? message
                                 : fallback + QStringLiteral(" (") + QString::number(status) + QStringLiteral(")."));
    if (body.value(QLatin1String("success")) == QJsonValue(false))
        return ServerFailure(!message.isEmpty() ? message : fallback);
    const QJsonValue data = body.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : QJsonObject();
}

std::optional<QString> sectionValidationMessage(const QJsonObject& section) {
    const QJsonValue issues =
        section.value(QLatin1String("validation_errors")).toObject().value(QLatin1String("issues"));
    QStringList lines;
    for (const QJsonValue& issue : issues.toArray()) {
        const QString text = userRecordText(issue).trimmed();
        if (!text.isEmpty())
            lines.append(text);
    }
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

Result<Unit> userSectionValidated(const ApiResponse& reply) {
    const Result<QJsonObject> root = userDetailsRoot(reply, QStringLiteral("Failed to update user profile section."));
    if (root.isFailure())
        return root.failure();
    const QJsonObject data = root.value();
    QList<QJsonObject> sections;
    for (const QJsonValue& item : data.value(QLatin1String("sections")).toArray())
        if (item.isObject())
            sections.append(item.toObject());
    if (data.value(QLatin1String("is_valid")) != QJsonValue(false)) {
        for (const QJsonObject& section : sections) {
            if (section.value(QLatin1String("is_valid")) != QJsonValue(false))
                continue;
            const QString key = userRecordText(section.value(QLatin1String("section_key"))).trimmed();
            return ServerFailure(sectionValidationMessage(section).value_or(
                QStringLiteral("Validation failed for ") + (key.isEmpty() ? QStringLiteral("section") : key) +
                QLatin1Char('.')));
        }
        return Unit{};
    }
    for (const QJsonObject& section : sections)
        if (const std::optional<QString> message = sectionValidationMessage(section))
            return ServerFailure(*message);
    return ServerFailure(QStringLiteral("User profile section update failed."));
}

Result<Unit> userSectionChecked(const ApiResponse& reply, UserSectionCheck check) {
    if (check == UserSectionCheck::validating)
        return userSectionValidated(reply);
    if (check == UserSectionCheck::trigger) {
        // The section's own verdict does not fail a trigger save: only the plain check can.
        if (userSectionValidated(reply).isOk())
            return Unit{};
    }
    const Result<QJsonObject> root = userDetailsRoot(reply, detailsFallback());
    if (root.isFailure())
        return root.failure();
    return Unit{};
}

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
        if (!wanted.isEmpty() && (wanted == letters || wanted == letters + u'S' || wanted + u'S' == letters)) {
            name = QLatin1String(candidate);
            break;
        }
    }
    if (name == u"CE/PE")
        return name;
    return name.trimmed().toUpper().replace(QLatin1Char(' '), QLatin1Char('_'));
}

void UserDetailsRemoteDataSource::clearDetailsCache(const QString& userId) {
    m_cache.remove(userId.trimmed());
}

QCoro::Task<> UserDetailsRemoteDataSource::runRead(QString key, std::shared_ptr<UserDetailsFlight> flight) {
    QPointer<UserDetailsRemoteDataSource> self(this);
    auto request = m_api.getApi(UsersEndpoints(m_endpoints).userDetails(key));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> root = userDetailsRoot(reply, detailsFallback());
    if (root.isFailure()) {
        flight->result = Result<UserDetailsFlight::Read>(root.failure());
        // Only this read leaves: a newer one under the same id (after a clear) stays.
        if (self && self->m_cache.value(key) == flight)
            self->m_cache.remove(key);
    } else {
        flight->result = UserDetailsFlight::Read{root.value(), UserDetailsDataModel::fromMap(root.value())};
    }
    Q_EMIT flight->finished();
}

QCoro::Task<Result<UserDetailsFlight::Read>> UserDetailsRemoteDataSource::fetchCached(QString userId) {
    const QString key = userId.trimmed();
    std::shared_ptr<UserDetailsFlight> flight = m_cache.value(key);
    if (!flight) {
        flight = std::make_shared<UserDetailsFlight>();
        m_cache.insert(key, flight);
        [[maybe_unused]] auto reading = runRead(key, flight);
    }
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
    if (keys.isEmpty())
        co_return std::optional<UserDetailsForEdit>();
    co_return std::optional<UserDetailsForEdit>(UserDetailsForEdit{keys, read.value().model});
}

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
    UserDetailsParentConstraints out{
        sections.personalDetails, sections.triggerSettings, sections.exchangeSettings,
        parseBrokerageSettingConstraints(read.value().rawData.value(QLatin1String("sections")).toObject()),
        sections.profitLossSharing};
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
    Result<Unit> checked = userSectionChecked(reply, update.check);
    // A save that passed changes what the user's details read: the next read asks again.
    if (checked.isOk() && self)
        self->clearDetailsCache(userId);
    co_return checked;
}

QCoro::Task<Result<UserBrokerageUpdateOutcome>>
UserDetailsRemoteDataSource::updateBrokerageSection(QString userId, QJsonObject payload) {
    QPointer<UserDetailsRemoteDataSource> self(this);
    auto request =
        m_api.updateSpecificApi(UsersEndpoints(m_endpoints).userSection(userId, QStringLiteral("brokerage_settings")),
                                QJsonValue(QJsonObject{{"payload", payload}}));
    const ApiResponse reply = co_await request;
    const Result<Unit> checked = userSectionValidated(reply);
    if (checked.isFailure())
        co_return checked.failure();
    UserBrokerageUpdateOutcome outcome;
    if (!self) {
        co_return outcome;
    }
    self->clearDetailsCache(userId);
    auto reading = self->fetchCached(userId);
    const Result<UserDetailsFlight::Read> read = co_await reading;
    if (read.isFailure())
        outcome.rereadFailure = read.failure();
    else
        outcome.entries = read.value().model.sections.brokerageSettings;
    co_return outcome;
}

QCoro::Task<Result<RentalQuota>> UserDetailsRemoteDataSource::getRentalQuota(QString userId) {
    auto request = m_api.getApi(UsersEndpoints(m_endpoints).userRentalQuota(userId));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> root = userDetailsRoot(reply, detailsFallback());
    if (root.isFailure())
        co_return root.failure();
    co_return RentalQuota::fromMap(root.value());
}

QCoro::Task<Result<Unit>> UserDetailsRemoteDataSource::updateRentalQuota(QString userId,
                                                                         UpdateRentalQuotaRequest request) {
    auto sending = m_api.putApi(UsersEndpoints(m_endpoints).userRentalQuota(userId), QJsonValue(request.toJson()));
    const ApiResponse reply = co_await sending;
    const Result<QJsonObject> root = userDetailsRoot(reply, detailsFallback());
    if (root.isFailure())
        co_return root.failure();
    co_return Unit{};
}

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
    const QString fallback = QStringLiteral("Failed to import spread settings CSV.");
    QString path = QDir::fromNativeSeparators(filePath.trimmed());
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString fileName = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    if (fileName.isEmpty())
        co_return ServerFailure(QStringLiteral("Invalid CSV file path."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return ServerFailure(QStringLiteral("Cannot read ") + fileName + QStringLiteral(": ") + file.errorString());
    auto request = m_api.postMultipartApi(UsersEndpoints(m_endpoints).userSpreadSettingsImportCsv(userId),
                                          spreadImportForm(fileName, file.readAll(), spreadExchangeCode(exchangeName)));
    const ApiResponse reply = co_await request;
    if (!reply.data.isObject())
        co_return ServerFailure(QStringLiteral("The spread import reply is not a JSON object."));
    const QJsonObject body = reply.data.toObject();
    const QString message = ApiJsonHelpers::apiMessage(body).value_or(fallback);
    const int status = reply.status();
    if (status < 200 || status > 299 || body.value(QLatin1String("success")) != QJsonValue(true))
        co_return ServerFailure(message);
    const QJsonObject data = body.value(QLatin1String("data")).toObject();
    QJsonValue saved = data.value(QLatin1String("saved_count"));
    if (saved.isUndefined() || saved.isNull())
        saved = data.value(QLatin1String("savedCount"));
    if (saved.isUndefined() || saved.isNull())
        co_return UserDetailsSpreadSettingsImportResult{0};
    const std::optional<qint64> savedCount = saved.isDouble() ? checkedWholeNumber(saved.toDouble()) : std::nullopt;
    if (!savedCount)
        co_return ServerFailure(QStringLiteral("The spread import's saved count is not a number."));
    co_return UserDetailsSpreadSettingsImportResult{*savedCount};
}

} // namespace brakenvale
