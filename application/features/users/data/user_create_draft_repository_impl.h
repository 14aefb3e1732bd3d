#pragma once

#include "core/utils/write_watchers.h"
#include "features/users/domain/user_create_draft_repository.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace brakenvale {

class UserCreateDraftRemoteDataSource;

// The draft calls as values: the interface's own refusals read "Exception: " and the reason;
// a reply of the wrong shape or an unreadable file gives its own reason.
class UserCreateDraftRepositoryImpl final : public UserCreateDraftRepository {
public:
    explicit UserCreateDraftRepositoryImpl(std::shared_ptr<UserCreateDraftRemoteDataSource> remote)
        : m_remote(std::move(remote)) {}

    QCoro::Task<Result<UserCreateDraft>> createDraft(QString currentStep, QString role) override;
    QCoro::Task<Result<UserCreateDraft>> saveSection(QString draftId, UserCreateDraftSectionKind section,
                                                     QJsonObject body) override;
    QCoro::Task<Result<UserCreateDraft>> validateDraft(QString draftId) override;
    QCoro::Task<Result<UserCreateDraft>> submitDraft(QString draftId) override;
    QCoro::Task<Result<SpreadSettingsImportResult>> importSpreadSettingsCsv(QString draftId, QString exchangeName,
                                                                            QString filePath) override;
    void watchCreates(QObject* receiver, std::function<void()> created) override;

private:
    std::shared_ptr<UserCreateDraftRemoteDataSource> m_remote;
    // Held by every submit while it runs, so that one ending after the repository went still
    // tells the watchers left.
    std::shared_ptr<WriteWatchers> m_watchers = std::make_shared<WriteWatchers>();
};

} // namespace brakenvale
