/*
 * Sets up a centred label that takes its message as plain text, so markup in it shows as typed,
 * and gets its ink from the theme's muted-text role.
 */
#include "core/widgets/common/app_loading_text.h"

#include "core/themes/text_styles.h"
#include "core/themes/theme_follower.h"

#include <QPalette>

namespace brakenvale {

AppLoadingText::AppLoadingText(const QString& message, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("app_loading_text"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    OpenSansArgs args;
    args.fontSize = 14;
    args.fontWeight = 500;
    const TextStyle style = kNormalTextStyleOpenSans(args);
    setFont(style.font);
    setTextRole(this, VisualRole::mutedText);
    setText(message);
}

} // namespace brakenvale
