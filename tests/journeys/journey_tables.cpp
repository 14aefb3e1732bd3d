// The journey harness's tables: the rows a table shows, finding a row and scrolling it into view,
// clicking its cells, and the market watch's rows and row menu.
#include "tests/journeys/journey_harness.h"

#include "tests/journeys/journey_harness_support.h"

#include <QPersistentModelIndex>

namespace brakenvale::test {

namespace {

// Answers the model column whose title equals `title`, letter case aside, or -1. The title is
// compared as the model gives it, where columnOf collapses its whitespace first, so a heading
// holding a line break is found by columnOf and not here. The view must be non-null and have a
// model: both callers test the view first.
int journeyColumnOf(const QAbstractItemView* view, const QString& title) {
    const QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().compare(title, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

// Gathers the item views shown under `scope` that have a model of more than one column, which
// leaves out plain one-column lists, and puts the largest first. Callers take the first entry as
// the table meant.
QList<QAbstractItemView*> JourneyTest::visibleTables(QWidget* scope) {
    QList<QAbstractItemView*> out;
    for (QWidget* w : journeyVisibleWidgets(scope))
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model() && view->model()->columnCount() > 1)
            out << view;
    // A stable sort keeps views of equal area in the order the widget walk met them, so the first
    // entry does not change from one call to the next.
    std::stable_sort(out.begin(), out.end(), [](const QAbstractItemView* a, const QAbstractItemView* b) {
        return a->width() * a->height() > b->width() * b->height();
    });
    return out;
}

QAbstractItemView* JourneyTest::pageTable() const {
    // The table of the topmost dialog when one is open, else the page's largest.
    const QList<CommonDialog*> dialogs = CommonDialog::openDialogs(&window());
    if (!dialogs.isEmpty()) {
        const QList<QAbstractItemView*> inDialog = visibleTables(dialogs.last());
        // A dialog without a table of its own does not end the search: control falls through to
        // the whole window below.
        if (!inDialog.isEmpty())
            return inDialog.first();
    }
    const QList<QAbstractItemView*> tables = visibleTables(&window());
    return tables.isEmpty() ? nullptr : tables.first();
}

// Copies the display text of the model's top-level cells, so rows scrolled out of sight are
// included. A null view or one without a model gives no rows, which lets the waits below poll for
// a table that is not there yet. The copy does not follow later changes of the model.
TableRows JourneyTest::tableRows(const QAbstractItemView* view) {
    TableRows rows;
    if (!view || !view->model())
        return rows;
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data(Qt::DisplayRole).toString();
        rows << cells;
    }
    return rows;
}

QStringList JourneyTest::tableHeader(const QAbstractItemView* view) {
    QStringList titles;
    if (!view || !view->model())
        return titles;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        titles << view->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Finds a column by its title as a person reads it: simplified() turns line breaks and runs of
// spaces into one space, so "Req\nMargin" answers to "Req Margin". A null view has an empty header
// and gives -1.
int JourneyTest::columnOf(const QAbstractItemView* view, const QString& title) {
    const QStringList header = tableHeader(view);
    for (int c = 0; c < header.size(); ++c)
        if (header.at(c).simplified().compare(title, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Answers an empty string for a missing row or column as well as for a cell that shows nothing, so
// a caller that must tell these apart checks findRow or columnOf itself.
QString JourneyTest::cell(const QAbstractItemView* view, int row, const QString& column) {
    const TableRows rows = tableRows(view);
    const int c = columnOf(view, column);
    return row >= 0 && row < rows.size() && c >= 0 ? rows.at(row).at(c) : QString();
}

::testing::AssertionResult JourneyTest::cellShownWhole(const QAbstractItemView* view, int row, const QString& column) {
    // A null view, or one without a model, gives -1 here, so the test below stops before it reads
    // the model's row count.
    const int c = columnOf(view, column);
    if (!view || c < 0 || row < 0 || row >= view->model()->rowCount())
        return ::testing::AssertionFailure() << "no cell " << column.toStdString() << " of row " << row;
    const QModelIndex index = view->model()->index(row, c);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect place = view->visualRect(index);
    const int visible = view->viewport()->width();
    // QRect's right() is the last pixel inside the rectangle: in a viewport 300 wide a cell may
    // end at 299, and one ending at 300 is cut. Only the sideways place is judged; a row scrolled
    // out above or below does not fail here.
    if (place.left() < 0 || place.right() >= visible)
        return ::testing::AssertionFailure()
               << column.toStdString() << " \"" << text.toStdString() << "\" lies at " << place.left() << ".."
               << place.right() << ", the table shows 0.." << visible - 1;
    // Only this delegate can say what text it paints in a given width. With another delegate the
    // check fails, since nothing would show whether the text was shortened.
    const auto* delegate = qobject_cast<const ViewTableDelegate*>(view->itemDelegateForIndex(index));
    if (!delegate)
        return ::testing::AssertionFailure() << "the table paints no cells of its own";
    const QString shown = delegate->shownText(index, place);
    if (shown != text)
        return ::testing::AssertionFailure() << column.toStdString() << " \"" << text.toStdString() << "\" shows as \""
                                             << shown.toStdString() << "\" in " << place.width() << " pixels";
    return ::testing::AssertionSuccess();
}

// Answers the first row in which each wanted text equals some whole cell, letter case aside, in
// whatever column: "gold" finds "Gold" but not "Gold Mini". Two equal wanted texts may be met by
// one cell, and an empty list matches row 0 of a table that has rows.
int JourneyTest::findRow(const QAbstractItemView* view, const QStringList& cells) {
    const TableRows rows = tableRows(view);
    for (int r = 0; r < rows.size(); ++r) {
        const bool all = std::all_of(cells.begin(), cells.end(), [&](const QString& wanted) {
            return std::any_of(rows[r].begin(), rows[r].end(),
                               [&](const QString& cell) { return cell.compare(wanted, Qt::CaseInsensitive) == 0; });
        });
        if (all)
            return r;
    }
    return -1;
}

// Takes a function, not a view, so that the table is looked up again at each poll: it may be built
// or replaced during the wait, and a null answer just counts as no row yet. On a timeout the
// result is the last poll's -1.
int JourneyTest::waitForRowIn(const std::function<QAbstractItemView*()>& view, const QStringList& cells,
                              std::chrono::milliseconds limit) {
    int found = -1;
    waitUntil([&] { return (found = findRow(view(), cells)) >= 0; }, limit);
    return found;
}

int JourneyTest::waitForRow(const QStringList& cells, std::chrono::milliseconds limit) {
    return waitForRowIn([this] { return pageTable(); }, cells, limit);
}

// Turns the wheel at most forty notches down in one call, so a longer table takes further calls.
// At the end already, or with nothing to scroll, it only settles.
void JourneyTest::wheelToEnd(QAbstractItemView* view) {
    if (!view)
        return;
    QScrollBar* bar = view->verticalScrollBar();
    if (bar->value() < bar->maximum())
        wheelOver(view->viewport(), view->viewport()->rect().center(), -40);
    else
        settle();
}

void JourneyTest::scrollIntoView(QAbstractItemView* view, const QModelIndex& index) {
    QWidget* viewport = view->viewport();
    // The wheel over the rows, down or up, then sideways, until the cell is inside the view (as
    // much of it as fits).
    for (int turn = 0; turn < 400; ++turn) {
        const QRect cell = view->visualRect(index);
        const QRect shown = viewport->rect();
        // How far the cell passes the view's edge, in pixels: negative for above or left, positive
        // for below or right, zero when it needs no more scrolling. Up and down are put right
        // before sideways, one direction a turn.
        int distance = 0;
        bool sideways = false;
        if (cell.top() < shown.top())
            distance = cell.top() - shown.top();
        else if (cell.bottom() > shown.bottom() && cell.height() <= shown.height())
            distance = cell.bottom() - shown.bottom();
        else if (cell.left() < shown.left()) {
            distance = cell.left() - shown.left();
            sideways = true;
        } else if (cell.right() > shown.right() && cell.width() <= shown.width()) {
            distance = cell.right() - shown.right();
            sideways = true;
        }
        if (distance == 0)
            break;
        QScrollBar* bar = sideways ? view->horizontalScrollBar() : view->verticalScrollBar();
        const int before = bar->value();
        // Pixels one notch is taken to move, at least 1 so the division below holds. With a single
        // step of 20 and 3 lines a notch it is 60: a distance of 150 asks for 150 / 60 + 1 = 3
        // notches, and -150 for -3. The first turn moves a single notch whatever the distance.
        // Overshoot is put right on a later turn, as the distance is measured anew.
        const int step = std::max(1, bar->singleStep() * QApplication::wheelScrollLines());
        const int notches =
            turn == 0 ? (distance > 0 ? 1 : -1) : std::clamp(distance / step + (distance > 0 ? 1 : -1), -40, 40);
        wheelOver(viewport, viewport->rect().center(), -notches, sideways);
        // A bar that does not move within the limit ends the attempt, and the method reports
        // nothing; a caller that needs the cell in sight checks its place afterwards, as
        // clickIndex does.
        if (!waitUntil([&] { return bar->value() != before; }, 5s))
            break;
    }
    settle();
}

::testing::AssertionResult JourneyTest::clickCell(QAbstractItemView* view, int row, const QString& column,
                                                  Qt::MouseButton button, double xFraction, bool doubleClick) {
    if (!view)
        return ::testing::AssertionFailure() << "no table";
    // An empty column name means the first column, for clicks on a row where the cell does not
    // matter.
    const int c = column.isEmpty() ? 0 : journeyColumnOf(view, column);
    if (c < 0)
        return ::testing::AssertionFailure()
               << "no column " << column.toStdString() << " in " << tableHeader(view).join(u'|').toStdString();
    return clickIndex(view, view->model()->index(row, c), xFraction, -1, button, doubleClick);
}

::testing::AssertionResult JourneyTest::clickIndex(QAbstractItemView* view, const QModelIndex& index, double xFraction,
                                                   int xPixels, Qt::MouseButton button, bool doubleClick) {
    // A non-negative `xPixels` is an offset from the cell's left edge and wins over `xFraction`;
    // clickCell passes -1 to use the fraction. For a cell at 100, 80 wide, a fraction of 0.5
    // clicks at 140, and 12 pixels at 112.
    if (!view || !index.isValid())
        return ::testing::AssertionFailure() << "no such cell";
    scrollIntoView(view, index);
    // A table that has just taken its rows lays them out at its next turn: a person waits to see
    // the row before clicking it.
    const QPersistentModelIndex held(index);
    // The persistent index follows its row when others are inserted or removed above it, and turns
    // invalid when the row goes or the model is reset. The wait ends on that too, so a vanished
    // row is reported at once and not after the full limit.
    waitUntil([&] { return !held.isValid() || !view->visualRect(held).isEmpty(); }, 5s);
    if (!held.isValid())
        return ::testing::AssertionFailure() << "the table's rows changed under the click";
    const QRect cell = view->visualRect(held);
    if (cell.isEmpty())
        return ::testing::AssertionFailure() << "the cell is not on screen";
    // The point clicked lies in the part of the cell the view shows (a row wider than the view
    // is clicked where it shows).
    const QPoint at(cell.left() + (xPixels >= 0 ? xPixels : int(cell.width() * xFraction)), cell.center().y());
    const QRect shown = view->viewport()->rect();
    if (at.x() < shown.left() || at.x() > shown.right())
        return ::testing::AssertionFailure() << "the wheel leaves the cell outside the table's view (x " << cell.x()
                                             << ", width " << cell.width() << " in " << shown.width() << ")";
    if (cell.top() < 0 || cell.bottom() > shown.height())
        return ::testing::AssertionFailure() << "the wheel leaves the row outside the table's view (y " << cell.y()
                                             << ", height " << shown.height() << ")";
    return clickAt(view->viewport(), at, button, Qt::NoModifier, doubleClick);
}

::testing::AssertionResult JourneyTest::clickLinkCell(QAbstractItemView* view, int row, const QString& column,
                                                      const std::function<bool()>& opened) {
    // `opened` must be false before the call: it is asked after each click, and one already true
    // would pass the first click whatever it hit.
    if (!view)
        return ::testing::AssertionFailure() << "no table";
    const int c = journeyColumnOf(view, column);
    if (c < 0)
        return ::testing::AssertionFailure() << "no column " << column.toStdString();
    const QModelIndex index = view->model()->index(row, c);
    scrollIntoView(view, index);
    const QRect cell = view->visualRect(index);
    const int textWidth =
        std::min(cell.width() - 8, view->fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString()));
    // A person clicks where the text is drawn: where the table draws the link, when the table says
    // so (a short count drawn at the start of a centred block is under none of the guesses below),
    // then where text usually stands.
    QList<int> xs;
    if (const auto* delegate = qobject_cast<const ViewTableDelegate*>(view->itemDelegateForIndex(index))) {
        const QRectF drawn = delegate->linkRect(index, QRectF(cell));
        // An empty rectangle adds no point, and the guesses below are tried alone.
        if (!drawn.isEmpty())
            xs << qRound(drawn.center().x());
    }
    // Left-aligned, centred and right-aligned text; the last: left-aligned text after the table's
    // left-aligned cell padding of 23.
    xs << cell.left() + 8 + textWidth / 4 << cell.center().x() << cell.right() - 8 - textWidth / 4
       << cell.left() + 23 + textWidth / 2;
    // For a cell at 100, 200 wide, with a text of 40, the guesses are 118, 199, 281 and 143, in
    // that order. A click that cannot be made ends the search; one that opens nothing costs its
    // 1.5 seconds and the next point is tried.
    for (int x : xs) {
        if (auto clicked = clickAt(view->viewport(), QPoint(x, cell.center().y())); !clicked)
            return clicked;
        if (waitUntil(opened, 1500ms))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "clicking the link \"" << index.data().toString().toStdString()
                                         << "\" opened nothing";
}

// Null while the market watch is not shown, which tableRows and findRow accept, so
// waitForMarketRow can start before the page is there.
QAbstractItemView* JourneyTest::marketWatchTable() const {
    QWidget* table = visibleNamed(QStringLiteral("market_watch_table"), &window());
    if (!table)
        return nullptr;
    const QList<QAbstractItemView*> views = visibleTables(table);
    return views.isEmpty() ? nullptr : views.first();
}

::testing::AssertionResult JourneyTest::waitForMarketRow(const QString& symbol, int* row) {
    const int found = waitForRowIn([this] { return marketWatchTable(); }, {symbol}, 15s);
    if (found < 0)
        return ::testing::AssertionFailure()
               << "no market watch row " << symbol.toStdString() << "; rows: " << tableRows(marketWatchTable()).size();
    // Written only on success, and `row` may be null when the caller just needs the row to exist.
    if (row)
        *row = found;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::openRowMenu(const QString& symbol) {
    int row = -1;
    if (auto found = waitForMarketRow(symbol, &row); !found)
        return found;
    QAbstractItemView* view = marketWatchTable();
    const QModelIndex index = view->model()->index(row, 1);
    scrollIntoView(view, index);
    // Read after the scrolling, which moves the cell; both clicks below use this one point.
    const QPoint at = view->visualRect(index).center();
    if (auto clicked = clickAt(view->viewport(), at); !clicked)
        return clicked;
    if (auto clicked = clickAt(view->viewport(), at, Qt::RightButton); !clicked)
        return clicked;
    if (!waitForNamed(QStringLiteral("market_watch_context_menu"), &window(), 5s))
        return ::testing::AssertionFailure() << "the row's menu did not open";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::chooseRowMenuEntry(const QString& label) {
    // Waits for the menu itself, so it can follow right after whatever opened it.
    QWidget* menu = waitForNamed(QStringLiteral("market_watch_context_menu"), &window(), 5s);
    if (!menu)
        return ::testing::AssertionFailure() << "no row menu";
    QStringList offered;
    for (QWidget* w : journeyVisibleWidgets(menu)) {
        if (!w->objectName().startsWith(QLatin1String("market_watch_menu_")))
            continue;
        // Collected before the comparison, so that a failure lists the entries the menu did offer.
        // The label must match exactly, letter case included, unlike a column title or a cell
        // text.
        offered << w->accessibleName();
        if (w->accessibleName() == label) {
            click(w);
            settle();
            // Success means the entry was found and pressed, not that anything opened: the caller
            // waits for what the entry brings up. Returning here also keeps the loop off the
            // menu's other widgets, which may be gone once the menu closes.
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "no entry " << label.toStdString() << " in the row menu ("
                                         << offered.join(u',').toStdString() << ")";
}

} // namespace brakenvale::test
