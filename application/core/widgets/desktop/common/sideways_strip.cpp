/*
 * Sets up a scroll area and a row in two phases: the constructor makes an empty row, the caller
 * fills it, then `finish` hands it to the scroll area and measures it. Fields added after `finish`
 * no longer change the strip's height.
 */
#include "core/widgets/desktop/common/sideways_strip.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace brakenvale {

SidewaysStrip::SidewaysStrip(QWidget* parent, const QString& objectName) {
    scroller = new QScrollArea(parent);
    scroller->setObjectName(objectName);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->viewport()->setAutoFillBackground(false);
    fields = new QWidget(scroller);
    fields->setAutoFillBackground(false);
    row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Holds the fields to the row's minimum size, so a narrow strip scrolls instead of squeezing
    // them.
    row->setSizeConstraint(QLayout::SetMinimumSize);
}

void SidewaysStrip::finish() {
    scroller->setWidget(fields);
    // Taking the fields turned their background filling back on: they show the page behind them.
    fields->setAutoFillBackground(false);
    // Measured only now because the height comes from the filled row: fields 32 high give a strip
    // of 42.
    scroller->setFixedHeight(fields->sizeHint().height() + 10); // room for the thin scroll bar
    QScrollBar* sideways = scroller->horizontalScrollBar();
    sideways->setStyleSheet(widget_tokens::thinScrollBarStyle(false));
    new ThemeFollower(sideways, [sideways] {
        sideways->setStyleSheet(widget_tokens::thinScrollBarStyle(ThemePalette::of(sideways)));
    });
}

} // namespace brakenvale
