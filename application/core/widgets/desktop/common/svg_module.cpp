// The module over Qt SVG (see svg_module.h): loaded when the first SVG icon is drawn.
#include "core/widgets/desktop/common/svg_module.h"

#include <QPainter>
#include <QRectF>
#include <QString>
#include <QSvgRenderer>

#include <type_traits>

extern "C" Q_DECL_EXPORT bool brakenvale_draw_svg(const QString& path, QPainter& painter, const QRectF& box) {
    static_assert(std::is_same_v<decltype(&brakenvale_draw_svg), brakenvale::svg::SvgModuleEntry>);
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return false;
    renderer.render(&painter, box);
    return true;
}
