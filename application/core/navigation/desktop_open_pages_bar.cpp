#include "core/navigation/desktop_open_pages_bar.h"

#include "core/navigation/desktop_open_pages.h"
#include "core/router/navigator.h"
#include "core/themes/app_colors.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

namespace brakenvale {

namespace {

constexpr double kMaxTitleWidth = 160;
constexpr double kCloseBox = 22; // 14-point icon in a 4-unit padded tap area

QFont chipFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

// One chip; a click on the close area closes, a click elsewhere selects.
class OpenPageChip : public QWidget {
public:
    OpenPageChip(QString routeName, QString title, bool active, std::function<void()> onSelect,
                 std::function<void()> onClose, QWidget* parent)
        : QWidget(parent), m_title(std::move(title)), m_active(active), m_onSelect(std::move(onSelect)),
          m_onClose(std::move(onClose)) {
        setObjectName(QStringLiteral("open_page_chip_") + routeName);
        setAccessibleName(m_title);
        setCursor(Qt::PointingHandCursor);
        const QFontMetricsF metrics(chipFont(font()));
        m_titleWidth = std::min(kMaxTitleWidth, metrics.horizontalAdvance(m_title));
        setFixedSize(QSize(qCeil(12 + m_titleWidth + 2 + kCloseBox + 4), 32));
        auto* close = new QWidget(this);
        close->setObjectName(QStringLiteral("open_page_close_") + routeName);
        close->setGeometry(QRect(width() - 4 - int(kCloseBox), (32 - int(kCloseBox)) / 2, int(kCloseBox), int(kCloseBox)));
        close->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_closeRect = close->geometry();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool dark = AppColors::isDarkMode(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = widget_tokens::accent(dark);
        const QColor fill = m_active ? accent : widget_tokens::surface(dark);
        const QColor border = m_active ? accent : widget_tokens::chromeBorder(dark);
        const QColor text = m_active ? widget_tokens::white() : widget_tokens::primaryText(dark);
        const QColor icon = m_active ? widget_tokens::white() : widget_tokens::mutedText(dark);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(path, fill);
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
        painter.setFont(chipFont(font()));
        painter.setPen(text);
        const QRectF titleBox(12, 0, m_titleWidth, height());
        painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(painter.font()).elidedText(m_title, Qt::ElideRight, kMaxTitleWidth));
        SvgIcon::paintGlyph(painter, QRectF(m_closeRect), QStringLiteral("close"), 14, icon);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        if (m_closeRect.contains(event->position().toPoint()))
            m_onClose();
        else
            m_onSelect();
    }

private:
    QString m_title;
    bool m_active;
    std::function<void()> m_onSelect;
    std::function<void()> m_onClose;
    double m_titleWidth = 0;
    QRect m_closeRect;
};

} // namespace

DesktopOpenPagesBar::DesktopOpenPagesBar(DesktopOpenPages& pages, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_pages(&pages), m_navigator(&navigator), m_scroll(new QScrollArea(this)),
      m_row(new QWidget), m_rowLayout(new QHBoxLayout(m_row)) {
    setObjectName(QStringLiteral("desktop_open_pages_bar"));
    setFixedHeight(int(DesktopOpenPages::kStripHeight));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    m_scroll->setWidget(m_row);
    m_rowLayout->setContentsMargins(12, int(DesktopOpenPages::kStripGap), 12, 0);
    m_rowLayout->setSpacing(6);
    connect(&pages, &DesktopOpenPages::changed, this, &DesktopOpenPagesBar::rebuild);
    rebuild();
}

QSize DesktopOpenPagesBar::sizeHint() const { return {400, int(DesktopOpenPages::kStripHeight)}; }

void DesktopOpenPagesBar::rebuild() {
    while (QLayoutItem* item = m_rowLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (!m_pages)
        return;
    QPointer<DesktopOpenPagesBar> self(this);
    for (const auto& page : m_pages->pages()) {
        const QString route = page.routeName;
        const bool active = m_pages->activeRoute() == route;
        auto onSelect = [self, route] {
            if (!self || !self->m_pages || self->m_pages->activeRoute() == route)
                return;
            self->m_pages->activate(route);
            if (self->m_navigator)
                self->m_navigator->pushReplacementNamed(route);
        };
        auto onClose = [self, route] {
            if (!self || !self->m_pages)
                return;
            const auto next = self->m_pages->close(route);
            if (next && self->m_navigator)
                self->m_navigator->pushReplacementNamed(*next);
        };
        m_rowLayout->addWidget(new OpenPageChip(route, page.title, active, onSelect, onClose, m_row));
    }
    m_rowLayout->addStretch();
}

} // namespace brakenvale
