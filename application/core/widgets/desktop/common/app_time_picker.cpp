/*
 * Shows a time as text in a small field and edits it through a popup with three columns. Opening
 * parses the field's text into m_clock, the columns are built from m_clock, and a click on an
 * entry changes m_clock, emits the formatted time and rebuilds the columns. The field's own text,
 * m_options.value, changes only through setValue, so the popup can be ahead of the field until the
 * owner accepts the time.
 */
#include "core/widgets/desktop/common/app_time_picker.h"

#include "core/themes/desktop_chrome.h"
#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/popup_panel.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

// One entry of a column, or the "Done" bar: rounded fill when marked, reports clicks.
class TimeEntry : public QWidget {
public:
    // A weight of 0 lets the mark decide the font weight and gives the small corner radius; any
    // other weight is used as it is, with the larger radius. onClick is called without a check, so
    // it must hold a function.
    TimeEntry(QString text, bool marked, std::function<void()> onClick, QSize size, int weight = 0)
        : m_text(std::move(text)), m_marked(marked), m_weight(weight), m_onClick(std::move(onClick)) {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_marked) {
            p.setPen(Qt::NoPen);
            p.setBrush(wt::navy());
            const double r = m_weight ? 8 : 6;
            p.drawRoundedRect(QRectF(rect()), r, r);
        }
        const TextStyle style = wt::openSans({.color = m_marked ? wt::white() : wt::navy(),
                                              .fontSize = 12,
                                              .fontWeight = m_weight ? m_weight : (m_marked ? 600 : 500)});
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    QString m_text;
    bool m_marked;
    int m_weight;
    std::function<void()> m_onClick;
};

// Pads with a zero: 5 becomes 05, which the pattern in read needs.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

