#include "features/chart_windows/presentation/chart_window_surfaces.h"

#include "core/widgets/common/plain_label.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace brakenvale {

ChartWindowSurfaceFactory makeChartWindowSurfaceFactory(ServiceRegistry&) {
    return [](const ChartWindowArgs& args, std::function<void()> onBack, QWidget* parent) -> QWidget* {
        auto* surface = new QWidget(parent);
        auto* column = new QVBoxLayout(surface);
        auto* back = new QToolButton(surface);
        back->setObjectName(QStringLiteral("chart_surface_back"));
        back->setText(QStringLiteral("←"));
        back->setToolTip(QStringLiteral("Back to Brakenvale"));
        QObject::connect(back, &QToolButton::clicked, surface, [onBack] {
            if (onBack)
                onBack();
        });
        column->addWidget(back, 0, Qt::AlignLeft);
        column->addWidget(makePlainLabel(args.symbolLabel(), {.pixelSize = 14, .alignment = Qt::AlignCenter,
                                                              .objectName = QStringLiteral("chart_surface_symbol")},
                                         surface),
                          1);
        return surface;
    };
}

void registerChartSurfacePages(PageRegistry&, ServiceRegistry&) {}

} // namespace brakenvale
