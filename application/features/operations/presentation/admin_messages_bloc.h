#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/operations/domain/message_setting_record.h"

#include <memory>
#include <optional>

namespace brakenvale::operations {

struct LoadAdminMessages {
    QString languageCode{};
};
struct CreateAdminMessage {
    QString languageCode{};
    QString title{};
    QString content{};
    qint64 sequence = 1;
};
struct UpdateAdminMessage {
    QString id{};
    QString languageCode{};
    QString title{};
    QString content{};
    qint64 sequence = 1;
};
struct DeactivateAdminMessage {
    QString id{};
    QString languageCode{};
};

// The messages shown in a language, and where their load and their latest write stand. A write
// keeps the messages it found listed while it saves (`saving`), then lists them with its outcome.
struct AdminMessagesState {
    LoadStatus status = LoadStatus::initial;
    QList<MessageSettingRecordModel> items{};
    QString languageCode{};
    bool saving = false;
    std::optional<QString> savedMessage{}; // the write just ended well, with the server's words
    // The write told was done by an earlier press of the form (the server gave its answer again):
    // `savedMessage` says so in place of the server's words.
    bool savedByEarlierPress = false;
    std::optional<QString> saveFailureMessage{}; // the write, or the read after it, just failed
    std::optional<QString> errorMessage{};       // set only with LoadStatus::failure
    bool operator==(const AdminMessagesState&) const = default;
};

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
    // `earlierDeed` is what the write does, told when its answer was an earlier press's.
    QCoro::Task<> runWrite(QString languageCode, QString earlierDeed, Write write, Emitter<AdminMessagesState> emit);
    QCoro::Task<Result<QList<MessageSettingRecordModel>>> readAll();

    std::shared_ptr<MessageSettingsListRemoteDataSource> m_list;
    std::shared_ptr<MessageSettingsRemoteDataSource> m_writes;
    bool m_writing = false;
};

} // namespace brakenvale::operations
