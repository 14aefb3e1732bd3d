#include "core/widgets/desktop/screens/wizard_frame.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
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
        const QString trimmed = text.trimmed();
        if (trimmed != m_text) {
            // Stored before the strip shows: showing it lays the frame out at once, by its height.
            m_text = trimmed;
            // The text is painted: assistive technology reads it from here.
            setAccessibleName(m_text);
            updateGeometry();
            update();
        }
        setVisible(!m_text.isEmpty());
    }
    const QString& text() const { return m_text; }
    // As tall as the words wrapped at the width it is given: the frame narrowing makes it taller
    // and pushes the page up, so no word is cut.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const QFontMetrics fm(font());
        return fm.boundingRect(QRect(0, 0, std::max(1, width - 24), 100000), Qt::TextWordWrap, m_text).height() + 16;
    }
    QSize sizeHint() const override {
        const int width = std::max(200, this->width() > 0 ? this->width() : 400);
        return {width, heightForWidth(width)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        const QColor tone = palette.role(VisualRole::negative);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(tone, 0.6), 1));
        p.setBrush(palette.role(VisualRole::negativeWash));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setPen(palette.role(VisualRole::text));
        p.drawText(rect().adjusted(12, 8, -12, -8), int(Qt::AlignVCenter | Qt::TextWordWrap), m_text);
    }

private:
    QString m_text;
};

} // namespace

// The frame built from steps drives itself: one page a step, the pages kept in one stack that is
// the body for the frame's whole life.
class WizardFrame::StepsDriver final : public WizardFrameDriver {
public:
    StepsDriver(WizardFrame& frame) : WizardFrameDriver(&frame), m_frame(frame) {}

    QList<WizardFramePage> pages() const override {
        QList<WizardFramePage> out;
        for (const WizardStep& step : m_frame.m_options.steps)
            out.append({step.label, false});
        return out;
    }
    int currentPage() const override { return current; }
    QString bodyKey() const override { return QStringLiteral("steps"); }
    QWidget* createBody(QWidget* parent) override {
        stack = new QStackedWidget(parent);
        for (const WizardStep& step : m_frame.m_options.steps)
            stack->addWidget(step.page ? step.page : new QWidget);
        stack->setCurrentIndex(current);
        return stack;
    }
    QString primaryLabel() const override { return m_frame.m_options.nextLabel; }
    bool canPressPrimary() const override { return true; }
    bool backShown() const override { return current > 0; }
    QString inlineMessage() const override { return message; }
    bool primaryEnds() const override { return current >= last(); }

    void primary() override { next(); }
    void back() override {
        if (current == 0)
            return;
        message.clear();
        show(current - 1);
    }

    bool next() {
        const QList<WizardStep>& steps = m_frame.m_options.steps;
        if (steps.isEmpty())
            return false;
        if (const auto& validate = steps[current].validate) {
            if (const std::optional<QString> refusal = validate()) {
                message = *refusal;
                Q_EMIT changed();
                return false;
            }
        }
        message.clear();
        if (current >= last()) {
            Q_EMIT changed();
            Q_EMIT m_frame.finished();
            return true;
        }
        show(current + 1);
        return true;
    }

    int last() const { return std::max(0, int(m_frame.m_options.steps.size()) - 1); }

    void show(int step) {
        current = std::clamp(step, 0, last());
        if (stack && stack->count() > 0)
            stack->setCurrentIndex(current);
        Q_EMIT changed();
        Q_EMIT m_frame.stepChanged(current);
    }

    WizardFrame& m_frame;
    int current = 0;
    QString message;
    QPointer<QStackedWidget> stack;
};

WizardFrame::WizardFrame(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    m_steps = new StepsDriver(*this);
    m_driver = m_steps;
    build();
}

WizardFrame::WizardFrame(WizardFrameDriver* driver, Options labels, QWidget* parent)
    : QWidget(parent), m_options(std::move(labels)), m_driver(driver) {
    m_options.steps.clear();
    build();
}

WizardFrame::~WizardFrame() {
    // The driver may be a sibling that outlives the frame: it must not call back into it.
    if (m_driver)
        disconnect(m_driver, nullptr, this, nullptr);
}

