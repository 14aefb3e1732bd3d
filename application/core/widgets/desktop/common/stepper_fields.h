#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace brakenvale {

// The caption, "−" button, centred text input and "+" button shared by the two stepper fields
// (the order ticket's price, quantity and lot, the margin calculator's lot).
// The owner holds the number: it passes the value in (`setValue`) and hears every accepted
// change; the field owns only the text being edited, which follows the value while the input
// has no focus. Up and Down step like the buttons; Enter commits as a focus loss does.
class OrderStepperField : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor accent{};      // the focused border and the cursor; the side's colour on the ticket
        QString minusGlyph{}; // "−" (price) or "-" (number)
    };

    QLineEdit* input() const { return m_input; }
    QString text() const;
    // Takes the text being edited as if the input had lost its focus (a press on Place).
    void commitEdit() { commit(); }
    // A new caption in place (a field with no caption at its making keeps none).
    void setCaption(const QString& caption);
    QString caption() const;

protected:
    OrderStepperField(const QString& label, const Look& look, QWidget* parent);

    // Whether `text` may stand in the input (the edit is refused otherwise).
    virtual bool accepts(const QString& text) const = 0;
    virtual void reportLive(const QString& text) = 0;
    virtual void commit() = 0;
    virtual void stepUp() = 0;
    virtual void stepDown() = 0;
    virtual QString formattedValue() const = 0;

    void setInputText(const QString& text);
    // After the owner has handled a step of its own, the text catches up with its value.
    void syncTextLater();
    bool liveUpdate = false;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onEdited(const QString& text);

    QLabel* m_caption = nullptr;
    QLineEdit* m_input = nullptr;
    QToolButton* m_minus = nullptr;
    QToolButton* m_plus = nullptr;
    QString m_lastText;
    QColor m_accent;
};

// A real number with at most `decimals` decimals (0..10; 0 is whole-number only).
class OrderPriceField : public OrderStepperField {
    Q_OBJECT
public:
    struct Options {
        QString label{};
        double value = 0;
        double min = 0;
        double max = 999'999'999;
        double step = 1;
        int decimals = 2;
        bool keepTrailingZeros = false;
        bool liveUpdate = false;
        std::function<void(double)> onChanged{};
        std::function<void()> onIncrement{};
        std::function<void()> onDecrement{};
        QString semanticsId{};
        QString semanticsLabel{};
        QColor accent{};
    };

    explicit OrderPriceField(Options options, QWidget* parent = nullptr);

    double value() const { return m_options.value; }
    // The value a commit would take now: the text typed since the last commit when it reads as
    // a number (empty reads as 0), else the value.
    double pendingValue() const;
    // A new value (or decimals and step) from the owner; the text follows unless the input has focus.
    void setValue(double value);
    // Shows no value (the field it follows is empty) while the input has no focus; the value
    // stays, and the next `setValue` shows it again.
    void showBlank();
    void setPrecision(int decimals, double step);

    // The number rounded to the decimals; the value as text ("0" for 0 or less).
    double normalize(double value) const;
    QString format(double value) const;

protected:
    bool accepts(const QString& text) const override;
    void reportLive(const QString& text) override;
    void commit() override;
    void stepUp() override;
    void stepDown() override;
    QString formattedValue() const override { return format(m_options.value); }

private:
    int digits() const;
    // What a commit of `text` takes: its number rounded and clamped, 0 for no text, none for a
    // text that is no number (a point alone).
    std::optional<double> committedValueOf(const QString& text) const;
    void report(double value);
    Options m_options;
    // Text typed since the last commit: what the owner passes in meanwhile (a value, a new
    // precision) waits for the commit instead of replacing it.
    bool m_typed = false;
};

// A whole number of at most 10 digits.
class OrderNumberField : public OrderStepperField {
    Q_OBJECT
public:
    struct Options {
        QString label{};
        qint64 value = 0;
        qint64 min = 1;
        qint64 max = 999'999'999;
        qint64 step = 1;
        bool liveUpdate = false;
        std::function<void(qint64)> onChanged{};
        std::function<void()> onIncrement{};
        std::function<void()> onDecrement{};
        QString semanticsId{};
        QString semanticsLabel{};
        QColor accent{};
        // A cleared field, or one holding a number below `min`, stays as typed and reports no
        // value (the owner refuses it, see `hasEntry`); otherwise it commits as `min`.
        bool keepInvalidEntry = false;
        // An edit that would read above `max` is refused where it is typed (the previous text
        // stays), so the text never shows more than the field can take.
        bool refuseAboveMax = false;
    };

    explicit OrderNumberField(Options options, QWidget* parent = nullptr);

    qint64 value() const { return m_options.value; }
    void setValue(qint64 value);
    // The value and its text at once, also while the input has the focus: the owner starts the
    // field afresh (nothing typed in it is kept).
    void resetValue(qint64 value);
    // Whether the field's text is a whole number of at least `min`.
    bool hasEntry() const;

protected:
    bool accepts(const QString& text) const override;
    void reportLive(const QString& text) override;
    void commit() override;
    void stepUp() override;
    void stepDown() override;
    QString formattedValue() const override { return QString::number(m_options.value); }

private:
    void report(qint64 value);
    Options m_options;
};

} // namespace brakenvale
