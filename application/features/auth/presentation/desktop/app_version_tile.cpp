/*
 * Paints the version line and follows the version holder: each state change rebuilds the text, the
 * visibility and the size hint. Without a holder the text stays empty.
 */
#include "features/auth/presentation/desktop/app_version_tile.h"

#include "core/themes/theme_colors.h"
#include "features/app_version/presentation/version_bloc.h"
#include "features/auth/presentation/desktop/sign_in_colors.h"

#include <QPainter>

namespace brakenvale {
namespace {

constexpr int kFontSize = 12;

} // namespace

AppVersionTile::AppVersionTile(VersionBloc* bloc, bool reserveSpace, QWidget* parent)
    : QWidget(parent), m_bloc(bloc), m_reserveSpace(reserveSpace) {
    setObjectName(QStringLiteral("app_version_tile"));
    QFont font = this->font();
    font.setPixelSize(kFontSize);
    setFont(font);
    if (m_bloc)
        connect(m_bloc, &StateHolder::stateChanged, this, &AppVersionTile::refresh);
    refresh();
}

void AppVersionTile::refresh() {
    m_text = m_bloc ? versionLineText(m_bloc->state()) : QString();
    // A hidden widget takes no room in a layout, so an empty tile stays visible when space is
    // reserved and simply paints nothing.
    setVisible(m_reserveSpace || !m_text.isEmpty());
    updateGeometry();
    update();
}

QSize AppVersionTile::sizeHint() const {
    // With no text the height is 2 * 12 = 24 pixels; with text it is the font's line height plus
    // 4.
    const int height = m_text.isEmpty() ? 2 * kFontSize : fontMetrics().height() + 4;
    return {200, height};
}

void AppVersionTile::paintEvent(QPaintEvent*) {
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(signInColor(ColorRole::mutedText));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace brakenvale
