/*
 * Draws two side-by-side options and reports a click on the unselected one through a callback. A
 * click never moves the highlight itself: the handler compares the option's type with the stored
 * one and calls the callback, and the picture changes when setSelectedType() is called. That call
 * stores the type and passes a flag to both options, which repaint from it.
 */
#include "features/auth/presentation/desktop/password_type_selector.h"

#include "core/themes/theme_palette.h"
#include "core/utils/responsive_size.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

// One option: outlined in the deep blue, filled with it when selected.
class PasswordTypeOption : public QAbstractButton {
public:
    PasswordTypeOption(const QString& text, int height, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Tab can focus an option but a mouse click does not, so clicking leaves the keyboard
        // focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setFont(wt::openSans({.fontSize = 12, .fontWeight = 600}).font);
    }

    void setSelected(bool selected) {
        m_selected = selected;
        // The plain arrow on the selected option matches its behaviour, since clicking it has no
        // effect.
        setCursor(selected ? Qt::ArrowCursor : Qt::PointingHandCursor);
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The chosen one is filled navy in both themes; the other is outlined and lettered in
        // the theme's ink (navy on the light card, white on the dark one).
        const ThemePalette palette = ThemePalette::of(this);
        const QColor navy = wt::navy();
        const QColor ink = palette.role(VisualRole::brandInk);
        p.setPen(QPen(m_selected ? navy : ink, 1));
        p.setBrush(m_selected ? QBrush(navy) : QBrush(Qt::NoBrush));
        // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps the
        // straight edges sharp and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setPen(m_selected ? wt::white() : ink);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
        if (widget_tokens::showsFocusRing(this))
            wt::paintFocusRing(p, QRectF(rect()), 8, palette);
    }

private:
    bool m_selected = false;
};

} // namespace

PasswordTypeSelector::PasswordTypeSelector(QString selectedType, std::function<void(const QString&)> onChanged,
                                           QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("password_type_selector"));
    const QWidget* window = parent ? parent->window() : nullptr;
    // A window that is missing or not yet visible gives an empty size instead of its real one. The
    // scale is worked out once, here, and sets the option height and the gap.
    const ResponsiveSize scale(window && window->isVisible() ? QSizeF(window->size()) : QSizeF());
    const int height = qRound(scale.h(34));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(qRound(scale.w(8)));
    auto* main = new PasswordTypeOption(QStringLiteral("Main Password"), height, this);
    main->setObjectName(QStringLiteral("password_type_main"));
    auto* investor = new PasswordTypeOption(QStringLiteral("Investor Password"), height, this);
    investor->setObjectName(QStringLiteral("password_type_investor"));
    row->addWidget(main, 1);
    row->addWidget(investor, 1);
    m_main = main;
    m_investor = investor;
    const auto choose = [this](const QString& type) {
        if (type == m_selected)
            return;
        if (m_onChanged)
            m_onChanged(type);
    };
    connect(main, &QAbstractButton::clicked, this, [choose] { choose(kMain); });
    connect(investor, &QAbstractButton::clicked, this, [choose] { choose(kInvestor); });
    // Must come after both buttons are stored, because it dereferences them.
    setSelectedType(selectedType);
}

void PasswordTypeSelector::setSelectedType(const QString& type) {
    m_selected = type;
    // The casts hold because the constructor stores only PasswordTypeOption objects in these two
    // fields.
    static_cast<PasswordTypeOption*>(m_main)->setSelected(type == kMain);
    static_cast<PasswordTypeOption*>(m_investor)->setSelected(type == kInvestor);
}

} // namespace brakenvale
