#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/operations/domain/message_setting_record.h"

#include <QSet>

#include <memory>

namespace brakenvale::operations {

struct OperationsMessageState {
    int activeTab = 0;
    QString rollType = QStringLiteral("Client");
    QString languageCode = QStringLiteral("ENGLISH");
    QString pushPriority = QStringLiteral("high");
    QSet<QString> pushTargetRoles{QStringLiteral("CLIENT")};
    LoadStatus status = LoadStatus::initial;
    std::optional<QString> message{};
    // The post told was made by an earlier press of the form (the server gave its answer again):
    // `message` says so in place of the server's words.
    bool postedByEarlierPress = false;

    bool operator==(const OperationsMessageState&) const = default;
};

struct ChangeMessageTabEvent {
    int tab = 0;
};
struct ChangeRollTypeEvent {
    QString rollType{};
};
struct UpdateMessageEvent {
    int tab = 0;
    QString body{};
    QString title{};
    QString rollType{};
    QString languageCode = QStringLiteral("ENGLISH");
    bool operator==(const UpdateMessageEvent&) const = default;
};

// The Message page's tabs and its announcement form: an update posts one message setting of the
// tab's section ("announcement" with its audience, sequence 1). A second update while one is
// under way is ignored, so a repeated press posts once.
class OperationsMessageBloc final
    : public Bloc<OperationsMessageState, ChangeMessageTabEvent, ChangeRollTypeEvent, UpdateMessageEvent> {
    Q_OBJECT
public:
    explicit OperationsMessageBloc(std::shared_ptr<MessageSettingsRemoteDataSource> writes, QObject* parent = nullptr);

    // "all", "master", else "client".
    static QString audienceTypeFromRollLabel(const QString& label);

private:
    std::shared_ptr<MessageSettingsRemoteDataSource> m_writes;
};

} // namespace brakenvale::operations
