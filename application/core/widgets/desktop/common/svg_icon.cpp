/*
 * Draws an icon either as a ligature of the icon font or as an SVG asset. SvgIcon::paint decides:
 * it reduces the asset path to its base name and looks that up in a fixed table. A hit goes to
 * paintGlyph, which draws through a picture cache, and a miss goes to the SVG module, loaded on
 * demand. Both paint functions are static and use no widget state, so the widget's own paint event
 * and composite controls take the same path.
 */
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/themes/cached_drawing.h"
#include "core/themes/theme_palette.h"
#include "core/utils/deferred_module.h"

#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/svg_module.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/widgets_logging.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QThread>

#include <cmath>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

// Keys are base names, matched by exact case. The last number multiplies the icon's size: at 16 a
// glyph of 0.8 is set at 12.8 pixels, and "sort" with 1.1 at 17.6, larger than its box.
const QHash<QString, SvgIcon::Glyph>& table() {
    using T = SvgIcon::Tone;
    static const QHash<QString, SvgIcon::Glyph> glyphs{
        {QStringLiteral("reload"), {QStringLiteral("refresh"), T::accent, 0.8}},
        {QStringLiteral("autorenew"), {QStringLiteral("autorenew"), T::accent, 0.8}},
        {QStringLiteral("logout"), {QStringLiteral("logout"), T::sell, 0.8}},
        {QStringLiteral("theme"), {QStringLiteral("dark_mode"), T::accent, 0.8}},
        {QStringLiteral("themeMode"), {QStringLiteral("dark_mode"), T::accent, 0.8}},
        {QStringLiteral("sort"), {QStringLiteral("unfold_more"), T::accent, 1.1}},
        {QStringLiteral("campaign"), {QStringLiteral("campaign"), T::accent, 0.8}},
        {QStringLiteral("compress"), {QStringLiteral("compress"), T::accent, 0.8}},
        {QStringLiteral("search"), {QStringLiteral("search"), T::accent, 0.8}},
        {QStringLiteral("search_insights"), {QStringLiteral("query_stats"), T::accent, 0.8}},
        {QStringLiteral("buy"), {QStringLiteral("trending_up"), T::buy, 0.8}},
        {QStringLiteral("sell"), {QStringLiteral("trending_down"), T::sell, 0.8}},
        {QStringLiteral("trendingUp"), {QStringLiteral("trending_up"), T::buy, 0.8}},
        {QStringLiteral("trendingDown"), {QStringLiteral("trending_down"), T::sell, 0.8}},
        {QStringLiteral("file_export"), {QStringLiteral("ios_share"), T::accent, 0.8}},
        {QStringLiteral("driver"), {QStringLiteral("dns"), T::accent, 0.8}},
        {QStringLiteral("dns"), {QStringLiteral("dns"), T::accent, 0.8}},
        {QStringLiteral("profile"), {QStringLiteral("person"), T::accent, 0.8}},
        {QStringLiteral("view"), {QStringLiteral("visibility"), T::accent, 0.8}},
        {QStringLiteral("visibility"), {QStringLiteral("visibility"), T::accent, 0.8}},
        {QStringLiteral("visibility_off"), {QStringLiteral("visibility_off"), T::accent, 0.8}},
        {QStringLiteral("filter_list"), {QStringLiteral("filter_list"), T::accent, 0.8}},
        {QStringLiteral("calendar_month"), {QStringLiteral("calendar_month"), T::accent, 0.8}},
        {QStringLiteral("event_note"), {QStringLiteral("event_note"), T::accent, 0.8}},
    };
    return glyphs;
}

// "assets/a.svg" becomes ":/assets/a.svg"; a path that already starts with a colon is left as it
// is.
QString resourcePath(const QString& assetPath) {
    return assetPath.startsWith(QLatin1Char(':')) ? assetPath : QStringLiteral(":/") + assetPath;
}

// The SVG renderer's one call, loading its module on the first use; null when it cannot be
// loaded (said once in the log), and the icon then draws nothing, as for a file it cannot read.
svg::SvgModuleEntry svgDrawer() {
    // The cast checks nothing: the exported function must have exactly the SvgModuleEntry
    // signature, which svg_module.cpp asserts on its side.
    static DeferredModule module(DeferredModule::besideExecutable(QString::fromLatin1(svg::kSvgModuleName)));
    const auto draw = reinterpret_cast<svg::SvgModuleEntry>(module.entry(svg::kSvgModuleEntry));
    if (!draw) {
        // The initialiser of a static runs once, so an icon that repaints does not repeat the
        // warning.
        static const bool told = [] {
            qCWarning(lcWidgets).noquote() << "SVG icons cannot be drawn: " + module.failure();
            return true;
        }();
        Q_UNUSED(told);
    }
    return draw;
}

} // namespace

