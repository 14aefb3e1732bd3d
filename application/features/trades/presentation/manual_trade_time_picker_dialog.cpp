/*
 * Lets the user pick a time of day with hour, minute and second boxes and an AM/PM pair, on a card
 * centred over a dimmed host. pick() gives CommonDialog a picker function, which receives the
 * host; runTimePicker() shows the panel there and is suspended until finished() is emitted. OK
 * stores selection() in m_result and Cancel empties it, both before emitting, so the resumed
 * coroutine reads the answer through result(). The date stays that of the initial value.
 */
#include "features/trades/presentation/manual_trade_time_picker_dialog.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/trades/domain/manual_trade.h"

#include <QComboBox>
#include <QCoroSignal>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

// Each item shows its number with two digits (5 as "05") and carries the plain number as data,
// which selection() reads back. The start index is value - from: hour 9 in a box of 1 to 12 sits
// at index 8, so value has to lie within the range.
QComboBox* timePickerBox(int from, int to, int value, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (int i = from; i <= to; ++i)
        box->addItem(QStringLiteral("%1").arg(i, 2, 10, QChar(u'0')), i);
    box->setCurrentIndex(value - from);
    return box;
}

// Takes initial by value, so the coroutine frame holds its own copy across the wait. The panel is
// a child of host and can be destroyed with it while this is suspended; the QPointer then turns
// null and the answer is none.
QCoro::Task<std::optional<QDateTime>> runTimePicker(QWidget* host, QDateTime initial) {
    QPointer<ManualTradeTimePickerDialog> panel = new ManualTradeTimePickerDialog(initial, host);
    // The panel covers the whole of host, so the barrier drawn in paintEvent() lies over
    // everything under the card.
    panel->setGeometry(host->rect());
    panel->show();
    panel->raise();
    auto closing = qCoro(panel.data(), &ManualTradeTimePickerDialog::finished);
    co_await closing;
    if (!panel)
        co_return std::nullopt;
    // The answer is copied out before the panel goes. deleteLater() leaves the deletion to the
    // event loop, as this code may be resumed from inside the panel's own finished() emission.
    std::optional<QDateTime> out = panel->result();
    panel->deleteLater();
    co_return out;
}

} // namespace

QCoro::Task<std::optional<QDateTime>> ManualTradeTimePickerDialog::pick(QWidget* context, QDateTime initial) {
    // The lambda is not a coroutine itself: it passes a copy of initial on to runTimePicker(), so
    // the wait does not depend on the lambda's captures staying alive.
    std::function<QCoro::Task<std::optional<QDateTime>>(QWidget*)> picker = [initial](QWidget* host) {
        return runTimePicker(host, initial);
    };
    auto picking = CommonDialog::showPickerOnTop<QDateTime>(context, std::move(picker));
    std::optional<QDateTime> out = co_await picking;
    co_return out;
}

std::optional<QDateTime> ManualTradeTimePickerDialog::parseTime(const QString& text) {
    const std::optional<QTime> time = ManualTradeTimeText::parse(text);
    if (!time)
        return std::nullopt;
    return QDateTime(QDate(1970, 1, 1), *time);
}

// 12 counts as zero within its half of the day, and PM adds 12: 1 PM gives 13, 11 PM gives 23, 7
// AM stays 7.
int ManualTradeTimePickerDialog::toHour24(int hour12, bool isAm) {
    const int offset = isAm ? 0 : 12;
    return hour12 == 12 ? offset : hour12 + offset;
}

