#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;

namespace brakenvale {
class AppDropdown;
class CustomActionButton;
class ViewDataTable;
struct ViewTableColumn;
} // namespace brakenvale

namespace brakenvale::exchange_settings {

class ExchangeSettingsBloc;
struct ExchangeHoliday;

// The Holiday Settings tab of the exchange settings page: the holidays of every exchange, or of
// the one chosen in its bar, in India time; rows ticked one by one or all at once for a bulk
// update or delete; a holiday added for one exchange or all, edited, or deleted. It reads and
// writes through the page's state holder and keeps only its ticks, which it drops when the
// exchange changes and after each success.
class HolidaySettingsTab : public QWidget {
    Q_OBJECT
public:
    HolidaySettingsTab(ExchangeSettingsBloc* bloc, QWidget* parent = nullptr);

    // The page's search, in lower case: rows whose texts hold it are shown.
    void setFilter(const QString& lowerCaseQuery);
    // The tab was entered: nothing ticked, every exchange.
    void enter();
    const QSet<qint64>& selected() const { return m_selected; }
    ViewDataTable* table() const { return m_table; }

private:
    void render();
    QList<ExchangeHoliday> shownRows() const;
    ViewTableColumn selectColumn();
    void toggle(qint64 id);
    void selectAll();
    void chooseExchange(const QString& name);
    void addHoliday();
    void bulkUpdate();
    void bulkDelete();

    QPointer<ExchangeSettingsBloc> m_bloc;
    QString m_filter;
    QSet<qint64> m_selected;
    std::optional<QString> m_lastSuccess;
    quint64 m_generation = 0;
    QStringList m_exchangeNames;
    AppDropdown* m_exchange = nullptr;
    CustomActionButton* m_bulkUpdate = nullptr;
    CustomActionButton* m_bulkDelete = nullptr;
    QLabel* m_placeholder = nullptr;
    ViewDataTable* m_table = nullptr;
};

} // namespace brakenvale::exchange_settings
