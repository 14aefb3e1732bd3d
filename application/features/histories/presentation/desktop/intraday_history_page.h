#pragma once

#include "core/export/table_export_service.h"
#include "core/widgets/desktop/screens/list_screen.h"
#include "features/histories/domain/intraday_history_repository.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;

namespace brakenvale {

class BookFilterOptions;

struct IntradayHistoryPageContext {
    IntradayHistoryRepository* source = nullptr;
    TableExportService* exporter = nullptr;
    BookFilterOptions* filterOptions = nullptr; // the exchange and symbol lists (none: empty)
    bool isClient = false;                      // clients get no seconds view
    std::function<QDate()> today{};
};

// The intraday history: one symbol's candles of one interval over one India day (nothing is read
// before "View"), 100 at a time from the day collected once, and, for a candle, its ticks in the
// seconds view; "Back to Intraday History" shows the list exactly as it was left.
class IntradayHistoryPage : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kDateField = "date";
    static constexpr auto kTimingField = "timing";

    explicit IntradayHistoryPage(IntradayHistoryPageContext context, QWidget* parent = nullptr);
    ~IntradayHistoryPage() override;

    ListScreen<IntradayCandle>* candles() const { return m_candles; }
    ListScreen<IntradayTick>* ticks() const { return m_ticks; }
    bool showsSeconds() const;
    QCoro::Task<ScreenExportOutcome> exportCandles(TableExportService::Format format);

    // Opens the ticks of `candle` (its interval's length from its start).
    void openSeconds(const IntradayCandle& candle);
    void backToList();

    // The days the date field offers: this week's Sunday through today, newest first.
    static QList<QDate> allowedDays(QDate today);

private:
    IntradayHistoryPageContext m_context;
    QStackedWidget* m_stack = nullptr;
    ListScreen<IntradayCandle>* m_candles = nullptr;
    QWidget* m_seconds = nullptr;
    QLabel* m_facts = nullptr;
    ListScreen<IntradayTick>* m_ticks = nullptr;
    // The candle whose ticks the seconds view reads.
    QString m_tickSymbol;
    QDateTime m_tickFrom;
    QDateTime m_tickTo;
};

} // namespace brakenvale
