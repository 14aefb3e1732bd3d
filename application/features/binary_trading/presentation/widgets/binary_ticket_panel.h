#pragma once

#include "features/binary_trading/presentation/binary_trading_bloc.h"
#include "features/binary_trading/presentation/widgets/binary_trade_views.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;

namespace brakenvale::binary {

// One boxed value with minus and plus, an editable text and a choice menu behind its switch
// link. A typed text is committed when the text loses the focus (or on Enter); the state's
// value never overwrites what is being typed.
class BinaryTicketStepper : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QVariant value{};
        QString label{};
        bool selected = false;
    };
    struct Actions {
        std::function<bool(const QString&)> commit;
        std::function<void()> decrement;
        std::function<void()> increment;
        std::function<void(const QVariant&)> choose;
    };
    BinaryTicketStepper(const QString& caption, const QString& switchLabel, const QString& allowed, int maxLength,
                        Actions actions, bool dark, QWidget* parent = nullptr);

    void setValueText(const QString& text);
    void setChoices(QList<Choice> choices);
    QLineEdit* edit() const { return m_edit; }
    QToolButton* switchLink() const { return m_switch; }
    void openChoices();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commit();
    void step(bool up);

    QString m_caption;
    QString m_valueText;
    Actions m_actions;
    QList<Choice> m_choices;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_switch = nullptr;
    bool m_dark = true;
};

// The order ticket of the binary workspace: the symbol menu, the live price card, the Time and
// Investment steppers, the payout details and, where the session may place, UP and DOWN. It
// keeps no trading state: every change goes to the state holder as an event.
class BinaryTicketPanel : public QWidget {
    Q_OBJECT
public:
    struct Context {
        // Whether this session may place binary trades (the place-trade gate), and a way to hear
        // when that may have changed (`changed` runs while `owner` lives); without one the gate
        // is read once.
        std::function<bool()> mayPlace = [] { return false; };
        std::function<void(QObject* owner, std::function<void()> changed)> watchMayPlace;
        // The engine's live prices for the price card (none: the card shows "—").
        BinaryLivePrices* prices = nullptr;
        std::function<QDateTime()> nowUtc = [] { return QDateTime::currentDateTimeUtc(); };
        bool dark = true;
    };
    BinaryTicketPanel(BinaryTradingBloc& bloc, Context context, QWidget* parent = nullptr);

    BinaryTicketStepper* timeStepper() const { return m_time; }
    BinaryTicketStepper* investmentStepper() const { return m_investment; }
    QToolButton* symbolMenu() const { return m_symbolMenu; }

private:
    void render(bool force = false);
    // UP and DOWN where the gate lets this session place, none otherwise.
    void applyPlaceGate();

    QPointer<BinaryTradingBloc> m_bloc;
    Context m_context;
    std::optional<BinaryTradingState> m_shown;
    QToolButton* m_symbolMenu = nullptr;
    BinaryTicketStepper* m_time = nullptr;
    BinaryTicketStepper* m_investment = nullptr;
    BinaryWinPayoutDetails* m_payout = nullptr;
    QWidget* m_placeArea = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
};

} // namespace brakenvale::binary
