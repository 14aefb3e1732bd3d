#pragma once

#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/account_stream_records.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace brakenvale {

// The credit summary of a credit history reply (zeros when it has none).
struct CreditHistorySummary {
    double totalReceived = 0;
    double totalSent = 0;
    double totalWithdrawn = 0;
    // The movements' signed amounts summed, every row of the query counted (loaded or not):
    // what was received less what was sent and withdrawn, exactly to the four places.
    double netAmount() const;
    bool operator==(const CreditHistorySummary&) const = default;
};

// One page of the credit history.
struct CreditHistoryPage {
    QList<CreditHistory> items{}; // newest first, as the server orders them
    int totalRecordCount = 0;
    int pageNumber = 1;
    bool hasNextPage = false;
    CreditHistorySummary summary{};
    bool operator==(const CreditHistoryPage&) const = default;
};

namespace credit_history {

// The one key of a movement as the list holds it, a page's row and a live row alike: the
// movement's id on the server and its side ("77-c" the credit of movement 77, "77-d" its debit).
QString movementKey(const QString& movementId, bool isCredit);

// One "/wallet/transactions" record as a row, keyed by movementKey of its id and side; `now`
// stands in for a time that does not read.
CreditHistory fromApiRecord(const QJsonObject& record, const QDateTime& now = QDateTime::currentDateTime());
// The reply root's page; none when "data" is no object.
std::optional<CreditHistoryPage> pageFromApiRoot(const QJsonObject& root);

// The row a live credit message makes for the list shown: with a profile chosen (above 0) its
// side of the movement, else the unfiltered row; none for a type the history does not list, an
// amount below 0.0001 and a profile that is neither side. Keyed by movementKey of the side's entry
// id, else the transaction's id: the key of the page's row of the same movement.
std::optional<CreditHistory> liveRow(const WalletCreditStreamMessage& message, std::optional<qint64> profileId,
                                     const QString& userName, const QDateTime& now = QDateTime::currentDateTime());
// The balance the list shows now: the newest row's balance when above 0.0001, else the sum of
// every amount (`rows` newest first; `newest` and `sum` the same for rows held elsewhere).
double runningBalance(const QList<CreditHistory>& rows);
double runningBalance(const CreditHistory* newest, double sum);
// A wallet snapshot of the chosen profile whose credit balance moved: the row of the difference;
// none for another profile, another reason or a balance already shown.
std::optional<CreditHistory> snapshotRow(const WalletUpdatedStreamMessage& snapshot, std::optional<qint64> profileId,
                                         const QString& userName, double runningBalance,
                                         const QDateTime& now = QDateTime::currentDateTime());

// A sum of amounts in whole ten-thousandths (the four places amounts carry), so that many rows
// add up exactly (ten times 0.1 is 1) at the cost of an integer addition per row.
class AmountSum {
public:
    void add(double amount);
    double total() const;

private:
    __extension__ __int128 m_units = 0;
};
double sumAmounts(const QList<CreditHistory>& rows);
// An amount as the table shows it: a whole amount without decimals (1500, -200), otherwise up
// to four places without trailing zeros (12.5, 3.1416).
QString amountText(double amount);
// The total spelt out on the Indian scale ("One thousand three hundred"); the two-decimal text
// when it does not spell.
QString totalInWords(double total);

} // namespace credit_history

} // namespace brakenvale
