#pragma once

#include <QString>

class QHBoxLayout;
class QScrollArea;
class QWidget;

namespace brakenvale {

// A row of filter fields that scrolls sideways when the window is narrower than it is, so that
// the buttons standing after it keep their whole size. Its fields go in `row`; once they are in,
// `finish` takes them into the strip.
struct SidewaysStrip {
    SidewaysStrip(QWidget* parent, const QString& objectName);
    // Fixes the strip's height to its fields' with room for the thin scroll bar, which follows
    // the theme. Only the bar is styled: a style sheet on the strip would take the page's colours
    // from the fields in it.
    void finish();

    QScrollArea* scroller = nullptr;
    QWidget* fields = nullptr;
    QHBoxLayout* row = nullptr;
};

} // namespace brakenvale
