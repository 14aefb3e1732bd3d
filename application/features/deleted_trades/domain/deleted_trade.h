#pragma once

#include "core/widgets/desktop/table/view_table_column.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/stream_sequence_deduper.h"
#include "features/order_books/domain/order_book_rows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// One row of the deleted trades book: the administrators' order row with the deletion's reason
// (`reason`), the deleting user (`actedBy`) and its time (`actedAt`); its type is "Deleted".
struct DeletedTrade : AdminOrderRow {};

// The filters the deleted trades book applies locally (the symbol reaches the server).
struct DeletedTradeFilters {
    QDate startDate{};
    QDate endDate{};
    std::optional<QString> user{};
    std::optional<QString> exchange{};
    std::optional<QString> symbol{};
};

struct DeletedTradeTotals {
    int totalRecords = 0;
    bool hasNextPage = false;
    bool operator==(const DeletedTradeTotals&) const = default;
};

class DeletedTradeRules {
public:
    static constexpr int kPageSize = 100;
    // The user types of the filter bar, in this order.
    static QStringList userTypes() { return {QStringLiteral("Master"), QStringLiteral("Client")}; }

    static DeletedTrade fromOrderRecord(const OrderRecord& record, const QDateTime& now = QDateTime::currentDateTime());
    // The count after a page: `rows` held, `pageRows` brought by the page, the page's total and
    // has-next flag. A short page, or rows reaching the total, is believed over the total.
    static DeletedTradeTotals pageTotals(int rows, int pageRows, int pageTotal, bool pageHasNext);
    // The day inside the range, the user equal (case kept), the exchange equal ignoring case
    // (a row without an exchange passes).
    static bool passesLocal(const DeletedTrade& row, const DeletedTradeFilters& filters);
    // The live rule: the day inside the range, user, exchange and symbol equal ignoring case.
    static bool passesLive(const DeletedTrade& row, const DeletedTradeFilters& filters);
    // The row of an order message when it deletes or reverses a trade: the kind deleted, or the
    // status "DELETED" or "REVERSED"; never a rejection.
    static std::optional<DeletedTrade> liveRow(const OrderStreamMessage& message);
};

// Order messages delivered twice are applied once.
using OrderStreamDeduper = StreamSequenceDeduper;

} // namespace brakenvale
