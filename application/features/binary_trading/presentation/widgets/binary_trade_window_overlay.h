#pragma once

#include "features/binary_trading/presentation/binary_trading_bloc.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace brakenvale::binary {

// The window percentages of one window over the chart's corner: WIN and LOSS percentages and
// amounts, the target symbols and a foldable by-symbol list; it can be hidden to a chip. As
// the server sends them, the WIN side shows the bucket's losing figures and the LOSS side its
// winning ones.
class BinaryTradeWindowOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BinaryTradeWindowOverlay(bool dark, QWidget* parent = nullptr);
    void setInputs(const std::optional<BinaryTradeWindowPct>& windowPct, const QString& selectedWindowKey,
                   double payoutPercent);

    bool isHiddenToChip() const { return m_hidden; }
    QString selectedKey() const { return m_selectedKey; }
    QStringList statTexts() const; // WIN %, LOSS %, winning amount, losing amount
    QStringList bySymbolRows() const;

private:
    void render();
    static QString resolvedKey(const QString& key);

    bool m_dark = true;
    bool m_hidden = false;
    bool m_bySymbolExpanded = true;
    std::optional<BinaryTradeWindowPct> m_pct;
    QString m_inputKey;
    QString m_selectedKey = QStringLiteral("1m");
    double m_payout = 0;
    QWidget* m_card = nullptr;
    QWidget* m_chip = nullptr;
    QLabel* m_winPct = nullptr;
    QLabel* m_lossPct = nullptr;
    QLabel* m_winAmount = nullptr;
    QLabel* m_lossAmount = nullptr;
    QLabel* m_targets = nullptr;
    QToolButton* m_bySymbolHeader = nullptr;
    QLabel* m_bySymbol = nullptr;
};

// Puts the overlay on screen: once percentages have arrived, or empty for administrators'
// sessions before that; rebuilt only when the percentages, the window key or the payout change.
class BinaryTradeWindowOverlayHost : public QWidget {
    Q_OBJECT
public:
    BinaryTradeWindowOverlayHost(BinaryTradingBloc& bloc, std::function<bool()> isAdminSession, bool dark,
                                 QWidget* parent = nullptr);
    BinaryTradeWindowOverlay* overlay() const { return m_overlay; }

private:
    void render();
    QPointer<BinaryTradingBloc> m_bloc;
    std::function<bool()> m_isAdmin;
    BinaryTradeWindowOverlay* m_overlay = nullptr;
    bool m_rendered = false;
    std::optional<BinaryTradeWindowPct> m_pct;
    QString m_key;
    double m_payout = 0;
};

} // namespace brakenvale::binary
