/*
 * Draws running totals as labelled, coloured chips in a row. A new set of totals goes from the row
 * to its boxes, and a box stores the number, rewrites its text and repaints itself. Colours are
 * worked out at paint time from the current theme and the stored number's sign, so a change of
 * either needs a repaint.
 */
#include "features/pnl_reports/presentation/desktop/pnl_total_boxes.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/screens/report_export_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brakenvale {

ProfitAndLossTotalBox::ProfitAndLossTotalBox(const QString& label, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_chip(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(widget_tokens::openSans({.fontSize = 12, .fontWeight = 600}).font);
    m_chip->setTextFormat(Qt::PlainText);
    m_chip->setAlignment(Qt::AlignCenter);
    m_chip->setFixedHeight(30);
    // Short values such as 0.00 keep this width, so the boxes do not jump as small figures change;
    // longer ones may widen the chip.
    m_chip->setMinimumWidth(110);
    m_chip->setFont(widget_tokens::openSans({.fontSize = 13, .fontWeight = 600}).font);
    m_chip->setObjectName(QStringLiteral("pnl_total_value"));
    column->addWidget(m_label);
    column->addWidget(m_chip);
    // Gives the chip a text and a colour before the first totals arrive.
    setValue(0);
    // paintChip writes fixed colours into a style sheet and a palette, which do not follow a theme
    // by themselves, so the follower runs it again.
    new ThemeFollower(this, [this] { paintChip(); });
}

QString ProfitAndLossTotalBox::valueText() const {
    return reportNumberText(m_value);
}

void ProfitAndLossTotalBox::setValue(double value) {
    // The normalised number is what is kept, so the text and the sign test in paintChip read the
    // same value.
    m_value = reportNormalized(value);
    m_chip->setText(valueText());
    paintChip();
}

void ProfitAndLossTotalBox::paintChip() {
    const ThemePalette palette = ThemePalette::of(this);
    const QColor fill = palette.role(m_value < 0 ? VisualRole::negativeFill : VisualRole::accentFill);
    const QColor text = palette.color(ColorRole::onAccent);
    // QColor::name() gives #rrggbb, so any transparency of the palette colour is not carried over.
    m_chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 0 10px; }")
                              .arg(fill.name(), text.name()));
    // Starts from the label's own palette so that its other colour roles stay as they are.
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, palette.role(VisualRole::mutedText));
    m_label->setPalette(pal);
}

ProfitAndLossTotalBoxes::ProfitAndLossTotalBoxes(bool upLevel, QWidget* parent)
    : QWidget(parent), m_net(new ProfitAndLossTotalBox(QStringLiteral("NET P/L"), this)),
      m_ourNet(new ProfitAndLossTotalBox(QStringLiteral("OUR P/L"), this)),
      m_upperNet(new ProfitAndLossTotalBox(QStringLiteral("UP LEVEL %"), this)) {
    setObjectName(QStringLiteral("pnl_total_boxes"));
    m_net->setObjectName(QStringLiteral("pnl_box_net"));
    m_ourNet->setObjectName(QStringLiteral("pnl_box_our"));
    m_upperNet->setObjectName(QStringLiteral("pnl_box_upper"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_net);
    row->addWidget(m_ourNet);
    row->addWidget(m_upperNet);
    row->addStretch(1);
    setUpLevel(upLevel);
}

// The up-level box is updated even while hidden, so it is current when setUpLevel shows it.
void ProfitAndLossTotalBoxes::setTotals(double net, double ourNet, double upperNet) {
    m_net->setValue(net);
    m_ourNet->setValue(ourNet);
    m_upperNet->setValue(upperNet);
}

void ProfitAndLossTotalBoxes::setUpLevel(bool shown) {
    m_upperNet->setVisible(shown);
}

} // namespace brakenvale
