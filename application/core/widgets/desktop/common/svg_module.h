#pragma once

class QPainter;
class QRectF;
class QString;

namespace brakenvale::svg {

// Qt's SVG renderer (Qt SVG) lives in a module of its own beside the executable, loaded when the
// first SVG icon is drawn (no icon of the sign-in page is one): the program starts without it.
// This is what the icon and the module share.
inline constexpr char kSvgModuleName[] = "brakenvale_svg";
inline constexpr char kSvgModuleEntry[] = "brakenvale_draw_svg";

// Draws the SVG file at `path` scaled into `box` of `painter`; false, and nothing drawn, when the
// file is no SVG drawing the renderer can read.
using SvgModuleEntry = bool (*)(const QString& path, QPainter& painter, const QRectF& box);

} // namespace brakenvale::svg
