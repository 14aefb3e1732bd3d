#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>

class QComboBox;
class QPushButton;

namespace brakenvale {

// A time of day with its seconds on the 12-hour clock, picked over every open dialog.
class ManualTradeTimePickerDialog : public QWidget {
    Q_OBJECT
public:
    // The chosen time on the initial date, or none when dismissed (or `context` is gone).
    static QCoro::Task<std::optional<QDateTime>> pick(QWidget* context, QDateTime initial);
    // The time of a form's text ("h:mm:ss a", "hh:mm:ss a", "H:mm:ss", "HH:mm:ss") on
    // 1 January 1970, or none.
    static std::optional<QDateTime> parseTime(const QString& text);

    ManualTradeTimePickerDialog(QDateTime initial, QWidget* parent);

    // The hour of the day (0 to 23) of the selection: 12 AM is 0, 12 PM is 12.
    static int toHour24(int hour12, bool isAm);
    QDateTime selection() const;
    std::optional<QDateTime> result() const { return m_result; }

    QComboBox* hourBox() const { return m_hour; }
    QComboBox* minuteBox() const { return m_minute; }
    QComboBox* secondBox() const { return m_second; }
    QPushButton* amButton() const { return m_am; }
    QPushButton* pmButton() const { return m_pm; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setAm(bool isAm);

    QDateTime m_initial;
    bool m_isAm = true;
    std::optional<QDateTime> m_result;
    QComboBox* m_hour = nullptr;
    QComboBox* m_minute = nullptr;
    QComboBox* m_second = nullptr;
    QPushButton* m_am = nullptr;
    QPushButton* m_pm = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace brakenvale
