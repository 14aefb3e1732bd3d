#pragma once

#include "core/themes/desktop_chrome.h"

#include <QWidget>

#include <optional>

namespace brakenvale {

// The badge of a filter control: a 26 x 26 box with corners of radius 8 in the accent's soft
// background, holding the accent's icon at 14 in the accent colour. The theme comes from the
// window unless `forceDark` is given.
class DesktopFilterKindIcon : public QWidget {
    Q_OBJECT

public:
    explicit DesktopFilterKindIcon(DesktopFilterKind kind, std::optional<bool> forceDark = {},
                                   QWidget* parent = nullptr);

    DesktopFilterKind kind() const { return m_kind; }
    QSize sizeHint() const override { return {26, 26}; }

    // Draws `icon` at `size` centred in `box`, as simple strokes in `color`.
    static void paintFilterIcon(QPainter& painter, FilterIcon icon, const QRectF& box,
                                const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopFilterKind m_kind;
    std::optional<bool> m_forceDark;
};

} // namespace brakenvale
