/*
 * Checks the parts around the desktop data table: the record count, the totals footer, the view
 * and reset buttons, the bottom loader, the selection box and the text measurer. Counts, sizes and
 * states are asked of the objects, while painted results are read back as pixels from an image or
 * a grabbed widget. Tests that depend on a window's layout or on mouse input show it and wait
 * until it is exposed before going on. Expected theme colours come through one small helper, so
 * they follow the theme's colour roles; a few fixed colours are written out.
 */
#include "core/themes/theme_colors.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/content_fit_measurer.h"
#include "core/widgets/desktop/table/record_count_widget.h"
#include "core/widgets/desktop/table/table_bottom_pagination_loader.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_footer.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"
#include "tests/support/run_task.h"
#include "tests/support/text_contrast.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// A column labelled with its id in capitals. The label is made from c.id because the parameter has
// already been moved from.
ViewTableColumn column(QString id, double width, bool numeric = false) {
    ViewTableColumn c;
    c.id = std::move(id);
    c.label = c.id.toUpper();
    c.width = width;
    c.numeric = numeric;
    return c;
}

// Packed with its alpha into the form that QImage::pixel returns, so painted pixels and colours
// can be compared directly.
QRgb rgb(ColorRole role, bool dark) {
    return themeColor(role, dark).rgba();
}

} // namespace

TEST(ViewRecordCountTest, CountsWhatTheListShows) {
    struct Case {
        // The first three are the arguments in call order; shown is the count expected from them.
        int loaded, total, visible, shown;
    };
    const Case cases[] = {
        {50, 1200, 50, 1200}, // nothing hidden locally: the server's total
        {50, 1200, 12, 12},   // a local filter hides rows: what is visible
        {0, 1200, 0, 0},      // nothing visible
        {80, 30, 80, 80},     // more loaded than the server counted
        {50, 1200, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loaded << "/" << c.total << "/" << c.visible);
        // The rule the cases pin down: with nothing visible, or a negative count, the answer is 0;
        // with fewer visible than loaded, it is the visible count; otherwise it is the larger of
        // loaded and total, so 80 loaded of 30 gives 80.
        EXPECT_EQ(ViewRecordCount::forTable(c.loaded, c.total, c.visible), c.shown);
    }
    RecordCountWidget pill(125);
    EXPECT_EQ(pill.text(), "RECORD  125");
    // Wider than the text alone, so the pill leaves room around it.
    EXPECT_GT(pill.sizeHint().width(),
              QFontMetricsF(ViewRecordCount::textStyle(false).font).horizontalAdvance(pill.text()));
    EXPECT_EQ(ViewRecordCount::textStyle(false).color.rgba(), 0xFF5B6482u);
    EXPECT_EQ(ViewRecordCount::textStyle(true, 12).color.rgba(), 0xFF9AA0A6u);
    EXPECT_EQ(ViewRecordCount::textStyle(true, 12).font.weight(), QFont::Bold);
}

TEST(ViewDataTableFooterTest, ColoursTotalsBySignLabelsByTextColourAndOverrides) {
    const QList<ViewTableColumn> columns{column("label", 100), column("pnl", 90, true), column("qty", 90, true),
                                         column("fixed", 90, true)};
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ViewDataTableFooter::Options o;
        o.columns = columns;
        // Keyed by column id, while colorFor takes the column's index. The four values cover a
        // label, a negative number, a text that is no number and a negative with a colour of its
        // own.
        o.values = {{"label", "TOTAL"}, {"pnl", "-1,234.50"}, {"qty", "n/a"}, {"fixed", "-5"}};
        o.forceDark = dark;
        o.valueColors = {{"fixed", QColor::fromRgba(0xFF0F9D58)}};
        ViewDataTableFooter footer(o);
        EXPECT_EQ(footer.colorFor(0).rgba(), rgb(ColorRole::cellText, dark));
        EXPECT_EQ(footer.colorFor(1), ThemePalette(dark).role(VisualRole::negative)) << "commas are read through";
        // Zero has no sign, so the cell keeps the ordinary text colour.
        EXPECT_EQ(footer.colorFor(2).rgba(), rgb(ColorRole::cellText, dark)) << "not a number counts as 0";
        EXPECT_EQ(footer.colorFor(3).rgba(), 0xFF0F9D58u) << "a value colour wins";
        // Replaces the theme's text colour for the label, in the light and the dark theme alike.
        o.textColor = QColor::fromRgba(0xFF7C3AED);
        EXPECT_EQ(ViewDataTableFooter(o).colorFor(0).rgba(), 0xFF7C3AEDu);
    }
}

