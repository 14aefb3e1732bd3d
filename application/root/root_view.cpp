/*
 * Stacks the main window's content: a page area at the bottom and one full-size layer per frame
 * feature above it. The start page fills the page area until a navigator replaces it, and layers
 * stay hidden until content is put into them. Session changes pass through to the listeners, whose
 * live-session steps are bound here to the socket bootstrap. Pages and layers are in no layout, so
 * `resizeEvent` sizes them all.
 */
#include "root/root_view.h"

#include "core/socket/connection_status_cubit.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/enter_presses_buttons.h"
#include "core/widgets/desktop/common/tool_tip_look.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

const char* layerName(FrameLayer which) {
    switch (which) {
    case FrameLayer::noInternet: return "frame_layer_no_internet";
    case FrameLayer::deviceSecurity: return "frame_layer_device_security";
    case FrameLayer::createUserDraft: return "frame_layer_create_user_draft";
    case FrameLayer::updateBanner: return "frame_layer_update_banner";
    case FrameLayer::supportAlerts: return "frame_layer_support_alerts";
    case FrameLayer::surveillanceAlerts: return "frame_layer_surveillance_alerts";
    case FrameLayer::toasts: return "frame_layer_toasts";
    }
    // Reached only by a value outside the enumeration.
    return "frame_layer";
}

} // namespace

RootView::RootView(Dependencies dependencies, QWidget* parent) : QWidget(parent), m_deps(std::move(dependencies)) {
    setObjectName(QStringLiteral("root_view"));
    installEnterPressesButtons();
    installActingFormWatch();
    installToolTipLook();
    m_pages = new QStackedWidget(this);
    m_startPage = buildStartPage();
    m_pages->addWidget(m_startPage);
    // The index is the enumerator's value, so `m_layers` runs bottom to top, and
    // `kFrameLayerCount` must match the enumeration. Each new child is stacked above its earlier
    // siblings, which puts all layers over the pages created before them.
    for (int i = 0; i < kFrameLayerCount; ++i) {
        auto* layer = new QWidget(this);
        layer->setObjectName(QString::fromLatin1(layerName(FrameLayer(i))));
        layer->setAttribute(Qt::WA_TransparentForMouseEvents);
        layer->setAttribute(Qt::WA_NoSystemBackground);
        layer->hide();
        m_layers[i] = layer;
    }

    SessionListenerSteps& steps = m_listeners.steps();
    QPointer<RootView> self(this);
    // The step starts the log-in task and does not wait for it. With no bootstrap, or once the
    // view is gone, it does nothing.
    steps.connectLiveSession = [self] {
        if (self && self->m_deps.socketBootstrap)
            auto started = self->m_deps.socketBootstrap->onLogin();
    };
    steps.disconnectLiveSession = [self] {
        if (self && self->m_deps.socketBootstrap)
            auto ended = self->m_deps.socketBootstrap->onLogout();
    };
}

RootView::~RootView() = default;

QWidget* RootView::buildStartPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("start_page"));
    // Without this a plain child widget would not paint the palette's window colour.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(0xF2, 0xF3, 0xF4));
    page->setPalette(palette);
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(QStringLiteral("Brakenvale"), page);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    // A normal start replaces the page before anything is shown.
    QFont font = title->font();
    font.setPixelSize(28);
    font.setWeight(QFont::DemiBold);
    setFontWhenFirstShown(title, font);
    applySemantics(title, QStringLiteral("start_page_title"), QStringLiteral("Brakenvale"));
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
    return page;
}

void RootView::setNavigator(QWidget* navigator) {
    if (!navigator)
        return;
    m_pages->addWidget(navigator);
    m_pages->setCurrentWidget(navigator);
    // Taking the page out of the stack does not delete it, so it is deleted separately, once
    // control returns to the event loop.
    m_pages->removeWidget(m_startPage);
    m_startPage->deleteLater();
    m_startPage = nullptr;
}

QWidget* RootView::currentPage() const { return m_pages->currentWidget(); }

void RootView::setLayerContent(FrameLayer which, QWidget* content) {
    QWidget* layer = m_layers[int(which)];
    // The layout is made on the first call for a layer and reused by later ones.
    if (!layer->layout()) {
        auto* layout = new QVBoxLayout(layer);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (content)
        layer->layout()->addWidget(content);
    // Null content hides the layer and lets clicks through again; other content does the opposite.
    layer->setAttribute(Qt::WA_TransparentForMouseEvents, content == nullptr);
    layer->setVisible(content != nullptr);
    layer->raise();
    // Keeps the stacking order of the layers after the raise.
    for (QWidget* above : m_layers) {
        // Raising the visible layers from the lowest index up restores their order. With content
        // just set in `supportAlerts` (4) while `toasts` (6) is visible, 4 is raised first and 6
        // after it, so the toasts end on top.
        if (above->isVisible())
            above->raise();
    }
}

void RootView::onSessionChanged(const SessionSnapshot& previous, const SessionSnapshot& next) {
    m_listeners.onSessionChanged(previous, next);
}

ConnectionStatusCubit& RootView::connectionStatus() {
    // `m_deps.socketManager` must be set by the first call, as it is dereferenced here. The holder
    // then lives as long as the view.
    if (!m_connectionStatus)
        m_connectionStatus = std::make_unique<ConnectionStatusCubit>(*m_deps.socketManager);
    return *m_connectionStatus;
}

void RootView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect area(QPoint(), event->size());
    m_pages->setGeometry(area);
    for (QWidget* layer : m_layers)
        layer->setGeometry(area);
}

} // namespace brakenvale
