#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace brakenvale {

// The two-way choice between the main and the investor password ("main", "investor"). It
// keeps nothing itself: it shows the type its owner passes, and a tap on the option that is
// not selected reports that option's type; the selected one ignores taps. A type that is
// neither shows no option selected.
class PasswordTypeSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kMain{"main"};
    static constexpr QLatin1StringView kInvestor{"investor"};

    PasswordTypeSelector(QString selectedType, std::function<void(const QString&)> onChanged,
                         QWidget* parent = nullptr);

    void setSelectedType(const QString& type);
    const QString& selectedType() const { return m_selected; }

private:
    QString m_selected;
    std::function<void(const QString&)> m_onChanged;
    QAbstractButton* m_main = nullptr;
    QAbstractButton* m_investor = nullptr;
};

} // namespace brakenvale
