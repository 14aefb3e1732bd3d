/*
 * Wraps a sheet's content in a parentless box whose bottom margin comes from the gap and the
 * insets; the caller owns the box.
 */
#include "core/widgets/mobile/sheet_safe_bottom.h"

#include <QVBoxLayout>
#include <QWidget>

namespace brakenvale {

double sheetNavBarInset(const QWidget*) {
    return 0;
}

double sheetSafeBottomPadding(double gap, double keyboardInset, double navBarInset) {
    return keyboardInset > 0 ? gap : gap + navBarInset;
}

QWidget* sheetSafeBottom(QWidget* content, double gap) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("sheetSafeBottom"));
    auto* layout = new QVBoxLayout(box);
    const double padding = sheetSafeBottomPadding(gap, 0, sheetNavBarInset(content));
    // Layout margins are whole pixels: a padding of 12.5 becomes 13.
    layout->setContentsMargins(0, 0, 0, qRound(padding));
    layout->addWidget(content);
    return box;
}

} // namespace brakenvale
