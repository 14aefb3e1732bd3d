// The profit-and-loss reports as a person meets them against the sandbox: a master's children
// with their M2M moving with the feed and the live total boxes, a child master's details stacked
// from the page and from a dialog, both exports opened and read back; an administrator without
// "show_p_l" never sees the report.
#include "tests/journeys/journey_harness.h"

#include "core/di/service_registry.h"
#include "sandbox/market_stream.h"
#include "sandbox/user_details_routes.h"
#include "tests/core/export/export_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/saved_export_reader.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

class PnlReportsJourney : public JourneyTest {
protected:
    void registerBeforeStart(ServiceRegistry& sl) override {
        sl.registerInstance<TableExportService>(
            std::shared_ptr<TableExportService>(std::shared_ptr<void>(), &m_exports.exporter));
    }

    static int columnOf(const QAbstractItemView* view, const QString& title) {
        const QStringList header = tableHeader(view);
        for (int c = 0; c < header.size(); ++c)
            if (header.at(c).simplified().compare(title, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    static QString cell(const QAbstractItemView* view, int row, const QString& column) {
        const TableRows rows = tableRows(view);
        const int c = columnOf(view, column);
        return row >= 0 && row < rows.size() && c >= 0 ? rows.at(row).at(c) : QString();
    }
    QAbstractItemView* dialogTable(QWidget* dialog) const {
        const QList<QAbstractItemView*> tables = visibleTables(dialog);
        return tables.isEmpty() ? nullptr : tables.first();
    }
    int dialogCount(const QString& title) const { return int(dialogTitles().count(title)); }
    // Runs the top bar's export of one format into `file`.
    ::testing::AssertionResult exportFromTopBar(const QString& format, const QString& file) {
        m_saveDialog.answer = file;
        const int before = m_saveDialog.calls;
        if (QWidget* open = visibleNamed(QStringLiteral("nav_export_button")))
            click(open);
        QWidget* button =
            waitForNamed(format == u"PDF" ? QStringLiteral("nav_export_pdf") : QStringLiteral("nav_export_xls"));
        if (!button) {
            QStringList names;
            if (QWidget* actions = visibleNamed(QStringLiteral("nav_actions")))
                for (QWidget* w : actions->findChildren<QWidget*>())
                    if (w->isVisible() && !w->objectName().isEmpty())
                        names << w->objectName();
            return ::testing::AssertionFailure() << "no " << format.toStdString() << " button on the top bar ("
                                                 << names.join(QStringLiteral(", ")).toStdString() << ")";
        }
        click(button);
        if (!waitUntil([&] { return m_saveDialog.calls > before && QFileInfo::exists(file); }))
            return ::testing::AssertionFailure() << "no file saved";
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir m_downloads;
    ScriptedTableExports m_exports;
    FakeSaveDialog& m_saveDialog = m_exports.saveDialog;
};

TEST_F(PnlReportsJourney, AMastersChildrenMoveLiveAndTheirDetailsStack) {
    ASSERT_TRUE(signIn(QStringLiteral("rm1")));
    // The master's own report gives the our-net figure of the market watch's filter bar.
    QWidget* ourNet = waitForNamed(QStringLiteral("admin_our_net"));
    ASSERT_NE(ourNet, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        auto* text = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("live_pnl_text"), ourNet));
        return text && text->text().startsWith(QStringLiteral("P/L : ")) &&
               !text->text().contains(QStringLiteral("..."));
    })) << "no our-net figure";
    const GalleryShots marketShots;
    EXPECT_TRUE(marketShots.save(&window(), QStringLiteral("journey_pnl_our_net")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    ASSERT_GE(waitForRow({QStringLiteral("sm01 (M)")}), 0);
    QAbstractItemView* table = pageTable();
    ASSERT_NE(table, nullptr);
    for (const char* title : {"VIEW", "U. NAME", "RELEASE P/L", "M2M", "NET P/L", "OUR P/L %", "UP LEVEL %"})
        EXPECT_GE(columnOf(table, QString::fromLatin1(title)), 0) << title;
    for (const char* box : {"NET P/L", "OUR P/L", "UP LEVEL %"})
        EXPECT_TRUE(waitForText(QString::fromLatin1(box))) << box;

    // The feed moves: the children with open positions follow it.
    const int master = findRow(table, {QStringLiteral("sm01 (M)")});
    const QString before = cell(table, master, QStringLiteral("M2M"));
    sandbox::MarketStream* market = sandbox::MarketStream::of(sandbox());
    ASSERT_NE(market, nullptr);
    EXPECT_TRUE(waitUntil(
        [&] {
            market->step();
            QTest::qWait(60);
            return cell(pageTable(), findRow(pageTable(), {QStringLiteral("sm01 (M)")}), QStringLiteral("M2M")) !=
                   before;
        },
        15s))
        << "M2M stayed at " << before.toStdString();

    // VIEW opens the child master's report; VIEW inside it stacks another on top.
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("sm01 (M)")}), QStringLiteral("VIEW"),
                              [&] { return dialogCount(QStringLiteral("Profit & Loss")) == 1; }));
    QWidget* first = topDialog();
    ASSERT_TRUE(waitForText(QStringLiteral("sm02 (M)"), first));
    EXPECT_TRUE(showsText(QStringLiteral("sm01 (M)"), first)) << "the header names the child";
    QAbstractItemView* inner = dialogTable(first);
    ASSERT_NE(inner, nullptr);
    EXPECT_GE(columnOf(inner, QStringLiteral("UP LEVEL %")), 0);
    ASSERT_TRUE(clickLinkCell(inner, findRow(inner, {QStringLiteral("sm02 (M)")}), QStringLiteral("VIEW"),
                              [&] { return dialogCount(QStringLiteral("Profit & Loss")) == 2; }));
    ASSERT_TRUE(waitForText(QStringLiteral("sm03 (M)"), topDialog()));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_pnl_details_stacked")));
    ASSERT_TRUE(clickButton(QStringLiteral("Back"), topDialog()));
    EXPECT_TRUE(waitUntil([&] { return dialogCount(QStringLiteral("Profit & Loss")) == 1; }));
    ASSERT_TRUE(clickButton(QStringLiteral("Back"), topDialog()));
    EXPECT_TRUE(waitUntil([&] { return dialogCount(QStringLiteral("Profit & Loss")) == 0; }));

    // The top bar's exports write what the page shows.
    const QString sheetFile = m_downloads.filePath(QStringLiteral("pnl.xlsx"));
    ASSERT_TRUE(exportFromTopBar(QStringLiteral("XLS"), sheetFile));
    const SavedSheet sheet = readSavedSheet(sheetFile);
    const int header = sheet.findRow({QStringLiteral("U. NAME"), QStringLiteral("PNL %")});
    ASSERT_GE(header, 0);
    EXPECT_EQ(sheet.column(header, QStringLiteral("VIEW")), -1);
    EXPECT_GE(sheet.column(header, QStringLiteral("UP LEVEL %")), 0);
    EXPECT_GE(sheet.findRow({QStringLiteral("sm01 (M)")}), 0);
    QTest::qWait(300); // the bar's export ends after the file is saved
    const QString pdfFile = m_downloads.filePath(QStringLiteral("pnl.pdf"));
    ASSERT_TRUE(exportFromTopBar(QStringLiteral("PDF"), pdfFile));
    const QString text = readSavedPdfText(pdfFile);
    EXPECT_TRUE(text.contains(QStringLiteral("sm01 (M)"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("RELEASE P/L")));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_pnl_page")));
}

TEST_F(PnlReportsJourney, AnAdministratorWithoutShowPlLandsOnTheMarketWatch) {
    sandbox::setTriggerSettingOverride(sandbox(), 2, QStringLiteral("show_p_l"), false);
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    openRoute(QStringLiteral("/profit-loss"));
    EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; })) << topRoute().toStdString();
    QTest::qWait(300);
    EXPECT_EQ(topRoute(), QStringLiteral("/market-watch"));
    EXPECT_FALSE(showsText(QStringLiteral("UP LEVEL %")));
    EXPECT_TRUE(marketWatchTable());
}

} // namespace
} // namespace brakenvale::test
