#pragma once

#include "features/trade_settings/domain/group_records.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace brakenvale {
class FilePickerDialog;
}

namespace brakenvale::trade_settings {

class GroupBloc;

// An exchange the add form offers: its id and display name.
struct GroupExchangeOption {
    QString exchangeId{};
    QString name{};
    bool operator==(const GroupExchangeOption&) const = default;
};

// The group page's dialogs. Each only sends its change to the page's state holder and closes;
// the outcome comes back as the holder's one-shot message, which the page shows.
struct GroupDialogs {
    // "Add Group": the exchange (a dropdown, or fixed inside an exchange), the name, "Default
    // Group" and "Hide". No options: a warning and no dialog.
    static void openCreate(GroupBloc* bloc, QWidget* context, const QList<GroupExchangeOption>& options,
                           bool exchangeLocked, const std::optional<QString>& initialExchangeId);
    // "Edit Group": the name and "Default Group"; the hidden flag goes back as it was.
    static void openEdit(GroupBloc* bloc, QWidget* context, const Group& group, const QString& exchangeId,
                         const QString& exchangeName, const std::optional<QString>& reloadExchangeId,
                         const std::optional<QString>& reloadExchangeName);
    // "Edit symbol": the name and the four limits, each a whole number.
    static void openEditSymbol(GroupBloc* bloc, QWidget* context, const GroupSymbol& symbol);
    // "Import Group Data": a CSV file of limits for one group.
    static void openImport(GroupBloc* bloc, QWidget* context, FilePickerDialog* picker,
                           const std::optional<QString>& exchangeId, const std::optional<QString>& groupId,
                           const std::optional<QString>& exchangeName, const std::optional<QString>& groupName);

    // "Import Group Data — NSE / Weekly", with one name or none as given.
    static QString importTitle(const std::optional<QString>& exchangeName, const std::optional<QString>& groupName);
    // The trimmed, lower-cased name ends in ".csv".
    static bool isCsvFileName(const QString& name);
    // A limit as typed: a whole number (sign allowed), none for a blank or anything else.
    static std::optional<qint64> limitOf(const QString& text);
};

} // namespace brakenvale::trade_settings
