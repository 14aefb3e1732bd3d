/*
 * Puts the time axis on screen and connects it to the frame clock. Each frame drives the model
 * while the widget is visible; the model's changed signal schedules a repaint, and paintEvent asks
 * the model for grid times, turns them into x positions and hands both to a grid painter. The
 * chart areas are child widgets, so they paint over that grid. Layout and painting both give the
 * model the current width first, since its positions depend on it.
 */
#include "chart/x_axis/x_axis_widget.h"

#include "chart/x_axis/time_grid.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>

namespace brakenvale::chart {

namespace {

// Shared by the grid painter and the layout, so the lines end where the chart areas do.
constexpr double kXLabelsStrip = 24;

ChartTextStyle chartCornerClockStyle() {
    ChartTextStyle style;
    style.fontFamily = QStringLiteral("Open Sans");
    style.fontSize = 10;
    style.fontWeight = 600;
    style.height = 1.0;
    // Digits of equal width keep the text from shifting sideways as the seconds change.
    style.fontFeatures = {QStringLiteral("tnum")};
    return style;
}

QColor cornerClockTextColor(const ChartTheme& theme) {
    return theme.gridStyle().xLabelStyle.color.value_or(QColor::fromRgba(0xFF6B7280));
}

} // namespace

// The theme and y-axis config are borrowed pointers and must outlive the painter.
XGridPainter::XGridPainter(std::vector<double> xPositions, const ChartTheme* theme, std::vector<Epoch> gridTimestamps,
                           double msPerPx, const YAxisConfig* yAxisConfig)
    : m_xPositions(std::move(xPositions)), m_theme(theme), m_gridTimestamps(std::move(gridTimestamps)),
      m_msPerPx(msPerPx), m_yAxisConfig(yAxisConfig) {}

void XGridPainter::paint(QPainter& canvas, const QSizeF& size) {
    if (m_xPositions.empty() || m_gridTimestamps.empty())
        return;
    const GridStyle grid = m_theme->gridStyle();
    QPen linePen(grid.gridLineColor, 1);
    // A flat cap ends the line exactly at the strip; QPen's default square cap would reach past
    // it.
    linePen.setCapStyle(Qt::FlatCap);
    QPen dayPen(QColor::fromRgba(0xFF9E9E9E), 1);
    dayPen.setCapStyle(Qt::FlatCap);
    const double bottom = size.height() - kXLabelsStrip;
    auto lines = [&] {
        for (std::size_t i = 0; i < m_xPositions.size() && i < m_gridTimestamps.size(); ++i) {
            // Day lines stand out only while zoomed in: at 300000 ms per px a day is 288 px wide,
            // and from there on every line uses the normal pen.
            const bool newDay = m_msPerPx < 300000 && checkNewDate(m_gridTimestamps[i]);
            canvas.setPen(newDay ? dayPen : linePen);
            canvas.drawLine(QPointF(m_xPositions[i], 0), QPointF(m_xPositions[i], bottom));
        }
    };
    // Only the lines go through the y-axis clipping; the labels below are painted outside it.
    if (m_yAxisConfig)
        m_yAxisConfig->yAxisClipping(canvas, size, lines);
    else
        lines();
    for (std::size_t i = 0; i < m_xPositions.size() && i < m_gridTimestamps.size(); ++i) {
        const ChartTextLayout& text = makeTextPainter(timeLabel(m_gridTimestamps[i]), grid.xLabelStyle);
        paintWithTextPainter(canvas, QPointF(m_xPositions[i], size.height() - kXLabelsStrip / 2), text);
    }
}

ChartUtcCornerClock::ChartUtcCornerClock(XAxisModel::Clock clock, QColor background, QColor textColor, QWidget* parent)
    : QWidget(parent), m_clock(std::move(clock)), m_background(std::move(background)),
      m_textColor(std::move(textColor)), m_timer(new QTimer(this)) {
    // Set at once, so the first paint has a text before the timer fires.
    m_label = utcClockText(m_clock());
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ChartUtcCornerClock::tick);
    m_timer->start();
}

void ChartUtcCornerClock::tick() {
    const QString text = utcClockText(m_clock());
    if (text == m_label)
        return;
    m_label = text;
    ++m_repaintRequests;
    update();
}

void ChartUtcCornerClock::setColors(QColor background, QColor textColor) {
    m_background = std::move(background);
    m_textColor = std::move(textColor);
    update();
}

void ChartUtcCornerClock::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    canvas.fillRect(rect(), m_background);
    canvas.setClipRect(rect());
    const ChartTextLayout& text = makeTextPainter(m_label, chartCornerClockStyle(), m_textColor);
    paintWithTextPainter(canvas, QRectF(rect()).center(), text);
}