// "Total" over the narrow eye column of a report runs on over the empty cell beside it, whole;
// beside a cell with a value it keeps to its own column.
TEST(ViewDataTableFooterTest, ALabelWiderThanItsColumnRunsOnOverEmptyCells) {
    ViewTableColumn view = column("view", 56);
    view.alignment = Qt::AlignCenter;
    ViewDataTableFooter::Options o;
    o.columns = {view, column("name", 110), column("pnl", 90, true)};
    o.values = {{"view", "Total"}, {"pnl", "1.00"}};
    ViewDataTableFooter footer(o);
    // The footer is never shown and no layout sizes it, so it gets its size here before its text
    // areas are asked for.
    footer.resize(footer.sizeHint());
    const QFontMetricsF metrics(ViewTableCellStyles::getTextStyle(13, std::nullopt, 800, false).font);
    EXPECT_GE(footer.textRect(0).width(), metrics.horizontalAdvance(QStringLiteral("Total")));
    // The empty name column ends at 56 + 110 = 166, where the column holding 1.00 begins.
    EXPECT_LE(footer.textRect(0).right(), 56 + 110) << "never over the next value";

    // Any text in the neighbour is enough to stop the label; one letter does it, however much of
    // that cell stays free.
    o.values.insert(QStringLiteral("name"), QStringLiteral("x"));
    ViewDataTableFooter crowded(o);
    crowded.resize(crowded.sizeHint());
    EXPECT_LE(crowded.textRect(0).right(), 56) << "a neighbour with a value keeps the label in its cell";
}

// The table, its footer and the controls beside it follow the window's theme controller,
// found when they are placed in the window; the table's own flag still forces dark.
TEST(ThemeFollowingTest, TableFooterAndCompanionsFollowTheWindowsController) {
    QWidget window;
    auto* theme = new ThemeController(false);
    // The controller is on the window before the table and the pill are added, and they are never
    // handed it directly.
    theme->attachTo(&window);
    ViewDataTableOptions o;
    o.columns = {column("a", 200), column("b", 200, true)};
    // The table calls this to make its footer, passing the columns; the footer here gets no theme
    // of its own.
    o.footerBuilder = [](const QList<ViewTableColumn>& cs) { return new ViewDataTableFooter({cs, {{"a", "TOTAL"}}}); };
    auto* table = new ViewDataTable(o); // built before it is placed, as screens do
    auto* pill = new RecordCountWidget(3);
    // Widgets added to a layout installed on the window become the window's children, which is how
    // they come under its controller.
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(pill);
    layout->addWidget(table);
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* footer = qobject_cast<ViewDataTableFooter*>(table->footer());
    ASSERT_TRUE(footer);
    EXPECT_FALSE(table->themePalette().isDark());

    theme->setDark(true);
    EXPECT_TRUE(table->themePalette().isDark());
    // Asked for again after the change, so the check holds whether the table keeps its footer or
    // builds another.
    footer = qobject_cast<ViewDataTableFooter*>(table->footer());
    EXPECT_TRUE(footer->themePalette().isDark());
    EXPECT_EQ(footer->colorFor(0).rgba(), rgb(ColorRole::cellText, true)) << "TOTAL is light on dark";
    const QImage shot = table->grab().toImage();
    // The middle of the second pixel row from the top, outside the card, where only the table's
    // background is painted.
    EXPECT_EQ(shot.pixel(shot.width() / 2, 1), rgb(ColorRole::hoverFill, true)) << "the area around the card";
    const QImage pillShot = pill->grab().toImage();
    // Eight pixels in from the right edge at half height, to read the pill's fill instead of its
    // text.
    EXPECT_EQ(pillShot.pixel(pillShot.width() - 8, pillShot.height() / 2), rgb(ColorRole::hoverFill, true));

    theme->setDark(false);
    EXPECT_FALSE(table->themePalette().isDark());
    // The controller is light again here, so the dark palette can come only from the table's own
    // flag, and the footer has to take it on as well.
    table->setDark(true);
    EXPECT_TRUE(table->themePalette().isDark()) << "the flag forces dark in a light window";
    EXPECT_TRUE(qobject_cast<ViewDataTableFooter*>(table->footer())->themePalette().isDark());
}

