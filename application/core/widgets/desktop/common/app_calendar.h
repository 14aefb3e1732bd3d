#pragma once

#include <QColor>
#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {

struct AppCalendarOptions {
    QDate initialMonth{};
    QDate selectedDate{};
    // Fill of the selected day's cell.
    std::function<QColor(QDate)> colorBuilder = [](QDate) { return QColor(); };
    // Text colour of another day of the month on view; none means the default.
    std::function<std::optional<QColor>(QDate)> dayColorBuilder = [](QDate) { return std::nullopt; };
};

// A month calendar that stays on screen, with unbounded month navigation. It reports a clicked
// day of the month on view (`dateSelected`) and each newly shown month by its first day
// (`monthChanged`); the selection moves only when the owner sets it.
class AppCalendar : public QWidget {
    Q_OBJECT

public:
    using Options = AppCalendarOptions;

    explicit AppCalendar(Options options, QWidget* parent = nullptr);

    QDate currentMonth() const { return m_currentMonth; }
    void setSelectedDate(QDate date);

Q_SIGNALS:
    void dateSelected(QDate date);
    void monthChanged(QDate firstDay);

private:
    void rebuild();
    void moveMonth(int delta);

    Options m_options;
    QDate m_currentMonth;
    QWidget* m_content = nullptr;
};

} // namespace brakenvale
