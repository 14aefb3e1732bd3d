// The margin figures under the net positions drawn offscreen in both themes: every label and
// value reads at 4.5:1 or better on the drawn picture, in the client's boxes and in the inline
// line of the staff.
#include "core/themes/theme_controller.h"
#include "features/positions/presentation/net_position_footer_bar.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"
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

// The day's P&L sum: its labels, the coloured values in their fields and the result in white on
// its accent or red fill, for a gain and for a loss.
TEST(NetPositionFooterGallery, EveryTextOfThePnlSumReadsInBothThemes) {
    const test::GalleryShots shots;
    const NetPositionFormulaFigures gain{.realised = 1200.5, .m2m = -300, .brokerage = 40, .interest = 2.25};
    const NetPositionFormulaFigures loss{.realised = -1200.5, .m2m = 300, .brokerage = 40, .interest = 2.25};
    for (const bool dark : {false, true}) {
        for (const auto& [figures, name] : {std::pair{gain, "gain"}, std::pair{loss, "loss"}}) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + name);
            auto window = std::make_unique<QWidget>();
            window->resize(800, 90);
            (new ThemeController(dark))->attachTo(window.get());
            window->setAutoFillBackground(true);
            window->show();
            auto* bar = new NetPositionPnlFormulaBar(window.get());
            bar->setFigures(figures);
            bar->setGeometry(QRect(QPoint(20, 20), bar->sizeHint()));
            bar->show();
            QCoreApplication::processEvents();
            QList<test::TextArea> areas;
            const auto inWindow = [&](const QRect& r) {
                return QRect(bar->mapTo(window.get(), r.topLeft()), r.size());
            };
            // The result stands on a gradient: its white is read against the fill's lightest stop.
            const QRect result = bar->fieldRect(4).toAlignedRect().adjusted(5, 5, -5, -5);
            EXPECT_TRUE(test::textsOnFillReadable(window.get(), {{bar->valueTexts().at(4), inWindow(result)}}));
            for (int i = 0; i < 4; ++i) {
                const QRect value = bar->fieldRect(i).toAlignedRect().adjusted(4, 4, -4, -4);
                areas.append({bar->valueTexts().at(i), inWindow(value)});
                areas.append({QStringLiteral("label %1").arg(i), inWindow(bar->labelRect(i).toAlignedRect())});
            }
            EXPECT_TRUE(test::textsReadable(window.get(), areas));
            EXPECT_TRUE(shots.save(window.get(), QStringLiteral("pnl_sum_%1_%2").arg(name, dark ? "dark" : "light")));
        }
    }
}

} // namespace
