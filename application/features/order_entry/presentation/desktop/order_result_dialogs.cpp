/*
 * Shows the outcome of an order as a painted card in the bottom-right corner of a window, with a
 * bar that runs down until the card closes itself. The two show functions fill in the title,
 * subtitle and details, name the dialog for screen readers and only then show it, because the
 * card's size and mask are worked out from those texts. A single-shot timer ends the card and a
 * second, repeating one redraws the bar. Painting, the mask and the close button's hit test all
 * start from cardRect(), so a change to its measures reaches them together.
 */
#include "features/order_entry/presentation/desktop/order_result_dialogs.h"

#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace brakenvale {

namespace {

constexpr int kResultCardRight = 16;
constexpr int kResultCardBottom = 12;
// The subtitle's first line box; more lines add their line spacing below it.
constexpr int kSubtitleLineBox = 20;
// Taken off both sides for the wrap width as well as the painting, so lines break where they are
// drawn: a success card leaves 320 - 2 * 16 = 288 pixels, an error card 300 - 32 = 268.
constexpr int kSubtitleInset = 16;

} // namespace

// The window becomes the parent and so owns the layer; it must not be null, which the show
// functions check first. The lifetime counts from construction, not from the first paint.
OrderResultDialog::OrderResultDialog(QWidget* window, bool success, std::chrono::milliseconds lifetime)
    : QWidget(window), m_success(success), m_lifetime(lifetime), m_openedAt(QDateTime::currentDateTimeUtc()) {
    setObjectName(success ? QStringLiteral("order_success_dialog") : QStringLiteral("order_error_dialog"));
    setGeometry(window->rect());
    // A child widget does not grow with its parent by itself, so eventFilter() watches for the
    // window's resize.
    window->installEventFilter(this);
    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, &OrderResultDialog::dismiss);
    m_closeTimer->start(lifetime);
    m_frameTimer = new QTimer(this);
    connect(m_frameTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // Twenty redraws a second move the remaining-time bar; its length comes from the clock and not
    // from counted ticks, so late ticks add up to no error.
    m_frameTimer->start(50);
}

// Returns null when there is no context to take the window from. Otherwise the dialog deletes
// itself after dismiss(), so a caller that keeps the pointer needs a guarded one.
OrderResultDialog* OrderResultDialog::showSuccess(QWidget* context, const OrderSuccessDetails& d,
                                                  const QDateTime& now) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    auto* dialog = new OrderResultDialog(window, true, std::chrono::milliseconds(2000));
    dialog->m_title = d.earlier ? QStringLiteral("Order Already Placed") : QStringLiteral("Order Placed Successfully");
    dialog->m_subtitle = d.symbol + QStringLiteral("  ·  ") + now.toString(QStringLiteral("dd/MM/yy")) +
                         QStringLiteral("  ") + now.toString(QStringLiteral("hh:mm:ss AP"));
    dialog->m_details.append(
        {QStringLiteral("Side"), d.isSell ? QStringLiteral("Sell") : QStringLiteral("Buy"), d.isSell ? 2 : 1});
    dialog->m_details.append({QStringLiteral("Qty"), d.quantity ? QString::number(*d.quantity) : QStringLiteral("-")});
    dialog->m_details.append({QStringLiteral("Price"), d.price ? realToFixed(*d.price) : QStringLiteral("-")});
    if (!d.clientName.trimmed().isEmpty())
        dialog->m_details.append({QStringLiteral("Client"), d.clientName.trimmed()});
    dialog->nameForReaders();
    dialog->show();
    dialog->raise();
    return dialog;
}

OrderResultDialog* OrderResultDialog::showError(QWidget* context, const QString& clientName, const QString& message) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    auto* dialog = new OrderResultDialog(window, false, std::chrono::milliseconds(4000));
    dialog->m_title = QStringLiteral("Order Failed");
    dialog->m_subtitle = message;
    if (!clientName.trimmed().isEmpty())
        dialog->m_details.append({QStringLiteral("Client"), clientName.trimmed()});
    dialog->nameForReaders();
    dialog->show();
    dialog->raise();
    return dialog;
}

void OrderResultDialog::nameForReaders() {
    // The card is painted: a screen reader reads what it shows from its name.
    setAccessibleName((QStringList{m_title, m_subtitle} + details()).join(QStringLiteral(" · ")));
}

QStringList OrderResultDialog::details() const {
    QStringList out;
    for (const Detail& d : m_details)
        out.append(d.label + QStringLiteral(": ") + d.value);
    return out;
}

// Runs from the close timer and from the mouse handler, so inside calls on this very object:
// deleteLater() lets those return before it is destroyed. The timers stop first so that neither
// fires in between, and dismissed() goes out while the texts can still be read.
void OrderResultDialog::dismiss() {
    if (!isVisible() && !parentWidget())
        return;
    m_closeTimer->stop();
    m_frameTimer->stop();
    hide();
    Q_EMIT dismissed();
    deleteLater();
}

QFont OrderResultDialog::subtitleFont() const {
    QFont out = font();
    out.setPixelSize(12);
    out.setWeight(QFont::Normal);
    return out;
}

