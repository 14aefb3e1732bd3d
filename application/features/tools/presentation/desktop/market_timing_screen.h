#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::tools {

class MarketTimingBloc;

// The exchange and day the market timing dialog shows. One per engine (in the registry): the
// dialog's content follows it, and the page's choice replaces it. Never cleared.
class MarketTimingSelection : public QObject {
    Q_OBJECT
public:
    struct Value {
        qint64 exchangeId = 0;
        QString exchangeName{};
        QDate date{};
        bool operator==(const Value&) const = default;
    };

    using QObject::QObject;
    const std::optional<Value>& value() const { return m_value; }
    void set(Value value);

Q_SIGNALS:
    void changed();

private:
    std::optional<Value> m_value;
};

struct MarketTimingScreenServices {
    std::function<std::shared_ptr<MarketTimingBloc>()> makeBloc;
    MarketTimingSelection* selection = nullptr;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
};

// The "Market Timing" dialog (380 × 620, keyed "market_timing"): opened for the exchange and
// today, or the open one raised and moved to them.
struct MarketTimingDialog {
    static void show(QWidget* context, const QString& exchangeName, qint64 exchangeId,
                     const MarketTimingScreenServices& services);
};

// The page's body: the exchange choice, whose pick opens the dialog.
QWidget* makeMarketTimingPage(const MarketTimingScreenServices& services, QWidget* parent);

} // namespace brakenvale::tools
