#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace brakenvale {

class ThemeFollower;

// The live profit-and-loss figure: a money symbol, then "P/L : " and the signed figure, blue
// at zero or more and red below, or "P/L : ..." in grey while it loads.
class NetPositionLivePnlWidget : public QWidget {
    Q_OBJECT

public:
    explicit NetPositionLivePnlWidget(QWidget* parent = nullptr);

    // None shows the loading look.
    void setFigure(std::optional<double> figure);
    const std::optional<double>& figure() const { return m_figure; }
    QString text() const;

    static QString textFor(std::optional<double> figure);

private:
    void refresh();

    QLabel* m_icon;
    QLabel* m_text;
    ThemeFollower* m_theme = nullptr;
    std::optional<double> m_figure;
};

} // namespace brakenvale
