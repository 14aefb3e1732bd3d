/*
 * Shows the signed total of a statement beside two labelled column switches. A click on a toggle
 * only emits a signal, which the bar passes on to its owner; the visible switch follows when the
 * owner calls setSwitches(). The total is also stored as a property of the pill, so that a theme
 * change can repaint it without the owner's help.
 */
#include "features/settlement_reports/presentation/desktop/settlement_summary_bar.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/number_format.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>

namespace brakenvale {

SettlementColumnToggle::SettlementColumnToggle(const QString& key, const QString& label, bool value, QWidget* parent)
    : QWidget(parent), m_value(value) {
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* text = new QLabel(label, this);
    text->setTextFormat(Qt::PlainText);
    // Label and switch both let mouse events through, so a click anywhere on the row arrives at
    // mouseReleaseEvent() below. Without this, the switch would take clicks on itself and the
    // toggle would not see them.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text);
    m_switch = new AppSwitch(value, {.width = 36, .height = 20, .thumbSize = 16}, this);
    m_switch->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_switch);
    // The switch is the toggle's Tab stop: Space on it asks what a click on the toggle asks.
    connect(m_switch, &AppSwitch::changed, this, &SettlementColumnToggle::toggled);
}

// The way for the owner to confirm a new value. m_value must be kept in step with the switch,
// because the next click asks for its opposite.
void SettlementColumnToggle::setValue(bool value) {
    m_value = value;
    m_switch->setValue(value);
}

// Acts on release, and only inside the widget, so dragging off before letting go cancels the
// click. m_value is not changed here: with false stored, each click asks for true until the owner
// calls setValue().
void SettlementColumnToggle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT toggled(!m_value);
    QWidget::mouseReleaseEvent(event);
}

SettlementPnlSummaryBar::SettlementPnlSummaryBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settlement_summary_bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    row->addStretch(1);
    auto* up = new QLabel(QStringLiteral("↑"), this);
    setTextRole(up, VisualRole::accentText);
    row->addWidget(up);
    auto* down = new QLabel(QStringLiteral("↓"), this);
    setTextRole(down, VisualRole::negative);
    row->addWidget(down);
    auto* word = new QLabel(QStringLiteral("Total"), this);
    word->setFont(widget_tokens::openSans({.fontSize = 13, .fontWeight = 600}).font);
    row->addWidget(word);
    m_pill = new QLabel(this);
    m_pill->setObjectName(QStringLiteral("settlement_total_pill"));
    m_pill->setTextFormat(Qt::PlainText);
    m_pill->setFont(widget_tokens::openSans({.fontSize = 13, .fontWeight = 700}).font);
    m_pill->setContentsMargins(12, 4, 12, 4);
    m_pill->setAutoFillBackground(true);
    row->addWidget(m_pill);
    row->addStretch(1);
    m_interest = new SettlementColumnToggle(QStringLiteral("settlement_interest_toggle"), QStringLiteral("Interest"),
                                            false, this);
    row->addWidget(m_interest);
    row->addSpacing(16);
    m_brokerFee = new SettlementColumnToggle(QStringLiteral("settlement_broker_fee_toggle"),
                                             QStringLiteral("Broker Fee"), false, this);
    row->addWidget(m_brokerFee);
    connect(m_interest, &SettlementColumnToggle::toggled, this, &SettlementPnlSummaryBar::interestChanged);
    connect(m_brokerFee, &SettlementColumnToggle::toggled, this, &SettlementPnlSummaryBar::brokerFeeChanged);
    setTotal(0);
    // Colours are resolved when setTotal() runs, so a theme change has to run it again with the
    // stored total. The setTotal(0) above makes sure a total is stored before that can happen.
    new ThemeFollower(m_pill, [this] { setTotal(m_pill->property("total").toDouble()); });
}

// Picks colours and text together from the sign: -1250.5 takes the negative pair, while 0 and
// positive totals take the accent pair. A NaN counts as not negative and is written as zero.
void SettlementPnlSummaryBar::setTotal(double total) {
    const ThemePalette palette = ThemePalette::of(this);
    const bool negative = !std::isnan(total) && total < 0;
    QPalette p = m_pill->palette();
    // The sign colour on its own light tint: the house's value colours keep their contrast there.
    const QColor sign = palette.role(negative ? VisualRole::negative : VisualRole::accentText);
    p.setColor(QPalette::Window, palette.color(negative ? ColorRole::sellBadgeFill : ColorRole::selectedFill));
    p.setColor(QPalette::WindowText, sign);
    m_pill->setPalette(p);
    m_pill->setProperty("negative", negative);
    // Stores the total as given, not the rounded text, so a repaint after a theme change starts
    // from the exact value.
    m_pill->setProperty("total", total);
    m_pill->setText(NumberFormatter::formatIndianDecimal(std::isnan(total) ? 0 : total, 4));
}

void SettlementPnlSummaryBar::setSwitches(bool showInterest, bool showBrokerFee) {
    m_interest->setValue(showInterest);
    m_brokerFee->setValue(showBrokerFee);
}

} // namespace brakenvale
