/*
 * Shows a profit-and-loss figure as an icon and a text that share one colour. A new figure and a
 * theme change both end in refresh, which derives the colours and the text again from the stored
 * figure. An absent figure is the loading state, not zero.
 */
#include "core/widgets/desktop/common/net_position_live_pnl_widget.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QHBoxLayout>
#include <QLabel>

namespace brakenvale {

NetPositionLivePnlWidget::NetPositionLivePnlWidget(QWidget* parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("live_pnl_figure"));
    m_icon->setObjectName(QStringLiteral("live_pnl_icon"));
    m_text->setObjectName(QStringLiteral("live_pnl_text"));
    m_text->setTextFormat(Qt::PlainText);
    m_icon->setTextFormat(Qt::PlainText);
    // Without the icon font the label stays empty, so the ligature name is never shown as plain
    // words; the fixed size below still keeps its place in the row.
    if (AppFonts::hasIconFont()) {
        m_icon->setFont(AppFonts::iconFont(20));
        m_icon->setText(QStringLiteral("monetization_on"));
    }
    m_icon->setFixedSize(20, 20);
    m_text->setFont(widget_tokens::openSans({.fontSize = 12, .fontWeight = 700}).font);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_icon);
    row->addWidget(m_text);
    m_theme = new ThemeFollower(this, [this] { refresh(); });
    // Gives the labels their loading text and colours before any figure arrives.
    refresh();
}

QString NetPositionLivePnlWidget::textFor(std::optional<double> figure) {
    if (!figure)
        return QStringLiteral("P/L : ...");
    // The sign of the figure as written: one that rounds to nothing reads "0.00", never "-0.00".
    const double shown = roundedReal(*figure, 2);
    // The sign is written here and the amount formatted without one: -0.004 rounds to zero and
    // gets no sign, while -12.5 gets "-" before the formatted 12.5.
    const QString sign = shown > 0 ? QStringLiteral("+") : shown < 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("P/L : ") + sign + NumberFormatter::formatPrice(qAbs(*figure));
}

QString NetPositionLivePnlWidget::text() const {
    return m_text->text();
}

void NetPositionLivePnlWidget::setFigure(std::optional<double> figure) {
    // An unchanged figure skips the repaint work; two absent figures also compare equal.
    if (figure == m_figure && !m_text->text().isEmpty())
        return;
    m_figure = figure;
    refresh();
}

void NetPositionLivePnlWidget::refresh() {
    // The text tones: the figure sits on the filter card's tinted gradient as well as on plain surfaces.
    const ThemePalette palette = m_theme ? m_theme->palette() : ThemePalette::of(this);
    const QColor color = !m_figure        ? palette.role(VisualRole::mutedText)
                         : *m_figure >= 0 ? palette.role(VisualRole::accentText)
                                          : palette.role(VisualRole::negative);
    // Copies the label's palette and changes just the text role, leaving its other colours as they
    // were.
    QPalette colours = m_text->palette();
    colours.setColor(QPalette::WindowText, color);
    m_text->setPalette(colours);
    QPalette iconColours = m_icon->palette();
    iconColours.setColor(QPalette::WindowText, color);
    m_icon->setPalette(iconColours);
    m_text->setText(textFor(m_figure));
}

} // namespace brakenvale