// A double press is one press: the second, within the double-click interval, is swallowed
// (the screen's operation may already have come back); a later press acts again.
TEST(ViewResetButtonsTest, TheSecondPressOfADoublePressDoesNothing) {
    int views = 0;
    // The arguments are the reset action, the view action and the view button's label; only views
    // are counted here.
    ViewResetButtons buttons({[] {}, [&] { ++views; }, "Generate"});
    buttons.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&buttons));
    auto* view = buttons.findChild<QAbstractButton*>("viewButton");
    ASSERT_TRUE(view);
    const QPointF at = view->rect().center();
    // The events are built by hand so that their timestamps can be chosen: the test sets the time
    // between presses without waiting for it.
    const auto press = [&](ulong timestamp) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // On release the left button is what changed but is no longer held, so the set of held
            // buttons is empty, as in a real click.
            QMouseEvent e(type, at, view->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            e.setTimestamp(timestamp);
            // Delivered before the call returns, so the count can be read straight after a press.
            QCoreApplication::sendEvent(view, &e);
        }
    };
    press(10'000);
    press(10'150);
    EXPECT_EQ(views, 1) << "150 ms later: the same press";
    // This is 2,000 ms after the press that acted and 1,850 ms after the swallowed one, well past
    // a usual double-click interval from either.
    press(12'000);
    EXPECT_EQ(views, 2) << "two seconds later: a press of its own";
}

TEST(ViewResetButtonsTest, ClicksReachTheScreenOnlyWhileNotLoading) {
    int resets = 0, views = 0;
    ViewResetButtons buttons({[&] { ++resets; }, [&] { ++views; }, "Generate"});
    buttons.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&buttons));
    auto* reset = buttons.findChild<QAbstractButton*>("resetButton");
    auto* view = buttons.findChild<QAbstractButton*>("viewButton");
    ASSERT_TRUE(reset && view);
    EXPECT_EQ(view->text(), "Generate");
    EXPECT_EQ(reset->text(), "Reset");
    // The widget is 2 wider than its 88 box, and the view button likewise for its 96.
    EXPECT_EQ(reset->width(), 88 + 2);
    EXPECT_EQ(view->width(), 96 + 2);
    // The widgets stand 6 apart and the extra 2 around the boxes makes 8. With reset at 0 and 90
    // wide, view starts at 96: 96 - 90 + 2 = 8.
    EXPECT_EQ(view->x() - (reset->x() + reset->width()) + 2, 8) << "8 apart, box to box";

    QTest::mouseClick(reset, Qt::LeftButton);
    QTest::mouseClick(view, Qt::LeftButton);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(views, 1);
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(view->property("castsShadow").toBool());
    // Sent by hand, so hovering does not depend on where the real pointer is; the same event
    // serves again in the loading part.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_TRUE(view->property("grown").toBool());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->property("grown").toBool());

    // The text given here stands in for the view button's label while loading.
    buttons.setLoading(true, QString("Generating..."));
    for (auto* b : {reset, view}) {
        // Clicked while loading; the counts below must still be 1 from the clicks before.
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor);
        QCoreApplication::sendEvent(b, &enter);
        // The pointer is still noticed while loading; only the growing is held back.
        EXPECT_TRUE(b->property("hovered").toBool());
        EXPECT_FALSE(b->property("grown").toBool()) << "a disabled button does not grow";
    }
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(views, 1);
    EXPECT_TRUE(view->property("spinning").toBool());
    EXPECT_FALSE(reset->property("spinning").toBool()) << "Reset never spins";
    EXPECT_FALSE(view->property("castsShadow").toBool());
    EXPECT_EQ(view->text(), "Generating...");

    buttons.setLoading(false);
    // Ending the loading state must make the button live again, so this click is the second one
    // counted.
    QTest::mouseClick(view, Qt::LeftButton);
    EXPECT_EQ(views, 2);
    EXPECT_FALSE(view->property("spinning").toBool());
}

