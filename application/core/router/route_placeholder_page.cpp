/*
 * Shows a centred title over a short note and keeps their colour in step with the theme that
 * applies where the page sits. Construction, showing and a change of parent all pass through
 * followTheme, which subscribes anew when the controller differs and then recolours both labels
 * through applyTheme.
 */
#include "core/router/route_placeholder_page.h"

#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace brakenvale {

RoutePlaceholderPage::RoutePlaceholderPage(const QString& routeName, const QString& title, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("route_placeholder_page"));
    setProperty("routeName", routeName);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    m_heading = new QLabel(title, this);
    m_heading->setObjectName(QStringLiteral("route_placeholder_title"));
    // A label guesses the format by default; plain text shows a title with markup characters in it
    // as written.
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setAlignment(Qt::AlignCenter);
    QFont font = m_heading->font();
    font.setPointSizeF(16);
    font.setBold(true);
    m_heading->setFont(font);
    m_note = new QLabel(QStringLiteral("This page is not available yet."), this);
    m_note->setObjectName(QStringLiteral("route_placeholder_note"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_heading);
    layout->addWidget(m_note);
    layout->addStretch();
    followTheme();
}

void RoutePlaceholderPage::showEvent(QShowEvent* event) {
    followTheme();
    QWidget::showEvent(event);
}

void RoutePlaceholderPage::changeEvent(QEvent* event) {
    // The event arrives once the new parent is in place, so the lookup already goes by the new
    // ancestors.
    if (event->type() == QEvent::ParentChange)
        followTheme();
    QWidget::changeEvent(event);
}

void RoutePlaceholderPage::followTheme() {
    ThemeController* controller = ThemeController::of(this);
    if (controller != m_theme) {
        // Without this, a controller the page has left would still recolour it. On the first call
        // the connection is empty and disconnecting it does nothing.
        disconnect(m_themeConnection);
        m_theme = controller;
        if (controller)
            m_themeConnection = connect(controller, &ThemeController::darkChanged, this, [this] { applyTheme(); });
    }
    // Runs even when the controller is unchanged or null, so the labels have their colour without
    // waiting for a flip.
    applyTheme();
}

void RoutePlaceholderPage::applyTheme() {
    QPalette palette = m_heading->palette();
    palette.setColor(QPalette::WindowText, ThemePalette::of(this).role(VisualRole::title));
    m_heading->setPalette(palette);
    // The supportive grey is too faint on the page (below 4.5:1 in one theme): the note is
    // plain text in the main text colour, set apart by its smaller, regular type.
    m_note->setPalette(palette);
}

} // namespace brakenvale
