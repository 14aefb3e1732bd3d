/*
 * Draws one centred line of text and shows or hides itself as the loading state changes.
 * `sizeHint` measures with the same font helper that `paintEvent` draws with; if the two used
 * different fonts, the text could be cut off.
 */
#include "core/widgets/desktop/table/table_bottom_pagination_loader.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"

#include <QPainter>

#include <cmath>

namespace brakenvale {

namespace {

constexpr int kSpaceAboveAndBelow = 12;

QFont loaderFont() {
    OpenSansArgs args;
    args.fontSize = 13;
    args.fontWeight = 500;
    return tableTextStyle(args).font;
}

} // namespace

TableBottomPaginationLoader::TableBottomPaginationLoader(bool isLoading, QWidget* parent)
    : QWidget(parent), m_loading(isLoading), m_theme(new ThemeFollower(this, [this] { update(); })) {
    setObjectName(QStringLiteral("tablePaginationLoader"));
    // With a fixed vertical policy a layout takes the height from `sizeHint` as it is, while the
    // width may stretch.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setVisible(m_loading);
}

void TableBottomPaginationLoader::setLoading(bool isLoading) {
    if (isLoading == m_loading)
        return;
    m_loading = isLoading;
    setVisible(m_loading);
}

QSize TableBottomPaginationLoader::sizeHint() const {
    const QFontMetricsF fm(loaderFont());
    // Rounded up, since a fractional width or height cut to an integer would be too small for the
    // text.
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))),
                 int(std::ceil(fm.height())) + 2 * kSpaceAboveAndBelow);
}

void TableBottomPaginationLoader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(loaderFont());
    p.setPen(m_theme->palette().role(VisualRole::brandInk));
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace brakenvale
