#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <variant>

class QWidget;

namespace brakenvale::symbol_settings {

// What the edit dialog's fields hold when "Update" is pressed.
struct SymbolEditEntries {
    QString title{};
    QString symbol{};
    QString imageUrl{};
    QString lotSize{};
    QString tickSize{};
    QString tradeAttribute{};
    bool allowTrade = false;
    bool defaultInWatchlist = false;
    QString status{};
};

// The "Symbol Edit - X" dialog: titles, image, lot and tick size, trade attribute, the two flags
// and the status of one symbol. It only builds the edited record; the opener sends it. The cut
// time is shown read-only (the edit body does not carry it) and the contract dates travel
// unchanged, so a date the reader could not parse is never cleared by an unrelated edit.
class SymbolEditDialog {
public:
    // `onSave` receives the edited record and answers whether the dialog closes; "Update" shows
    // "Updating…" and takes no press until it has answered.
    using OnSave = std::function<QCoro::Task<bool>(SymbolSetting edited)>;

    static void show(QWidget* context, const SymbolSetting& setting, OnSave onSave);
    static QString title(const SymbolSetting& setting);

    // The edited record, or the message that refuses the entries: the texts trimmed, a lot size
    // that is no number is refused rather than saved as 0.
    static std::variant<SymbolSetting, QString> edited(const SymbolSetting& setting, const SymbolEditEntries& entries);
};

} // namespace brakenvale::symbol_settings
