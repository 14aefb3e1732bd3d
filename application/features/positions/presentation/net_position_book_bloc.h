#pragma once

#include "core/errors/result.h"
#include "core/state/cubit.h"
#include "core/state/load_states.h"
#include "core/state/paged_list_loader.h"
#include "core/state/request_generation.h"
#include "core/widgets/desktop/screens/screen_filters.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/positions/domain/net_position_book_read.h"
#include "features/positions/domain/position_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

class PositionsRepository;

// What the net positions book holds of its reads: the last rows read with their header totals,
// the account summary and the chosen user's totals (kept through a reload or a failed read, as a
// live book keeps what it shows), and the outcomes of its actions.
struct NetPositionBookState {
    LoadStatus status = LoadStatus::initial;
    std::optional<NetPositionsResult> result{};
    std::optional<PositionSummary> summary{};
    std::optional<NetPositionUserTotals> userTotals{};
    std::optional<QString> errorMessage{};
    // What the last square-off of every profit or loss position came to, to be told; `notices`
    // counts them, so the same words told twice are two notices.
    QString notice{};
    bool noticeOk = false;
    int notices = 0;
    // The actions that changed the positions so far: the book reads itself again after each.
    int changes = 0;
    bool operator==(const NetPositionBookState&) const = default;
};

// The net positions book's reads and actions: the load the book's table pages through, the quiet
// read again after live messages, the square-off and roll-over of chosen positions and of every
// profit or loss position. Each read is the latest of its kind or left (a load and a quiet read
// each keep a generation); after every wait the holder goes on only while it lives.
// `positions` must outlive the holder.
class NetPositionBookBloc final : public Cubit<NetPositionBookState> {
    Q_OBJECT
public:
    explicit NetPositionBookBloc(PositionsRepository* positions, QObject* parent = nullptr);
    // Lets go of the rows held on a worker: a broker's book holds tens of thousands of positions,
    // which held the UI thread as the book closed.
    void letGoOfRowsOffThread();

    // One page of the book's rows under `filters` (a client's own open positions, else the net
    // summary in reach, with the chosen user's totals): the whole book is its first page.
    QCoro::Task<Result<ListPage<NetPosition>>> load(bool isClient, ScreenFilters filters, int page);
    // The book read again without a loading state, for the book to take once it finds the read
    // still wanted; none when the read failed, a newer one began or the holder closed meanwhile.
    QCoro::Task<std::optional<NetPositionBookRead>> resync(bool isClient, ScreenFilters filters);

    // Takes what a read gave (a summary not given keeps the last one). For a client, a wallet
    // snapshot that came while the latest read again was out is laid over it.
    void take(const NetPositionsResult& result, std::optional<PositionSummary> summary,
              std::optional<NetPositionUserTotals> userTotals);
    // A staff row moved by a message: the header totals move by its realised P&L and brokerage.
    void moveStaffTotals(double realised, double brokerage);
    // The session's own wallet snapshot: the summary and, for a client, the header totals, also
    // over a read that was out when it came (the read may be from before it).
    void applyWallet(const WalletUpdatedStreamMessage& message, bool isClient);

    // Closes or rolls the positions by id; a success counts as a change.
    QCoro::Task<Result<BulkClosePositionsResult>> squareOff(QList<qint64> positionIds);
    QCoro::Task<Result<BulkRolloverPositionsResult>> rollOver(QList<qint64> positionIds);
    // Closes every "profit" or "loss" position in one request and gives its outcome as a notice;
    // a change when any closed.
    QCoro::Task<Result<BulkClosePositionsResult>> squareOffAll(QString squareOffFilter);

private:
    void takeRead(const NetPositionsResult& result, std::optional<PositionSummary> summary,
                  std::optional<NetPositionUserTotals> userTotals, quint64 walletsBefore);

    PositionsRepository* m_positions = nullptr;
    // A client's latest wallet snapshot and how many came; a read counts them as it begins.
    std::optional<WalletUpdatedStreamMessage> m_clientWallet{};
    quint64 m_clientWallets = 0;
    quint64 m_resyncWalletsBefore = 0;
    RequestGeneration m_loads{this};
    RequestGeneration m_resyncs{this};
};

} // namespace brakenvale