TEST(TableBottomPaginationLoaderTest, TakesNoSpaceUnlessLoading) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    // Without margins or spacing the page's height hint is the sum of its children, so 300 means
    // that the loader takes nothing.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* table = new QWidget;
    table->setFixedHeight(300);
    auto* loader = new TableBottomPaginationLoader(false);
    layout->addWidget(table);
    layout->addWidget(loader);
    page.resize(400, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.sizeHint().height(), 300);
    loader->setLoading(true);
    // Makes the layout recompute now; otherwise it would wait for an event that the test never
    // lets run, and the hint could be the old one.
    layout->activate();
    EXPECT_TRUE(loader->isVisible());
    // A lower bound, since the height of a text line depends on the font: at least 24 more plus
    // half a line.
    EXPECT_GE(page.sizeHint().height(), 300 + 24 + QFontMetrics(loader->font()).height() / 2);
    EXPECT_EQ(loader->text(), "Loading...");
    loader->setLoading(false);
    layout->activate();
    EXPECT_EQ(page.sizeHint().height(), 300);
}

// A select-all box on the table's accent header reads there in both themes and both states: the
// empty outline and the checked fill at 3:1 against the header's band, the tick against its fill.
TEST(TableSelectionCheckboxTest, TheHeadersBoxReadsOnTheAccentBand) {
    using brakenvale::test::contrastRatio;
    // Drops the alpha and keeps the colour. A smoothed edge pixel is partly transparent, and the
    // contrast is wanted for the line's colour, not for how much of the pixel it covers.
    const auto opaque = [](QRgb pixel) { return QColor(qRed(pixel), qGreen(pixel), qBlue(pixel)); };
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        for (double progress : {0.0, 1.0}) {
            SCOPED_TRACE(progress);
            QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
            // Starts fully transparent, so any pixel with alpha was painted by the box.
            image.fill(Qt::transparent);
            QPainter p(&image);
            TableSelectionCheckbox::paintOnHeader(p, QRectF(0, 0, 18, 18), progress, dark);
            p.end();
            QRgb edge = 0;
            // Goes down the middle column over the top border and keeps its most opaque pixel, as
            // a smoothed line may spread over two rows.
            for (int y = 0; y < 4; ++y)
                if (qAlpha(image.pixel(9, y)) > qAlpha(edge))
                    edge = image.pixel(9, y);
            // A checked box is judged by its fill, read near the left edge at half height; an
            // empty one has no fill, so its outline stands for it.
            const QColor box = opaque(progress > 0 ? image.pixel(3, 9) : edge);
            // The header is a gradient, so the box has to stand out at both ends of it.
            for (ColorRole band : {ColorRole::headerGradientStart, ColorRole::headerGradientEnd}) {
                EXPECT_GE(contrastRatio(box, QColor::fromRgba(rgb(band, dark))), 3.0) << box.name().toStdString();
            }
            if (progress > 0) {
                EXPECT_GE(contrastRatio(box, QColor::fromRgba(rgb(ColorRole::headerGradientEnd, dark))), 3.0)
                    << "the tick on the checked fill";
            }
        }
    }
}