void WizardFrame::build() {
    setObjectName(QStringLiteral("wizard_frame"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(16, 16, 16, 16);
    content->setSpacing(12);
    m_stepper = new WizardStepper(m_content);
    content->addWidget(m_stepper);
    connect(m_stepper, &WizardStepper::nodeTapped, this, [this](int index) {
        if (m_driver && m_driver->pageTappable(index))
            m_driver->tapPage(index);
    });
    m_scroll = new QScrollArea(m_content);
    m_scroll->setObjectName(QStringLiteral("wizard_body"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar keeps its place whether the page fits or not: a page that grows past the frame (a
    // row ticked in) would otherwise narrow by the bar's width, and everything on it would move.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Not a Tab stop of its own, where the keyboard would rest unseen: Tab goes to the page's
    // controls, and the body scrolls to whichever takes the focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    content->addWidget(m_scroll, 1);

    auto* strip = new WizardRefusalStrip(m_content);
    strip->setFont(widget_tokens::openSans({.fontSize = 12, .fontWeight = 600}).font);
    strip->setText({});
    m_strip = strip;
    content->addWidget(m_strip);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(12);
    m_back = new CustomOutlinedActionButton({.text = m_options.backLabel, .height = 42}, m_content);
    m_back->setObjectName(QStringLiteral("wizard_back"));
    m_next = new CustomActionButton({.text = m_options.nextLabel, .height = 42, .loadingText = m_options.busyLabel},
                                    m_content);
    m_next->setObjectName(QStringLiteral("wizard_next"));
    m_done = new CustomActionButton({.text = m_options.doneLabel, .height = 42, .loadingText = m_options.busyLabel},
                                    m_content);
    m_done->setObjectName(QStringLiteral("wizard_done"));
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_back), static_cast<QAbstractButton*>(m_next),
                               static_cast<QAbstractButton*>(m_done)}) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Back keeps its half of the row while hidden: the primary button never moves under the
        // pointer between the first page and the others.
        policy.setRetainSizeWhenHidden(b == m_back);
        b->setSizePolicy(policy);
        footer->addWidget(b, 1);
    }
    content->addLayout(footer);
    column->addWidget(m_content, 1);

    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_driver && m_driver->backShown() && !m_driver->busy())
            m_driver->back();
    });
    connect(m_next, &QAbstractButton::clicked, this, &WizardFrame::pressPrimary);
    connect(m_done, &QAbstractButton::clicked, this, &WizardFrame::pressPrimary);
    if (m_driver)
        connect(m_driver, &WizardFrameDriver::changed, this, &WizardFrame::refresh);
    refresh();
}

void WizardFrame::pressPrimary() {
    if (!m_driver || m_driver->busy() || !m_driver->canPressPrimary())
        return;
    m_driver->primary();
}

void WizardFrame::setHeader(QWidget* header) {
    delete m_header;
    m_header = header;
    if (header) {
        header->setParent(this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, header);
        header->show();
    }
}

void WizardFrame::setLoadingBody(QWidget* body) {
    delete m_loading;
    m_loading = body;
    if (body) {
        body->setParent(this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(m_header ? 1 : 0, body, 1);
    }
    refresh();
}

void WizardFrame::refresh() {
    if (!m_driver)
        return;
    WizardFrameDriver& d = *m_driver;
    const bool loading = d.loading() && m_loading;
    m_content->setVisible(!loading);
    if (m_loading)
        m_loading->setVisible(loading);
    if (loading)
        return;

    QList<WizardStepperNode> nodes;
    const QList<WizardFramePage> pages = d.pages();
    for (int i = 0; i < pages.size(); ++i)
        nodes.append({pages[i].title, !pages[i].placeholder && d.pageTappable(i)});
    m_stepper->setNodes(std::move(nodes), d.currentPage());
    m_stepper->setVisible(!pages.isEmpty());

    const QString key = d.bodyKey();
    if (!m_hasBody || key != m_bodyKey) {
        m_hasBody = true;
        m_bodyKey = key;
        // The old page goes before the new one is built, so no two pages hold one holder's state.
        if (QWidget* old = m_scroll->takeWidget())
            old->deleteLater();
        m_body = d.createBody(nullptr);
        if (m_body)
            m_scroll->setWidget(m_body);
    }

    static_cast<WizardRefusalStrip*>(m_strip)->setText(d.inlineMessage());
    const bool busy = d.busy();
    const bool ends = d.primaryEnds();
    CustomActionButton* primary = ends ? m_done : m_next;
    m_next->setVisible(!ends);
    m_done->setVisible(ends);
    if (!ends)
        m_next->setText(d.primaryLabel());
    primary->setLoading(busy);
    primary->setDisabledLook(!d.canPressPrimary());
    // Whether a press acts now, for assistive technology and the journeys (the button keeps
    // Qt's enabled state so that it stays in the focus chain).
    primary->setProperty("pressable", !busy && d.canPressPrimary());
    m_back->setVisible(d.backShown());
    m_back->setEnabled(!busy);
}

int WizardFrame::currentStep() const {
    return m_steps ? m_steps->current : (m_driver ? m_driver->currentPage() : 0);
}

bool WizardFrame::next() {
    return m_steps && m_steps->next();
}

void WizardFrame::back() {
    if (m_steps)
        m_steps->back();
}

QString WizardFrame::validationMessage() const {
    return m_driver ? m_driver->inlineMessage() : QString();
}

QWidget* WizardFrame::page(int step) const {
    return m_steps && m_steps->stack ? m_steps->stack->widget(step) : nullptr;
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

} // namespace brakenvale
