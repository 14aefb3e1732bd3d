/*
 * Sets up a centred plain-text label with a fixed text and its own font and colour.
 */
#include "core/widgets/mobile/bv_progress_indicator.h"

#include "core/themes/text_styles.h"

namespace brakenvale {

BvProgressIndicator::BvProgressIndicator(QWidget* parent) : QLabel(QStringLiteral("Loading..."), parent) {
    setObjectName(QStringLiteral("bvProgressIndicator"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    OpenSansArgs args;
    args.fontSize = 14;
    args.fontWeight = 500;
    const TextStyle style = kNormalTextStyleOpenSans(args);
    setFont(style.font);
    // Starting from the label's current palette keeps its other colour roles; only the text colour
    // is replaced.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, style.color); // the style's black, in both themes
    setPalette(palette);
}

} // namespace brakenvale
