#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace brakenvale {

class CommonDialog;

// A dialog hosting a report of its own (its load, live holds and export live in its content and
// end with it). Without a key the title is the key, and a dialog of the same key replaces the
// open one; a drill-down that must stack on its own kind gives a key of its own per opening.
struct ReportDrillDownOptions {
    QString title{};
    std::optional<QString> key{};
    double width = 1200;
    double height = 600;
    // The content, given the action that closes this dialog.
    std::function<QWidget*(std::function<void()> close)> content{};
};

CommonDialog* showReportDrillDown(QWidget* context, ReportDrillDownOptions options);

// A key no other opening of this process has ("<prefix>#<n>"), for drill-downs that stack.
QString uniqueReportDrillDownKey(const QString& prefix);

} // namespace brakenvale
