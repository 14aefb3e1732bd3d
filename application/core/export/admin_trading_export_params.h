#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The filters of one server-side export, in the order they go into the request.
struct AdminTradingExportParams {
    QString type{};                // "rejection_logs", "cancelled_orders", "pending_orders", "deals", "trades",
                                   // "net_position" or "user_wise_pnl"
    QString format{};              // "xlsx" or "pdf"
    std::optional<QString> from{}; // "yyyy-MM-dd"
    std::optional<QString> to{};
    std::optional<int> profileId{}; // sent only when at least 1
    QList<int> exchangeIds{};
    QStringList exchangeNames{};
    QList<int> symbolIds{};
    QStringList symbols{};
    QStringList orderTypes{}; // the server's form: "MARKET", "LIMIT", "SL", "SL-M", "SL-L", ...

    bool operator==(const AdminTradingExportParams&) const = default;
};

// The export URL under `apiBase`: "/admin/trading/export?" then type and format (always),
// from and to (both non-blank), profile_id (at least 1), then the non-empty lists, joined by
// "&" in that order; texts are percent-encoded, list items joined by ",".
QString adminTradingExportUrl(const QString& apiBase, const AdminTradingExportParams& params);

} // namespace brakenvale
