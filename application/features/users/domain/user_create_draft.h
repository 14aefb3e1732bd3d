#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// One section of a server draft: its key (for example "personal_details") and what was saved.
struct UserCreateDraftSection {
    QString id{};
    QString sectionKey{};
    QJsonObject payload{};
    bool isValid = false;
    bool operator==(const UserCreateDraftSection&) const = default;
};

// The server's draft of a user under creation, as every draft call answers it. The created ids
// are set once a submission made the user (none before, and none when the server named none).
struct UserCreateDraft {
    QString id{};
    QString role{};
    QString status{};
    QString currentStep{};
    QStringList completedSteps{};
    qint64 version = 0;
    bool isValid = false;
    QList<UserCreateDraftSection> sections{};
    // As the server sent it: "issues", "missing_sections", "invalid_sections".
    std::optional<QJsonObject> validationErrors{};
    std::optional<qint64> createdAuthUserId{};
    std::optional<qint64> createdProfileId{};
    std::optional<qint64> createdLoginId{};

    // The payload of the first section saved under `key`; none when no section has that key.
    std::optional<QJsonObject> sectionPayload(const QString& key) const {
        for (const UserCreateDraftSection& section : sections)
            if (section.sectionKey == key)
                return section.payload;
        return std::nullopt;
    }
    bool operator==(const UserCreateDraft&) const = default;
};

// A draft's spread settings read from a CSV file: the draft afterwards and how many rows the
// server kept.
struct SpreadSettingsImportResult {
    UserCreateDraft draft{};
    qint64 savedCount = 0;
    bool operator==(const SpreadSettingsImportResult&) const = default;
};

} // namespace brakenvale
