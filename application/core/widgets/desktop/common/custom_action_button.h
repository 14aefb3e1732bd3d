#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace brakenvale {

// The filled primary button of dialogs and forms. Loading and disabled states are the owner's:
// it sets them while its operation runs. Clicks do nothing while loading or disabled; a
// disabled button that is not loading is drawn at 0.45 opacity.
class CustomActionButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Options {
        QString text{};
        std::optional<double> width{};
        double height = 38;
        std::optional<QColor> color{};
        std::optional<QColor> textColor{};
        double borderRadius = 10;
        double fontSize = 12;
        QString loadingText{}; // empty: "Updating..."
        QString semanticsId{};
        QString semanticsLabel{};
    };

    explicit CustomActionButton(Options options, QWidget* parent = nullptr);

    void setLoading(bool loading);
    void setDisabledLook(bool disabled);
    bool isLoading() const { return m_loading; }
    bool isHovered() const { return m_hovered; }
    // The label drawn now.
    QString displayText() const;
    double paintOpacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Options m_options;
    bool m_loading = false;
    bool m_disabled = false;
    bool m_hovered = false;
};

// The outlined secondary twin: "Loading..." while loading, no disabled state.
class CustomOutlinedActionButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Options {
        QString text{};
        std::optional<double> width{};
        double height = 38;
        std::optional<QColor> borderColor{};
        std::optional<QColor> textColor{};
        double borderRadius = 10;
        double fontSize = 12;
        QString semanticsId{};
        QString semanticsLabel{};
    };

    explicit CustomOutlinedActionButton(Options options, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    QString displayText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Options m_options;
    bool m_loading = false;
};

} // namespace brakenvale
