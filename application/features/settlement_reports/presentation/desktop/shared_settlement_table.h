#pragma once

#include "core/widgets/desktop/table/table_column_description.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QFont;
class QLabel;

namespace brakenvale {

class ViewDataTable;

// One user of a settlement card, read once from the caller's row by its readers.
struct SettlementCardRow {
    QString userId{};
    QString username{};
    QString userType{};
    double share = 0;
    double pnl = 0;
    double middle = 0;
    double interest = 0;
    double brokerFee = 0;
    double total = 0;
    QString label{}; // the name as the card shows it
    bool master = false;
};

// One column of a card: its cells, and what the card shows of it beyond the table, its footer
// cell and the tooltip over a cell.
struct SettlementCardColumn {
    TableColumnDescription<SettlementCardRow> table{};
    // The footer's cell: the rows' exact sum of this figure; none: the footer's heading, "TOTAL".
    double SettlementCardRow::*footerSum = nullptr;
    // The card's total, whose footer cell is bolder and in the side's tone.
    bool total = false;
    // The tooltip over the row's cell `cellWidth` wide in the table's `font`; empty: none. None:
    // the column shows no tooltip.
    std::function<QString(const SettlementCardRow&, double cellWidth, const QFont& font)> tooltip{};
};

// The readers of a caller's row type. `share` is optional; the interest and broker-fee readers
// are read always (so a switch needs no second pass) and shown only when their column is on.
template <class Row>
struct SettlementCardReaders {
    std::function<QString(const Row&)> userId, username, userType;
    std::function<std::optional<double>(const Row&)> share{};
    std::function<double(const Row&)> pnl, middle, total;
    std::function<double(const Row&)> interest{}, brokerFee{};
    // The label and master test of the row; none: from the user type (see `settlementCardLabel`).
    std::function<QString(const Row&, bool parenthesisedLoss, bool profitSide)> label{};
    std::function<bool(const Row&)> isMaster{};
};

// A master by its user type: trimmed and upper-cased "MASTER" or "M".
bool settlementCardIsMasterType(const QString& userType);
// The label of a row that is not a statement entry: the bare name without a type; the type in
// brackets (in parentheses on the loss card with parenthesised loss labels); a master with a share
// "name [type - share]".
QString settlementCardLabel(const QString& username, const QString& userType, std::optional<double> share,
                            bool parenthesisedLoss, bool profitSide);

template <class Row>
QList<SettlementCardRow> settlementCardRows(const QList<Row>& rows, const SettlementCardReaders<Row>& r,
                                            bool parenthesisedLoss, bool profitSide) {
    QList<SettlementCardRow> out;
    out.reserve(rows.size());
    for (const Row& row : rows) {
        SettlementCardRow c;
        c.userId = r.userId(row);
        c.username = r.username(row);
        c.userType = r.userType(row);
        const std::optional<double> share = r.share ? r.share(row) : std::nullopt;
        c.share = share.value_or(0);
        c.pnl = r.pnl(row);
        c.middle = r.middle(row);
        c.total = r.total(row);
        c.interest = r.interest ? r.interest(row) : 0;
        c.brokerFee = r.brokerFee ? r.brokerFee(row) : 0;
        c.master = r.isMaster ? r.isMaster(row) : settlementCardIsMasterType(c.userType);
        c.label = r.label ? r.label(row, parenthesisedLoss, profitSide)
                          : settlementCardLabel(c.username, c.userType, share, parenthesisedLoss, profitSide);
        out.append(std::move(c));
    }
    return out;
}

// The card of one side of a settlement report: a header with the side's title, its user count
// and its total; the rows (masters as chips that call `onUserTap`); and a pinned footer of the
// side's sums whose cells take the width by the columns' declared widths, so that they line up
// with the stretched columns. It holds no state besides what it was given.
class SharedSettlementTable : public QFrame {
    Q_OBJECT
public:
    using UserTap = std::function<void(const QString& userId, const QString& username, const QString& userType,
                                       double upperPnlSharingPct)>;
    struct Config {
        QString title{};
        bool profitSide = true;
        QString pnlLabel = QStringLiteral("P&L");
        QString middleLabel = QStringLiteral("Brk");
        QString interestLabel = QStringLiteral("INT");
        QString brokerFeeLabel = QStringLiteral("Broker Fee");
        UserTap onUserTap{};
    };
    struct Sums {
        double pnl = 0, middle = 0, interest = 0, brokerFee = 0, total = 0;
    };

    explicit SharedSettlementTable(Config config, QWidget* parent = nullptr);

    // A card's rows made ready to be shown, on any thread: the rows, their exact sums and the
    // table's own copy of them. A settlement of thousands of users is summed and copied on a
    // worker, not on the UI thread.
    struct Prepared {
        QList<SettlementCardRow> rows{};
        std::vector<SettlementCardRow> tableRows{};
        Sums sums{};
    };
    static Prepared prepare(QList<SettlementCardRow> rows);

    void setRows(QList<SettlementCardRow> rows);
    void setRows(Prepared prepared);
    // Adds or removes the "INT" and "Broker Fee" columns and their footer cells.
    void setOptionalColumns(bool interest, bool brokerFee);

    // The card's column description (settlement_card_columns.h) for its layout.
    static TableColumnDescriptions<SettlementCardRow> columns(const Config& config, bool interest, bool brokerFee);
    const QList<ViewTableColumn>& shownColumns() const { return m_columns; }
    const QList<SettlementCardRow>& rows() const { return m_rows; }
    const Sums& sums() const { return m_sums; }
    ViewDataTable* table() const { return m_table; }
    QWidget* footer() const { return m_footer; }
    // The footer's cell of a column (none for a column not shown).
    QLabel* footerCell(const QString& columnId) const;
    QLabel* countLabel() const { return m_count; }
    // The whole label of the name at `viewportPos` of the table when its cell cuts it short (the
    // tooltip a person sees there); empty elsewhere.
    QString nameCutShortAt(const QPoint& viewportPos) const;
    QLabel* totalPill() const { return m_totalPill; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildFooter();
    // The rows' exact sum of one figure, as the footer shows it.
    double keptSum(double SettlementCardRow::*field) const;
    void pushRows();
    void pushRows(std::vector<SettlementCardRow> tableRows);
    // The card column `id` of the description; none for an id it has not.
    const SettlementCardColumn* cardColumn(const QString& id) const;

    Config m_config;
    QList<SettlementCardRow> m_rows;
    TableColumnDescriptions<SettlementCardRow> m_description; // every column's cells
    QList<SettlementCardColumn> m_cardColumns;                // every column's footer and tooltip
    QList<ViewTableColumn> m_columns;
    bool m_interest = false;
    bool m_brokerFee = false;
    Sums m_sums;
    quint64 m_generation = 0;
    QLabel* m_count = nullptr;
    QLabel* m_totalPill = nullptr;
    ViewDataTable* m_table = nullptr;
    QWidget* m_footer = nullptr;
};

} // namespace brakenvale