XAxisWidget::XAxisWidget(ChartFrameClock* frameClock, const ChartTheme* theme, YAxisConfig* yAxisConfig,
                         const Settings& settings, QWidget* parent)
    : QWidget(parent), m_frameClock(frameClock), m_theme(theme), m_yAxisConfig(yAxisConfig), m_settings(settings) {
    // An opaque theme background covers the whole area: nothing under it need be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, theme && theme->backgroundColor().alpha() == 255);
    // The weak pointer lets this clock outlive the frame clock; it then returns 0.
    XAxisModel::Clock clock = [frame = QPointer<ChartFrameClock>(frameClock)] { return frame ? frame->nowMs() : 0; };
    m_model = std::make_unique<XAxisModel>(
        clock, settings.entries, settings.chartConfig.granularity, settings.minEpoch, settings.maxEpoch,
        settings.chartConfig.axisConfig.initialIntervalWidth, [this] {
            // The model's constructor never calls this, so m_model is already assigned when it
            // runs. Reading m_settings at call time means a callback replaced by updateSettings
            // takes effect without a new model.
            if (m_settings.onVisibleAreaChanged)
                m_settings.onVisibleAreaChanged(m_model->leftBoundEpoch(), m_model->rightBoundEpoch());
        });
    connect(m_model.get(), &XAxisModel::changed, this, qOverload<>(&QWidget::update));
    m_clock = new ChartUtcCornerClock(clock, theme->backgroundColor(), cornerClockTextColor(*theme), this);
    if (frameClock)
        connect(frameClock, &ChartFrameClock::frame, this, [this] {
            if (isVisible())
                m_model->onNewFrame();
        });
    m_model->setWidth(width());
}

void XAxisWidget::addChartArea(QWidget* area, int stretch) {
    area->setParent(this);
    m_areas.emplace_back(area, stretch);
    // A newly added child is stacked on top, so the clock is raised above it again.
    m_clock->raise();
    layoutChildren();
}

void XAxisWidget::setChartAreas(const std::vector<QWidget*>& areas) {
    m_areas.clear();
    for (QWidget* area : areas) {
        // Reparenting hides a widget, so it is skipped for areas already here and show() follows.
        // Areas dropped from the list remain children of this widget.
        if (area->parentWidget() != this)
            area->setParent(this);
        area->show();
        m_areas.emplace_back(area, 1);
    }
    m_clock->raise();
    layoutChildren();
}

void XAxisWidget::setAreaHeightsProvider(std::function<std::vector<int>(int available)> provider) {
    m_heightsProvider = std::move(provider);
    layoutChildren();
}

void XAxisWidget::updateSettings(const Settings& settings) {
    // Stored before the model is updated: a granularity change can run the visible-area callback,
    // and the layout measures the clock from these entries.
    m_settings = settings;
    XAxisModel::Update change;
    change.isLive = true;
    change.granularity = settings.chartConfig.granularity;
    change.entries = settings.entries;
    change.maxCurrentTickOffset = settings.chartConfig.axisConfig.maxCurrentTickOffset;
    m_model->update(change);
    layoutChildren();
    update();
}

void XAxisWidget::setTheme(const ChartTheme* theme) {
    m_theme = theme;
    // Qt paints nothing beneath an opaque widget, so the flag may be set only when the new
    // background has full alpha.
    setAttribute(Qt::WA_OpaquePaintEvent, theme->backgroundColor().alpha() == 255);
    m_clock->setColors(theme->backgroundColor(), cornerClockTextColor(*theme));
    m_gridLayer.invalidate();
    update();
}

double XAxisWidget::clockWidth() const {
    const std::size_t count = std::visit([](const auto& list) { return list.size(); }, m_settings.entries);
    if (count == 0)
        return 100;
    // The first entry's quote, measured as a y-axis label plus 8 px, sets the width; an empty list
    // uses 100.
    const double quote = std::visit([](const auto& list) { return list[0].quote; }, m_settings.entries);
    return labelWidth(m_theme->gridStyle().yLabelStyle, m_settings.pipSize, quote) + 8;
}

void XAxisWidget::layoutChildren() {
    m_model->setWidth(width());
    const int available = std::max(0, height() - static_cast<int>(kXLabelsStrip));
    int total = 0;
    for (const auto& [area, stretch] : m_areas)
        total += area ? stretch : 0;
    const std::vector<int> given = m_heightsProvider ? m_heightsProvider(available) : std::vector<int>();
    int top = 0;
    for (std::size_t i = 0; i < m_areas.size(); ++i) {
        QWidget* area = m_areas[i].first;
        if (!area)
            continue;
        const bool last = i + 1 == m_areas.size();
        // The last area takes the rounding remainder: 400 px over three equal stretches gives 133,
        // 133 and 134. Destroyed areas add nothing to the total.
        int h = last ? available - top : (total > 0 ? available * m_areas[i].second / total : 0);
        // Provided heights override the shares, even the last area's remainder; areas beyond the
        // end of the provided list keep their share.
        if (i < given.size())
            h = given[i];
        area->setGeometry(0, top, width(), h);
        top += h;
    }
    const int clockW = static_cast<int>(std::ceil(clockWidth()));
    m_clock->setGeometry(width() - clockW, height() - static_cast<int>(kXLabelsStrip), clockW,
                         static_cast<int>(kXLabelsStrip));
}

void XAxisWidget::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void XAxisWidget::showEvent(QShowEvent*) {
    if (m_frameClock)
        m_frameClock->start();
}

void XAxisWidget::hideEvent(QHideEvent*) {
    if (m_frameClock)
        m_frameClock->stop();
}

void XAxisWidget::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    canvas.fillRect(rect(), m_theme->backgroundColor());
    m_model->setWidth(width());
    const std::vector<Epoch> times = m_model->getNoOverlapGridTimestamps();
    std::vector<double> xs;
    xs.reserve(times.size());
    // The painter pairs positions and times by index, so both lists must keep the same order.
    for (const Epoch time : times)
        xs.push_back(m_model->xFromEpoch(time));
    m_gridLayer.render(canvas,
                       std::make_unique<XGridPainter>(std::move(xs), m_theme, times, m_model->msPerPx(), m_yAxisConfig),
                       size(), devicePixelRatioF());
}

} // namespace brakenvale::chart