TEST(TableSelectionCheckboxTest, FillsWithTheAccentOnlyWhenChecked) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        for (double progress : {0.0, 1.0}) {
            QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            TableSelectionCheckbox::paint(p, QRectF(0, 0, 18, 18), progress, dark);
            p.end();
            // Centred across and below the top border, so it shows the inside of the box and not
            // its outline.
            const QRgb inside = image.pixel(9, 4);
            if (progress > 0)
                EXPECT_EQ(inside, rgb(ColorRole::accent, dark));
            else
                EXPECT_EQ(qAlpha(inside), 0) << "unchecked is transparent inside";
            // The border may fall on the first or the second pixel row, so paint in either one
            // counts.
            EXPECT_EQ(image.pixel(9, 0) != 0 || image.pixel(9, 1) != 0, true) << "the border is drawn";
            // The empty box is seen on a row and on a selected row: its outline at 3:1 against both.
            if (progress == 0) {
                QRgb edge = 0;
                for (int y = 0; y < 4; ++y)
                    if (qAlpha(image.pixel(9, y)) > qAlpha(edge))
                        edge = image.pixel(9, y);
                // The strongest border pixel may still be partly transparent; its alpha is dropped
                // before the contrast is taken.
                const QColor outline = QColor::fromRgba(edge).toRgb();
                for (ColorRole under : {ColorRole::cardSurface, ColorRole::selectedFill})
                    EXPECT_GE(brakenvale::test::contrastRatio(QColor(outline.red(), outline.green(), outline.blue()),
                                                              QColor::fromRgba(rgb(under, dark))),
                              3.0)
                        << outline.name().toStdString();
            }
        }
    }
    TableSelectionCheckbox box;
    // The widget itself has the same 18 by 18 size as the area painted above.
    EXPECT_EQ(box.size(), QSize(18, 18));
    box.setChecked(true);
    EXPECT_TRUE(box.isChecked());
}

// The widest text by summed advances must be the widest by layout, including texts whose
// characters kern, join or combine.
TEST(ContentFitMeasurerTest, WidestMatchesLayingOutEveryText) {
    const QFont font = ViewTableCellStyles::getTextFont(13);
    // One measurer serves every case, so nothing it keeps from one list may change the width of
    // the next.
    const ContentFitMeasurer measurer(font);
    const QFontMetricsF fm(font);
    const QList<QStringList> cases{
        {},
        {"", ""},
        {"1500.50", "999.99", "12345.6", "-1,234.50"},
        {"SYM1", "SYM99999", "iiiiiiiiii", "WWWW"},
        {"AVAVAV", "To To", "office", "ffi ffl", "VA.."},
        {"HDFCBANK\nsecond line that is much longer", "TCS"},
        {"مرحبا بالعالم", "abc"},
        {"e\u0301e\u0301e\u0301", "😀😀", "₹ 1,00,000"},
    };
    for (const auto& texts : cases) {
        SCOPED_TRACE(texts.join(" | ").toStdString());
        // Starts at 0, which is the width expected for an empty list and for a list of empty
        // texts.
        double expected = 0;
        // Lays out every text in full. Only the part before a line break counts, so a long second
        // line does not widen the column.
        for (const auto& t : texts)
            expected = std::max(expected, t.isEmpty() ? 0.0 : fm.horizontalAdvance(t.section('\n', 0, 0)));
        // Equal to within rounding, so a sum of single character widths is not enough where
        // kerning or joined letters change the laid-out width.
        EXPECT_DOUBLE_EQ(measurer.widest(texts), expected);
    }
}