ManualTradeTimePickerDialog::ManualTradeTimePickerDialog(QDateTime initial, QWidget* parent)
    : QWidget(parent), m_initial(std::move(initial)) {
    setObjectName(QStringLiteral("manualTradeTimePicker"));
    const int h = m_initial.time().hour();
    m_isAm = h < 12;
    auto* outer = new QVBoxLayout(this);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("manualTradeTimePickerCard"));
    card->setFixedWidth(320);
    // Without this the card would not paint its Window colour and the barrier would show through.
    card->setAutoFillBackground(true);
    outer->addWidget(card, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);
    column->addWidget(
        makePlainLabel(QStringLiteral("Select time"), {.pixelSize = 16, .weight = QFont::DemiBold}, card));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(makePlainLabel(QStringLiteral("Hour"), {.pixelSize = 11}, card), 0, 0);
    grid->addWidget(makePlainLabel(QStringLiteral("Min"), {.pixelSize = 11}, card), 0, 1);
    grid->addWidget(makePlainLabel(QStringLiteral("Sec"), {.pixelSize = 11}, card), 0, 2);
    // Turns the 24-hour value into the one on the dial: 15 gives 3, while 0 and 12 both give 0 and
    // are shown as 12. m_isAm is what keeps those two apart.
    m_hour = timePickerBox(1, 12, h % 12 == 0 ? 12 : h % 12, card);
    m_minute = timePickerBox(0, 59, m_initial.time().minute(), card);
    m_second = timePickerBox(0, 59, m_initial.time().second(), card);
    grid->addWidget(m_hour, 1, 0);
    grid->addWidget(m_minute, 1, 1);
    grid->addWidget(m_second, 1, 2);
    column->addLayout(grid);
    auto* period = new QHBoxLayout;
    m_am = new QPushButton(QStringLiteral("AM"), card);
    m_pm = new QPushButton(QStringLiteral("PM"), card);
    for (QPushButton* b : {m_am, m_pm}) {
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        period->addWidget(b, 1);
    }
    connect(m_am, &QPushButton::clicked, this, [this] { setAm(true); });
    connect(m_pm, &QPushButton::clicked, this, [this] { setAm(false); });
    column->addLayout(period);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), card);
    m_ok = new QPushButton(QStringLiteral("OK"), card);
    m_ok->setProperty("visualState", QStringLiteral("accent"));
    m_cancel->setFlat(true);
    m_ok->setFlat(true);
    actions->addWidget(m_cancel);
    actions->addWidget(m_ok);
    column->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_result.reset();
        Q_EMIT finished();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_result = selection();
        Q_EMIT finished();
    });
    // Needs both buttons to exist; it gives them their first checked state, from the half of the
    // day of the initial hour.
    setAm(m_isAm);
    const ThemePalette palette = ThemePalette::of(parent);
    QPalette colors = card->palette();
    colors.setColor(QPalette::Window, palette.role(VisualRole::surface));
    colors.setColor(QPalette::WindowText, palette.role(VisualRole::text));
    colors.setColor(QPalette::ButtonText, palette.role(VisualRole::accentText));
    card->setPalette(colors);
    // The chosen half of the day is filled in the accent colour, the other one plain.
    const QString accent = palette.role(VisualRole::accentFill).name();
    const QString onAccent = palette.color(ColorRole::onAccent).name();
    const QString surface = palette.role(VisualRole::surfaceRaised).name();
    const QString text = palette.role(VisualRole::text).name();
    for (QPushButton* b : {m_am, m_pm})
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 6px; }"
                                        "QPushButton:checked { background: %3; color: %4; }")
                             .arg(surface, text, accent, onAccent));
}

// The buttons are checkable but in no exclusive group, so a click on the chosen one would uncheck
// it. Setting both after each click keeps exactly one checked.
void ManualTradeTimePickerDialog::setAm(bool isAm) {
    m_isAm = isAm;
    m_am->setChecked(isAm);
    m_pm->setChecked(!isAm);
}

QDateTime ManualTradeTimePickerDialog::selection() const {
    // Built without milliseconds, so those of the initial value drop to zero.
    const QTime time(toHour24(m_hour->currentData().toInt(), m_isAm), m_minute->currentData().toInt(),
                     m_second->currentData().toInt());
    return QDateTime(m_initial.date(), time);
}

void ManualTradeTimePickerDialog::paintEvent(QPaintEvent*) {
    // The barrier behind the card.
    QPainter p(this);
    p.fillRect(rect(), ThemePalette::of(this).role(VisualRole::overlay));
}

} // namespace brakenvale
