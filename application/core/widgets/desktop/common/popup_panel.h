#pragma once

#include "core/themes/box_shadow.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace brakenvale {

// The raised box of a popup (calendar, time columns): a rounded fill with an optional border
// and shadow, drawn inside a transparent margin of `inset` so the shadow has room. The content
// can be replaced in place (a calendar rebuilt on month navigation).
class PopupPanel : public QWidget {
    Q_OBJECT

public:
    struct Look {
        QColor fill{};
        std::optional<QColor> border{};
        double radius = 12;
        Shadow shadow{};
        int width = 250;
        int padding = 12;
    };

    static constexpr int kInset = 12;

    explicit PopupPanel(Look look, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Look m_look;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
};

} // namespace brakenvale
