#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale::operations {

// One trading server of the firm as the server page lists it.
struct ServerEntity {
    QString id{};
    // 1-based position among the reply's record objects.
    int index = 0;
    QString serverName{};
    // A URL or an upload path; empty when the server has no logo.
    QString logo{};
    // Ready for display ("dd/MM/yy | hh:mm a" in local time, or the text as sent).
    QString updatedOn{};
    QString updatedBy{};
    bool status = false;

    bool operator==(const ServerEntity&) const = default;
};

// Reads one wire record; `index` is the caller's count of record objects.
ServerEntity serverFromApiRecord(const QJsonObject& record, int index);
// The wire form: "id", "serverName", "logo", "updatedOn", "updatedBy", "status".
QJsonObject serverToJson(const ServerEntity& server);

// The change time of a record, formatted: the first usable of the updated, then created keys.
QString serverRecordTimestamp(const QJsonObject& record);
// Who changed the record last: a text, or a user object's username or first and last name.
QString serverRecordUser(const QJsonObject& record);

// Logo files: PNG or JPEG, at most 1 MB.
inline constexpr qint64 kServerLogoMaxBytes = 1'048'576;

// A file as the picker hands it over: on disk (a path), or only in memory (its bytes).
struct PickedLogoFile {
    QString path{};
    QString name{};
    std::optional<QByteArray> bytes{};
    qint64 size = 0;
};

bool isAllowedServerLogoExtension(const QString& path);
// The size is tested first; the file's size comes from its metadata, never from reading it.
std::optional<QString> validateServerLogoFile(const QString& path);
std::optional<QString> validateServerLogoPlatformFile(const PickedLogoFile& file);
// "image/png" for ".png", "image/jpeg" for anything else.
QString serverLogoMediaTypeForPath(const QString& path);

// A file on disk for a picked logo: its own path when it lies on disk, else its bytes written to
// this run's private folder (owner-only) as "server_logo_" + the name's last component; none when
// there is neither. A copy is the caller's to remove with `discardMaterializedLogo` after upload.
std::optional<QString> materializeLogoFileForUpload(const PickedLogoFile& file);
// Removes `path` when it is a copy made by `materializeLogoFileForUpload`; any other file stays.
void discardMaterializedLogo(const QString& path);
// The private folder of this run's copies (created on first use).
QString materializedLogoFolder();

} // namespace brakenvale::operations
