#include "features/operations/domain/server_record.h"

#include "core/utils/json_readers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>

namespace brakenvale::operations {

namespace {

QString serverFirstUsableTime(const QJsonObject& record) {
    static const char* const keys[] = {"updated_at", "updatedAt", "updated_on", "updatedOn",
                                       "created_at", "createdAt", "created_on", "createdOn"};
    for (const char* key : keys) {
        const QJsonValue value = record.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            continue;
        const QString text = (value.isString() ? value.toString() : jsonScalarText(value)).trimmed();
        if (!text.isEmpty() && text != u"null")
            return text;
    }
    return QString();
}

bool serverUserPresent(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return false;
    if (value.isString())
        return !value.toString().trimmed().isEmpty();
    if (value.isObject())
        return !value.toObject().isEmpty();
    if (value.isArray())
        return !value.toArray().isEmpty();
    return !jsonScalarText(value).trimmed().isEmpty();
}

QString serverLastComponent(const QString& path) {
    QString normalised = path;
    normalised.replace(u'\\', u'/');
    return normalised.section(u'/', -1);
}

QString serverLowerExtension(const QString& path) {
    const QString name = serverLastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

std::optional<QString> serverLogoRules(qint64 size, const QString& name) {
    if (size > kServerLogoMaxBytes)
        return QStringLiteral("Logo must be a PNG or JPEG image of 1 MB or less.");
    if (!isAllowedServerLogoExtension(name))
        return QStringLiteral("Logo must be a .png, .jpg, or .jpeg file.");
    return std::nullopt;
}

QTemporaryDir& serverLogoCopies() {
    // One owner-only folder per run, removed with the process.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/brakenvale-logos-XXXXXX"));
    return folder;
}

} // namespace

QString serverRecordTimestamp(const QJsonObject& record) {
    const QString text = serverFirstUsableTime(record);
    if (text.isEmpty())
        return QString();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return text;
    if (parsed.date().year() <= 1)
        return QString();
    return QLocale::c().toString(parsed.toLocalTime(), QStringLiteral("dd/MM/yy | hh:mm AP"));
}

QString serverRecordUser(const QJsonObject& record) {
    static const char* const keys[] = {"updated_by", "updatedBy", "created_by", "createdBy"};
    for (const char* key : keys) {
        const QJsonValue value = record.value(QLatin1String(key));
        if (!serverUserPresent(value))
            continue;
        if (value.isString())
            return value.toString().trimmed();
        if (value.isObject()) {
            const QJsonObject user = value.toObject();
            const QString username = jsonScalarText(user.value(QLatin1String("username"))).trimmed();
            if (!username.isEmpty())
                return username;
            const QString first = jsonScalarText(user.value(QLatin1String("first_name"))).trimmed();
            const QString last = jsonScalarText(user.value(QLatin1String("last_name"))).trimmed();
            return QString(first + u' ' + last).trimmed();
        }
        return QString();
    }
    return QString();
}

ServerEntity serverFromApiRecord(const QJsonObject& record, int index) {
    ServerEntity server;
    server.id = jsonScalarText(record.value(QLatin1String("id")));
    const QJsonValue name = record.contains(QLatin1String("server_name")) ? record.value(QLatin1String("server_name"))
                                                                          : record.value(QLatin1String("serverName"));
    server.serverName = jsonScalarText(name);
    server.logo = jsonScalarText(record.value(QLatin1String("logo")));
    const QJsonValue status = record.value(QLatin1String("status"));
    server.status = status.isBool() ? status.toBool() : jsonScalarText(status).toUpper() == u"ACTIVE";
    server.updatedOn = serverRecordTimestamp(record);
    server.updatedBy = serverRecordUser(record);
    server.index = index;
    return server;
}

QJsonObject serverToJson(const ServerEntity& server) {
    return QJsonObject{{QStringLiteral("id"), server.id},
                       {QStringLiteral("serverName"), server.serverName},
                       {QStringLiteral("logo"), server.logo},
                       {QStringLiteral("updatedOn"), server.updatedOn},
                       {QStringLiteral("updatedBy"), server.updatedBy},
                       {QStringLiteral("status"), server.status}};
}

bool isAllowedServerLogoExtension(const QString& path) {
    const QString extension = serverLowerExtension(path);
    return extension == u".png" || extension == u".jpg" || extension == u".jpeg";
}

std::optional<QString> validateServerLogoFile(const QString& path) {
    return serverLogoRules(QFileInfo(path).size(), path);
}

std::optional<QString> validateServerLogoPlatformFile(const PickedLogoFile& file) {
    return serverLogoRules(file.size, file.name);
}

QString serverLogoMediaTypeForPath(const QString& path) {
    return serverLowerExtension(path) == u".png" ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
}

QString materializedLogoFolder() {
    QTemporaryDir& folder = serverLogoCopies();
    return folder.isValid() ? folder.path() : QString();
}

std::optional<QString> materializeLogoFileForUpload(const PickedLogoFile& file) {
    if (!file.path.isEmpty() && QFileInfo(file.path).isFile())
        return file.path;
    if (!file.bytes)
        return std::nullopt;
    const QString folder = materializedLogoFolder();
    if (folder.isEmpty())
        return std::nullopt;
    QString name = serverLastComponent(file.name);
    // A name that climbs out of the folder is no name.
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("logo.png");
    const QString target = folder + QStringLiteral("/server_logo_") + name;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::nullopt;
    if (out.write(*file.bytes) != file.bytes->size() || !out.flush()) {
        out.remove();
        return std::nullopt;
    }
    out.close();
    return target;
}

void discardMaterializedLogo(const QString& path) {
    const QString folder = materializedLogoFolder();
    if (path.isEmpty() || folder.isEmpty())
        return;
    if (QFileInfo(path).absolutePath() == QFileInfo(folder).absoluteFilePath())
        QFile::remove(path);
}

} // namespace brakenvale::operations
