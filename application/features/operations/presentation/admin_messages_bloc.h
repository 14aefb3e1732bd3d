#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/operations/domain/message_setting_record.h"

#include <memory>
#include <variant>

namespace brakenvale::operations {

struct LoadAdminMessages {
    QString languageCode;
};
struct CreateAdminMessage {
    QString languageCode;
    QString title;
    QString content;
    qint64 sequence = 1;
};
struct UpdateAdminMessage {
    QString id;
    QString languageCode;
    QString title;
    QString content;
    qint64 sequence = 1;
};
struct DeactivateAdminMessage {
    QString id;
    QString languageCode;
};

struct AdminMessagesLoaded;
using AdminMessagesLoading = StateLoading<AdminMessagesLoaded>;
// The list is known. Saving, success and failure are loaded states too: their items are listed.
struct AdminMessagesLoaded {
    QList<MessageSettingRecordModel> items;
    QString languageCode;
    bool operator==(const AdminMessagesLoaded&) const = default;
};
struct AdminMessagesSaving : AdminMessagesLoaded {
    bool operator==(const AdminMessagesSaving&) const = default;
};
struct AdminMessagesSaveSuccess : AdminMessagesLoaded {
    QString message;
    bool operator==(const AdminMessagesSaveSuccess&) const = default;
};
struct AdminMessagesSaveFailure : AdminMessagesLoaded {
    QString message;
    bool operator==(const AdminMessagesSaveFailure&) const = default;
};
struct AdminMessagesError {
    QString message;
    QString languageCode;
    bool operator==(const AdminMessagesError&) const = default;
};

using AdminMessagesState = std::variant<AdminMessagesLoading, AdminMessagesLoaded, AdminMessagesSaving,
                                        AdminMessagesSaveSuccess, AdminMessagesSaveFailure, AdminMessagesError>;

// The loaded part of a state (loaded, saving, success, failure), or none.
const AdminMessagesLoaded* adminMessagesLoadedPart(const AdminMessagesState& state);

// The administrator messages: every message setting of the type "message" (inactive ones too),
// highest sequence first, and the writes, each followed by a fresh read. A failed write, or a
// failed read after it, keeps the list shown before. Only the latest read lands; a write sent
// while another is saving is ignored, so a repeated press saves once.
class AdminMessagesBloc final : public Bloc<AdminMessagesState, LoadAdminMessages, CreateAdminMessage,
                                            UpdateAdminMessage, DeactivateAdminMessage> {
    Q_OBJECT
public:
    AdminMessagesBloc(std::shared_ptr<MessageSettingsListRemoteDataSource> list,
                      std::shared_ptr<MessageSettingsRemoteDataSource> writes, QObject* parent = nullptr);

    // The error's display text without its first "Exception: ".
    static QString strippedErrorText(const QString& display);

private:
    using Write = std::function<QCoro::Task<Result<QString>>()>;
    QCoro::Task<> runWrite(QString languageCode, Write write, Emitter<AdminMessagesState> emit);
    QCoro::Task<Result<QList<MessageSettingRecordModel>>> readAll();

    std::shared_ptr<MessageSettingsListRemoteDataSource> m_list;
    std::shared_ptr<MessageSettingsRemoteDataSource> m_writes;
    bool m_writing = false;
};

} // namespace brakenvale::operations
