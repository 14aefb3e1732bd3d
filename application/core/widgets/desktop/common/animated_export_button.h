#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace brakenvale {

// The export control of report headers: a square that unfolds into a "PDF" and "XLS" pill with
// a close button. An action runs the screen's export, shows a spinner on that action while it
// runs, refuses a second export meanwhile and folds the control when it ends, also on failure.
// The failure itself goes to whoever awaits `runExport`; the control shows nothing.
class AnimatedExportButton : public QWidget {
    Q_OBJECT

public:
    using ExportAction = std::function<QCoro::Task<void>()>;
    enum class Format { pdf, excel };

    AnimatedExportButton(ExportAction onExportPdf, ExportAction onExportExcel, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    std::optional<Format> running() const { return m_running; }

    // The tap on an action; does nothing while an export runs.
    QCoro::Task<void> runExport(Format format);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setExpanded(bool expanded);
    void rebuild();

    ExportAction m_onExportPdf;
    ExportAction m_onExportExcel;
    bool m_expanded = false;
    std::optional<Format> m_running;
    QWidget* m_content = nullptr;
    QVariantAnimation* m_resize = nullptr;
};

} // namespace brakenvale
