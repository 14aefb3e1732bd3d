#include "core/widgets/desktop/screens/wizard_frame.h"

#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_step_indicator.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/table/theme_follower.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// The strip that tells why a step did not go on: a tinted box with the step's words.
class WizardRefusalStrip : public QWidget {
public:
    explicit WizardRefusalStrip(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("wizard_message"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setText(const QString& text) {
        m_text = text.trimmed();
        setVisible(!m_text.isEmpty());
        updateGeometry();
        update();
    }
    const QString& text() const { return m_text; }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        const int width = std::max(200, this->width() > 0 ? this->width() : 400);
        const QRect text = fm.boundingRect(QRect(0, 0, width - 24, 1000), Qt::TextWordWrap, m_text);
        return {width, text.height() + 16};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool dark = ThemeController::isDark(this);
        const QColor tone = themeColor(ColorRole::negative, dark);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(tone, 0.6), 1));
        p.setBrush(withOpacity(tone, dark ? 0.16 : 0.08));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setPen(themeColor(ColorRole::cellText, dark));
        p.drawText(rect().adjusted(12, 8, -12, -8), int(Qt::AlignVCenter | Qt::TextWordWrap), m_text);
    }

private:
    QString m_text;
};

} // namespace

WizardFrame::WizardFrame(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    QStringList labels;
    for (const auto& s : m_options.steps)
        labels.append(s.label);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    m_indicator = new AppStepIndicator(0, int(labels.size()), labels, this);
    column->addWidget(m_indicator);
    auto* strip = new WizardRefusalStrip(this);
    strip->setFont(widget_tokens::openSans({.fontSize = 12, .fontWeight = 600}).font);
    strip->setText({});
    m_strip = strip;
    column->addWidget(m_strip);
    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("wizard_divider"));
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    const auto paintDivider = [divider] {
        QPalette pal = divider->palette();
        pal.setColor(QPalette::Window, themeColor(ColorRole::divider, ThemeController::isDark(divider)));
        divider->setPalette(pal);
    };
    paintDivider();
    new ThemeFollower(divider, paintDivider);
    column->addWidget(divider);
    m_pages = new QStackedWidget(this);
    for (const auto& s : m_options.steps)
        m_pages->addWidget(s.page ? s.page : new QWidget);
    column->addWidget(m_pages, 1);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(12);
    m_back = new CustomOutlinedActionButton({.text = m_options.backLabel}, this);
    m_back->setObjectName(QStringLiteral("wizard_back"));
    m_next = new CustomActionButton({.text = m_options.nextLabel}, this);
    m_next->setObjectName(QStringLiteral("wizard_next"));
    m_done = new CustomActionButton({.text = m_options.doneLabel}, this);
    m_done->setObjectName(QStringLiteral("wizard_done"));
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_back), static_cast<QAbstractButton*>(m_next),
                               static_cast<QAbstractButton*>(m_done)}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        footer->addWidget(b, 1);
    }
    column->addLayout(footer);
    connect(m_back, &QAbstractButton::clicked, this, [this] { back(); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { next(); });
    connect(m_done, &QAbstractButton::clicked, this, [this] { next(); });
    showStep(0);
}

QAbstractButton* WizardFrame::backButton() const {
    return m_back;
}
QAbstractButton* WizardFrame::nextButton() const {
    return m_next;
}
QAbstractButton* WizardFrame::doneButton() const {
    return m_done;
}
QWidget* WizardFrame::page(int step) const {
    return m_pages->widget(step);
}

bool WizardFrame::next() {
    if (m_options.steps.isEmpty())
        return false;
    const WizardStep& step = m_options.steps[m_current];
    if (step.validate) {
        if (const std::optional<QString> refusal = step.validate()) {
            setMessage(*refusal);
            return false;
        }
    }
    setMessage({});
    if (m_current + 1 >= stepCount()) {
        Q_EMIT finished();
        return true;
    }
    showStep(m_current + 1);
    return true;
}

void WizardFrame::back() {
    if (m_current == 0)
        return;
    setMessage({});
    showStep(m_current - 1);
}

void WizardFrame::setMessage(const QString& message) {
    m_message = message;
    static_cast<WizardRefusalStrip*>(m_strip)->setText(message);
}

void WizardFrame::showStep(int step) {
    const int last = std::max(0, stepCount() - 1);
    m_current = std::clamp(step, 0, last);
    m_indicator->setCurrentStep(m_current);
    if (m_pages->count() > 0)
        m_pages->setCurrentIndex(m_current);
    m_back->setVisible(m_current > 0);
    m_next->setVisible(m_current < last);
    m_done->setVisible(m_current == last);
    Q_EMIT stepChanged(m_current);
}

} // namespace brakenvale