SvgIcon::SvgIcon(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setFixedSize(sizeHint());
}

// Changes the colours alone: the widget's own enabled state and its size stay as they are, so a
// repaint is enough.
void SvgIcon::setEnabledLook(bool enabled) {
    m_options.enabled = enabled;
    update();
}

// Rounds up so that the box is never smaller than the icon: a size of 16.5 gives a 17 by 17
// widget.
QSize SvgIcon::sizeHint() const {
    return {qCeil(m_options.size), qCeil(m_options.size)};
}

QString SvgIcon::baseName(const QString& path) {
    QString part = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = part.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is part of the name: "icons/search.svg" gives "search", while ".svg"
    // stays whole.
    if (dot > 0)
        part.truncate(dot);
    return part;
}

std::optional<SvgIcon::Glyph> SvgIcon::substitution(const QString& name) {
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return std::nullopt;
    return *it;
}

namespace {

// How far a glyph may reach past its box, as the text it is drawn as would.
constexpr int kGlyphBleed = 4;

void drawGlyph(QPainter& painter, const QRectF& box, const QString& name, double pixelSize, const QColor& color) {
    painter.save();
    painter.setFont(AppFonts::iconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, name);
    painter.restore();
}

} // namespace

// A glyph is a ligature of the icon font, shaped anew on every draw: on a raster device it is
// drawn once into a picture per name, size, colour, box, place within the pixel and pixel ratio,
// which later paints copy (a window repaints dozens of icons at once). Other devices, a
// transformed painter and other threads draw the text itself.
void SvgIcon::paintGlyph(QPainter& painter, const QRectF& box, const QString& name, double pixelSize,
                         const QColor& color) {
    // Without the icon font the ligature would not form and the name would show as a word.
    if (!AppFonts::hasIconFont())
        return;
    const QString key = QStringLiteral("bv-glyph:%1@%2:%3:%4x%5")
                            .arg(name)
                            .arg(pixelSize)
                            .arg(color.rgba())
                            .arg(box.width())
                            .arg(box.height());
    paintCachedDrawing(painter, box, key, CachedDrawingRules{kGlyphBleed, 40'000, false},
                       [&](QPainter& on, const QRectF& at) { drawGlyph(on, at, name, pixelSize, color); });
}

void SvgIcon::paint(QPainter& painter, const QRectF& box, const Options& options, const ThemePalette& palette) {
    // A disabled icon without a disabledColor does not fall back to `color`: it takes the glyph's
    // tone, or the SVG's own colours.
    const std::optional<QColor> color = options.enabled ? options.color : options.disabledColor;
    if (const auto glyph = substitution(baseName(options.assetPath))) {
        QColor tone;
        // The disabled look mutes the accent tone alone; sell and buy keep their colour unless the
        // options give one, which wins over any tone.
        switch (glyph->tone) {
        case Tone::sell:
            tone = palette.role(VisualRole::negative);
            break;
        case Tone::buy:
            tone = palette.role(VisualRole::accent);
            break;
        case Tone::accent:
            tone = options.enabled ? palette.role(VisualRole::accent) : palette.role(VisualRole::muted);
            break;
        }
        paintGlyph(painter, box, glyph->name, glyph->scale * options.size, color.value_or(tone));
        return;
    }
    const svg::SvgModuleEntry draw = svgDrawer();
    if (!draw)
        return;
    const QString path = resourcePath(options.assetPath);
    if (!color) {
        draw(path, painter, box);
        return;
    }
    // The image is sized in device pixels to stay sharp: a 16 by 16 box at a ratio of 1.5 gives 24
    // by 24 pixels, still addressed as 16 by 16 once the ratio is set.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage image((box.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, and the tint below relies on the alpha being zero
    // wherever the SVG draws nothing.
    image.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is drawn below.
        QPainter ip(&image);
        if (!draw(path, ip, QRectF(QPointF(0, 0), box.size())))
            return;
        // SourceIn keeps the alpha already drawn and replaces the colour: a half-transparent black
        // edge tinted red becomes half-transparent red, and empty pixels stay empty.
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(QRectF(QPointF(0, 0), box.size()), *color);
    }
    painter.drawImage(box.topLeft(), image);
}

void SvgIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(rect()), m_options, ThemePalette::of(this));
}

} // namespace brakenvale