AppTimePicker::AppTimePicker(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("app_time_picker"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // An empty or unreadable starting value leaves the default clock of 9:00 AM.
    m_clock = read(m_options.value, m_clock);
}

// The pointer clears itself when the popup is already gone, and deleting null does nothing.
AppTimePicker::~AppTimePicker() { delete m_popup; }

QSize AppTimePicker::sizeHint() const { return {qCeil(m_options.width), qCeil(m_options.height)}; }

// Leaves m_clock and an open panel alone; open reads the text again next time. It does not emit
// `changed`.
void AppTimePicker::setValue(const QString& value) {
    m_options.value = value;
    update();
}

AppTimePicker::Clock AppTimePicker::read(const QString& value, Clock current) {
    static const QRegularExpression form(QStringLiteral("^(\\d{2}):(\\d{2}) (AM|PM)$"));
    const auto m = form.match(value);
    if (!m.hasMatch())
        return current;
    const int hour12 = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    // The pattern checks just the shape, so 00:10 AM, 13:00 PM and 09:75 AM match it and are
    // turned down here.
    if (hour12 < 1 || hour12 > 12 || minute > 59)
        return current;
    // The 24-hour hour of the text, then back to the columns' 12-hour clock.
    const int h = (hour12 % 12) + (m.captured(3) == QLatin1String("PM") ? 12 : 0);
    // 12:05 AM becomes hour 0 and goes back to 12 AM; 01:30 PM becomes 13 and goes back to 1 PM.
    return {h == 0 ? 12 : (h > 12 ? h - 12 : h), minute, h < 12 ? QStringLiteral("AM") : QStringLiteral("PM")};
}

// The reverse of read, again by way of the 24-hour hour: 12 PM gives 12 % 12 + 12 = 12 and prints
// as 12, still PM. A period other than PM is written as AM.
QString AppTimePicker::format(const Clock& clock) {
    const int h = (clock.period == QLatin1String("PM") ? 12 : 0) + (clock.hour % 12);
    const int hour12 = h % 12 == 0 ? 12 : h % 12;
    return twoDigits(hour12) + QLatin1Char(':') + twoDigits(clock.minute) + QLatin1Char(' ') +
           (h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

void AppTimePicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The popup pointer is the open state, so a press on the field toggles between the two.
    if (isOpen())
        close();
    else
        open();
}

void AppTimePicker::open() {
    // Has to come before buildColumns, which marks the entries that equal m_clock. Text that can't
    // be read keeps the last clock, so the previous choice is offered again.
    m_clock = read(m_options.value, m_clock);
    auto* panel = new PopupPanel({.fill = wt::white(), .radius = 12, .shadow = DesktopChrome::menuShadow(false),
                                  .width = 220, .padding = 12});
    panel->setObjectName(QStringLiteral("app_time_picker_panel"));
    m_panel = panel;
    panel->setContent(buildColumns());
    m_popup = new AnchoredPopup(this, panel, {.absorbOutsideClicks = true, .gap = 3, .inset = PopupPanel::kInset});
    connect(m_popup, &AnchoredPopup::closed, this, [this] {
        // The popup is still emitting this signal, so it is deleted later, from the event loop.
        // Clearing the pointer at once makes isOpen false straight away.
        m_popup->deleteLater();
        m_popup = nullptr;
    });
}

void AppTimePicker::close() {
    if (m_popup)
        m_popup->close();
}

// Applies one column's change and leaves the other two parts as they were: choosing PM at 09:00 AM
// emits 09:00 PM.
void AppTimePicker::choose(const std::function<void(Clock&)>& change) {
    change(m_clock);
    Q_EMIT changed(format(m_clock));
    // Looked up after the signal, because a handler may have closed the popup and the panel with
    // it. The columns are rebuilt so that the mark moves to the new entry.
    if (auto* panel = qobject_cast<PopupPanel*>(m_panel.data()))
        panel->setContent(buildColumns());
}

// Builds a fresh tree with no parent, which the callers hand to the panel. The marks are fixed at
// build time, so a changed clock needs a new tree.
QWidget* AppTimePicker::buildColumns() {
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    auto addColumn = [&](const QString& name, const QString& id, const QStringList& texts,
                         const std::function<bool(int)>& marked, const std::function<void(Clock&, int)>& apply) {
        auto* box = new QVBoxLayout;
        box->setSpacing(8);
        auto* header = new QLabel(name);
        header->setTextFormat(Qt::PlainText);
        const TextStyle style = wt::openSans({.color = withOpacity(wt::navy(), 0.5), .fontSize = 11, .fontWeight = 700});
        header->setFont(style.font);
        QPalette pal = header->palette();
        pal.setColor(QPalette::WindowText, style.color);
        header->setPalette(pal);
        header->setAlignment(Qt::AlignCenter);
        box->addWidget(header);
        auto* list = new QWidget;
        auto* entries = new QVBoxLayout(list);
        entries->setContentsMargins(0, 0, 0, 0);
        entries->setSpacing(0);
        for (int i = 0; i < texts.size(); ++i) {
            // The click comes long after this function has returned, so `apply` and `i` are
            // captured by value. The inner lambda may use references because choose runs it at
            // once.
            auto* entry = new TimeEntry(texts.at(i), marked(i), [this, apply, i] { choose([&](Clock& c) { apply(c, i); }); },
                                        {55, 30});
            // Each entry can be found by column and text, for example app_time_picker_hour_09.
            entry->setObjectName(QStringLiteral("app_time_picker_%1_%2").arg(id, texts.at(i)));
            entries->addWidget(entry);
        }
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Five entries of 30 fit in the 150; the rest of a longer column is reached by scrolling,
        // with the bars hidden.
        scroll->setFixedSize(55, 150);
        scroll->setWidget(list);
        scroll->viewport()->setAutoFillBackground(false);
        list->setAutoFillBackground(false);
        box->addWidget(scroll);
        row->addLayout(box);
    };
    QStringList hours, minutes;
    for (int h = 1; h <= 12; ++h)
        hours << twoDigits(h);
    // Minutes are offered in steps of five. A value such as 09:07 AM marks no minute entry, and
    // its 7 is kept until a minute is clicked: choosing hour 10 gives 10:07 AM.
    for (int m = 0; m < 60; m += 5)
        minutes << twoDigits(m);
    addColumn(QStringLiteral("Hour"), QStringLiteral("hour"), hours, [this](int i) { return m_clock.hour == i + 1; },
              [](Clock& c, int i) { c.hour = i + 1; });
    addColumn(QStringLiteral("Min"), QStringLiteral("minute"), minutes, [this](int i) { return m_clock.minute == i * 5; },
              [](Clock& c, int i) { c.minute = i * 5; });
    addColumn(QStringLiteral("Period"), QStringLiteral("period"), {QStringLiteral("AM"), QStringLiteral("PM")},
              [this](int i) { return m_clock.period == (i == 0 ? QLatin1String("AM") : QLatin1String("PM")); },
              [](Clock& c, int i) { c.period = i == 0 ? QStringLiteral("AM") : QStringLiteral("PM"); });
    column->addLayout(row);
    // The width is the panel's 220 less its padding of 12 on both sides. It emits no time, as each
    // column click has already done so.
    auto* done = new TimeEntry(QStringLiteral("Done"), true, [this] { close(); }, {196, 34}, 600);
    done->setObjectName(QStringLiteral("app_time_picker_done"));
    column->addWidget(done);
    return root;
}

void AppTimePicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(wt::navy(), 1.4));
    p.setBrush(wt::white());
    // Inset by half the pen's width of 1.4, so the outline is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
    p.drawRoundedRect(box, 8, 8);
    const TextStyle style = wt::openSans({.color = wt::navy(), .fontSize = 12, .fontWeight = 600});
    p.setFont(style.font);
    p.setPen(style.color);
    const QRectF inner = box.adjusted(10, 0, -10, 0);
    // The text gives up 20 on the right, so it stays clear of the 18-wide icon area. An empty
    // value leaves just the icon.
    p.drawText(inner.adjusted(0, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, m_options.value);
    SvgIcon::paintGlyph(p, QRectF(inner.right() - 18, inner.top(), 18, inner.height()), QStringLiteral("schedule"), 16,
                        wt::navy());
}

} // namespace brakenvale
