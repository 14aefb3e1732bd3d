// The margin figures under the net positions drawn offscreen in both themes: every label and
// value reads at 4.5:1 or better on the drawn picture, in the client's boxes and in the inline
// line of the staff.
#include "core/themes/theme_controller.h"
#include "features/positions/presentation/net_position_footer_bar.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/text_contrast.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace brakenvale;

namespace {

TEST(NetPositionFooterGallery, EveryMarginFigureReadsInBothThemes) {
    const test::GalleryShots shots;
    NetPositionMarginFigures figures;
    figures.equityLabel = QStringLiteral("Equity");
    figures.equity = QStringLiteral("1,00,000.00");
    figures.credit = QStringLiteral("50,000.00");
    figures.usedMargin = QStringLiteral("-12,345.50");
    figures.freeMargin = QStringLiteral("87,654.50");
    figures.usedMarginAction = true;
    for (const bool dark : {false, true}) {
        for (const bool client : {true, false}) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (client ? " client" : " staff"));
            auto window = std::make_unique<QWidget>();
            window->resize(1100, 120);
            (new ThemeController(dark))->attachTo(window.get());
            window->show();
            window->setAutoFillBackground(true);
            auto* footer = new NetPositionFooterBar(window.get());
            footer->stats()->setFigures(client, figures);
            footer->setGeometry(0, 20, 1100, 60);
            footer->show();
            QCoreApplication::processEvents();
            NetPositionMarginFooterBar* bar = footer->stats();
            QList<test::TextArea> areas;
            for (int i = 0; i < bar->stats().size(); ++i) {
                const QRect r = bar->statRect(i).toAlignedRect().adjusted(3, 3, -3, -3);
                const QRect shown(bar->mapTo(window.get(), r.topLeft()), r.size());
                const QString name = bar->stats()[i].label;
                if (client) {
                    // The label above, the value below: each read on its own.
                    areas.append({name + QStringLiteral(" label"), shown.adjusted(0, 0, 0, -shown.height() / 2)});
                    areas.append({name + QStringLiteral(" value"), shown.adjusted(0, shown.height() / 2, 0, 0)});
                } else {
                    areas.append({name, shown});
                }
            }
            EXPECT_TRUE(test::textsReadable(window.get(), areas));
            EXPECT_TRUE(shots.save(
                window.get(),
                QStringLiteral("margin_footer_%1_%2").arg(client ? "client" : "staff", dark ? "dark" : "light")));
        }
    }
}

} // namespace