// Lays the subtitle out in the font it is painted with and cuts the text where the lines break. A
// word wider than a line is broken inside rather than running out of the card.
QStringList OrderResultDialog::subtitleLines() const {
    QStringList lines;
    QTextLayout layout(m_subtitle, subtitleFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's range is read: it decides how much text the line
        // takes and where the next one starts.
        line.setLineWidth(cardWidth() - 2 * kSubtitleInset);
        lines.append(m_subtitle.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

// An empty subtitle still takes one line box. Three lines with a line spacing of 15 give 20 + 2 *
// 15 = 50 pixels.
int OrderResultDialog::subtitleHeight() const {
    const qsizetype lines = std::max<qsizetype>(1, subtitleLines().size());
    return kSubtitleLineBox + int(lines - 1) * QFontMetrics(subtitleFont()).lineSpacing();
}

QRect OrderResultDialog::cardRect() const {
    const int width = cardWidth();
    // Details are counted three to a row, rounded up: four give (4 + 2) / 3 = 2 rows, so with a
    // one-line subtitle the card is 64 + 0 + 52 + 10 = 126 pixels high, and with three details
    // 100.
    const int height = 64 + (subtitleHeight() - kSubtitleLineBox) + 26 * ((int(m_details.size()) + 2) / 3) + 10;
    return QRect(this->width() - width - kResultCardRight, this->height() - height - kResultCardBottom, width, height);
}

QRect OrderResultDialog::closeRect() const {
    const QRect card = cardRect();
    return QRect(card.right() - 28, card.top() + 8, 20, 20);
}

// Fitting the layer to the window leads to resizeEvent() and so to a new mask. The event is not
// consumed, so the window still handles it.
bool OrderResultDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void OrderResultDialog::mouseReleaseEvent(QMouseEvent* event) {
    // The close button closes it; the card itself does not.
    if (closeRect().contains(event->position().toPoint()))
        dismiss();
}

void OrderResultDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMask();
}

void OrderResultDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateMask();
}

void OrderResultDialog::updateMask() {
    // The layer spans the window so that the card follows its corner, but only the card takes
    // the mouse: a click anywhere else reaches the page under it, as if no result were shown.
    setMask(QRegion(cardRect()));
}

void OrderResultDialog::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor barrier = palette.role(VisualRole::overlay);
    barrier.setAlphaF(m_success ? 0.54 : 0.35);
    p.fillRect(rect(), barrier);
    const QRect card = cardRect();
    p.setPen(QPen(palette.role(VisualRole::toastOutline), 1));
    p.setBrush(palette.role(VisualRole::surface));
    p.drawRoundedRect(card, 10, 10);
    const QColor tone = m_success ? palette.role(VisualRole::accent) : palette.role(VisualRole::negative);
    p.setPen(Qt::NoPen);
    p.setBrush(tone);
    p.drawRoundedRect(QRect(card.left(), card.top(), 5, card.height()), 3, 3);

    QFont font = p.font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(palette.role(VisualRole::title));
    p.drawText(QRect(card.left() + 16, card.top() + 8, card.width() - 52, 22), Qt::AlignVCenter | Qt::AlignLeft,
               m_title);
    p.drawText(closeRect(), Qt::AlignCenter, QStringLiteral("×"));
    font = subtitleFont();
    p.setFont(font);
    p.setPen(palette.role(VisualRole::muted));
    const QFontMetrics metrics(font);
    const QStringList lines = subtitleLines();
    // Centres the first line in its 20-pixel box: a line spacing of 16 moves the text down by (20
    // - 16) / 2 = 2.
    const int extra = (kSubtitleLineBox - metrics.lineSpacing()) / 2;
    for (qsizetype i = 0; i < lines.size(); ++i)
        p.drawText(QRect(card.left() + kSubtitleInset, card.top() + 30 + extra + int(i) * metrics.lineSpacing(),
                         card.width() - 2 * kSubtitleInset, metrics.lineSpacing()),
                   Qt::AlignVCenter | Qt::AlignLeft, lines.at(i).trimmed());
    int x = card.left() + 16;
    int y = card.top() + 34 + subtitleHeight();
    for (const Detail& d : m_details) {
        const QString label = d.label + QStringLiteral(" ");
        const int w = metrics.horizontalAdvance(label) + metrics.horizontalAdvance(d.value);
        if (x + w > card.right() - 16) {
            x = card.left() + 16;
            y += 26;
        }
        p.setPen(palette.role(VisualRole::muted));
        p.drawText(QPoint(x, y + 14), label);
        p.setPen(d.tone == 1   ? palette.role(VisualRole::accent)
                 : d.tone == 2 ? palette.role(VisualRole::negative)
                               : palette.role(VisualRole::text));
        p.drawText(QPoint(x + metrics.horizontalAdvance(label), y + 14), d.value);
        x += w + 18;
    }
    // Both times are in UTC, so a change of the local offset does not count. After 500 of 2000 ms
    // the share left is 0.75, which is 222 of the 296 pixels of a success card's track. The clamp
    // holds it between 0 and 1 when a paint comes late or the clock is set back.
    const double elapsed = double(m_openedAt.msecsTo(QDateTime::currentDateTimeUtc()));
    const double left = std::clamp(1.0 - elapsed / double(m_lifetime.count()), 0.0, 1.0);
    const QRect track(card.left() + 12, card.bottom() - 8, card.width() - 24, 3);
    p.fillRect(track, palette.role(VisualRole::toastTrack));
    p.fillRect(QRect(track.left(), track.top(), int(track.width() * left), track.height()), tone);
}

} // namespace brakenvale
