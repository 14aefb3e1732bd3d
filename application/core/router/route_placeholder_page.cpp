#include "core/router/route_placeholder_page.h"

#include "core/themes/app_colors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brakenvale {

RoutePlaceholderPage::RoutePlaceholderPage(const QString& routeName, const QString& title, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("route_placeholder_page"));
    setProperty("routeName", routeName);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("route_placeholder_title"));
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    font.setPointSizeF(16);
    font.setBold(true);
    heading->setFont(font);
    auto* note = new QLabel(QStringLiteral("This page is not available yet."), this);
    note->setObjectName(QStringLiteral("route_placeholder_note"));
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignCenter);
    const bool dark = AppColors::isDarkMode(parent);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, AppColors::textColor(dark));
    heading->setPalette(palette);
    palette.setColor(QPalette::WindowText, AppColors::supportiveTextColor(dark));
    note->setPalette(palette);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch();
}

} // namespace brakenvale
