#include "core/widgets/desktop/table/view_data_table.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/content_fit_measurer.h"
#include "core/widgets/desktop/table/view_data_table_footer.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"
#include "core/widgets/desktop/table/view_table_delegate.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "core/widgets/mobile/empty_data_lottie.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

constexpr int kCardTop = 4;
constexpr int kCardBottom = 10;
constexpr double kCardRadius = 12;

// The focus ring round a table's card, laid over its header and rows, which cover the card; it
// takes no press and no focus. Its top runs over the header's accent fill, so it wears the ring a
// control on a fill wears in both themes (the light one's, whose inner line is white).
class TableFocusFrame final : public QWidget {
public:
    explicit TableFocusFrame(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("table_focus_frame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette onFill(false);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        const QRectF box(rect());
        p.setPen(QPen(onFill.role(VisualRole::focus), 2));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), kCardRadius, kCardRadius);
        p.setPen(QPen(onFill.role(VisualRole::focusInner), 1));
        p.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), kCardRadius - 2, kCardRadius - 2);
    }
};

// The rows' header of a table whose rows are all of one height: it follows the number of rows
// and not which rows left or arrived. Qt 6.4's header walks every section on each removal (its
// hidden-section bookkeeping, even with none hidden) and shifts its per-row list on every
// removal or insert before the end, so that removing one row of a long live list cost time in
// proportion to the list. Sections of one height are interchangeable: the count changes at the
// end of the list, which costs the same at any length.
class UniformRowHeader final : public QHeaderView {
public:
    explicit UniformRowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

    void setModel(QAbstractItemModel* model) override {
        for (const QMetaObject::Connection& c : std::as_const(m_follow))
            QObject::disconnect(c);
        m_follow.clear();
        QHeaderView::setModel(model);
        if (!model)
            return;
        QObject::disconnect(model, &QAbstractItemModel::rowsInserted, this, nullptr);
        QObject::disconnect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, nullptr);
        QObject::disconnect(model, &QAbstractItemModel::rowsRemoved, this, nullptr);
        const auto follow = [this](const QModelIndex& parent) {
            if (!parent.isValid())
                followRowCount();
        };
        m_follow.push_back(connect(model, &QAbstractItemModel::rowsInserted, this, follow));
        m_follow.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this, follow));
    }

private:
    void followRowCount() {
        const int rows = model() ? model()->rowCount(rootIndex()) : 0;
        const int sections = count();
        if (rows == sections)
            return;
        if (rows <= 0)
            initializeSections(); // none left
        else if (rows > sections)
            initializeSections(sections, rows - 1);
        else
            initializeSections(0, rows - 1); // drops the sections past the new end
    }

    QList<QMetaObject::Connection> m_follow;
};

// The grid itself. Qt 6.4 repaints a changed span of several cells over one more row and one
// more column than the span (the rectangle it makes of the span's corners is a cell too large
// each way), while a single changed cell repaints its own rectangle: a live table whose frame
// reports a row's changed prices as one span painted twice those cells and more. A span of a
// few cells is so handed on cell by cell, each to the view's own handling of one cell (its
// editor, its accessibility event, its rectangle); the rectangles of a row's cells side by side
// make one band of the repaint. A larger span (a whole table's change) keeps Qt's one update.
class GridView final : public QTableView {
public:
    explicit GridView(QWidget* parent) : QTableView(parent) {}

    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
        const qint64 cells =
            qint64(bottomRight.row() - topLeft.row() + 1) * (bottomRight.column() - topLeft.column() + 1);
        if (topLeft == bottomRight || !topLeft.isValid() || !bottomRight.isValid() || cells <= 0 ||
            cells > kCellByCell) {
            QTableView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
                const QModelIndex at = topLeft.model()->index(row, column, topLeft.parent());
                QTableView::dataChanged(at, at, roles);
            }
    }

private:
    static constexpr qint64 kCellByCell = 256;
};

} // namespace

ViewDataTable::ViewDataTable(ViewDataTableOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_model(std::make_unique<ViewDataTableModel>()) {
    setFocusPolicy(Qt::StrongFocus);
    m_columns.activeColumns = m_options.columns;
    table_columns::initializeColumnWidths(m_columns, m_options.columns, false);
    m_selectedKey = m_options.selectedRowKey;
    if (internalSorting() || !m_options.onSort) {
        m_sortColumn = m_options.initialSortColumn;
        // An initial sort runs in the direction given (newest first, for instance).
        if (m_sortColumn)
            m_sortAscending = m_options.sortAscending;
    }

    m_header = new ViewTableHeader(m_columns,
                                   {[this](const QString& id) { headerClicked(id); },
                                    [this](const QString& id, double dx) { resizeColumn(id, dx); },
                                    [this](const QString& a, const QString& b) { reorderColumns(a, b); },
                                    [this](bool on) { m_resizing = on; }, [this](int index) { showColumn(index); }},
                                   this);
    m_view = new GridView(this);
    if (m_options.uniformRowHeights)
        m_view->setVerticalHeader(new UniformRowHeader(m_view));
    m_view->setModel(m_model.get());
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(int(m_options.rowHeight));
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setMinimumSectionSize(1);
    m_view->setShowGrid(false);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFocusPolicy(Qt::NoFocus);
    // The table's own keys move its row (`keyPressEvent`); Tab from a widget placed in a cell (a
    // tick box, an amount field) goes on to the next control, never round the view's cells with
    // the keyboard held in that widget.
    m_view->setTabKeyNavigation(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setMouseTracking(true);
    m_view->viewport()->installEventFilter(this);
    m_delegate = new ViewTableDelegate(*m_model,
                                       {[this] { return dark(); }, [this] { return m_hovered; },
                                        [this] { return m_selectedKey.value_or(QString()); },
                                        [this] { return m_options.showRowDividers; },
                                        [this](const QModelIndex& index, QSizeF cell) {
                                            if (!m_keyboardCellShown || !hasFocus() || index != keyboardCell())
                                                return QRectF();
                                            const QList<QRectF> parts = keyboardParts(index, cell);
                                            return parts[std::clamp(m_keyPart, 0, int(parts.size()) - 1)];
                                        }},
                                       this);
    m_view->setItemDelegate(m_delegate);

    m_footerBox = new QWidget(this);
    m_footerBox->setVisible(bool(m_options.footerBuilder));
    if (m_options.emptyContent) {
        m_empty = m_options.emptyContent;
        m_empty->setParent(this);
    } else {
        m_empty = new EmptyDataLottie(m_options.emptyMessage, this);
    }
    m_empty->setObjectName(QStringLiteral("table_empty_state"));
    if (m_options.shrinkWrap) {
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int x) {
        m_header->setOffset(x);
        if (m_footer)
            m_footer->move(-x, m_footer->y());
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onVerticalScroll(); });
    // Live rows: a page re-arms paging like a longer list; single inserts and removals only
    // change the empty state.
    connect(m_model.get(), &ViewDataTableModel::rowsAppended, this, [this](int before, int after) {
        table_paging::resetPaginationTriggers(m_paging, before, after);
        updateEmptyState();
        scheduleAutoLoadCheck();
    });
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this, [this] { updateEmptyState(); });
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this, [this] { updateEmptyState(); });
    // New rows of the same list (an edit, a filter) come as a reset: the empty state follows
    // every reset, not only a new list's.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] { updateEmptyState(); });
    m_model->setColumns(m_columns.activeColumns);
    m_theme = new ThemeFollower(this, [this] { applyTheme(); });
    applyTheme();
    scheduleAutoLoadCheck();
}

ViewDataTable::~ViewDataTable() {
    m_view->setModel(nullptr);
}

ThemePalette ViewDataTable::themePalette() const {
    return m_options.forceDark ? ThemePalette(true) : m_theme->palette();
}

bool ViewDataTable::dark() const {
    return themePalette() == ThemePalette(true);
}

bool ViewDataTable::internalSorting() const {
    return !m_options.onSort && m_model->rows() && m_model->rows()->hasSortValue();
}

std::optional<QString> ViewDataTable::activeSortColumn() const {
    return m_options.onSort ? m_options.sortColumn : m_sortColumn;
}

bool ViewDataTable::activeSortAscending() const {
    return m_options.onSort ? m_options.sortAscending : m_sortAscending;
}

void ViewDataTable::setDark(bool dark) {
    m_options.forceDark = dark;
    applyTheme();
}

void ViewDataTable::applyTheme() {
    const ThemePalette palette = themePalette();
    QPalette pal = m_view->palette();
    pal.setColor(QPalette::Base, palette.color(ColorRole::cardSurface));
    pal.setColor(QPalette::Window, palette.color(ColorRole::cardSurface));
    m_view->setPalette(pal);
    // The sideways bar: a handle in the theme's scroll colour on a track of the card's surface.
    // Drawn by the platform's style, the groove came out darker than the handle, so that the
    // bar of a table scrolled fully left seemed to stand at the right.
    m_view->horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { height: 12px; background: %1; margin: 0; border: none; }"
                       "QScrollBar::handle:horizontal { background: %2; border-radius: 4px; min-width: 32px;"
                       " margin: 2px 2px; }"
                       "QScrollBar::handle:horizontal:hover { background: %3; }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; border: none; }"
                       "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }")
            .arg(palette.role(VisualRole::surface).name(QColor::HexArgb),
                 palette.role(VisualRole::scrollHandle).name(QColor::HexArgb),
                 palette.role(VisualRole::scrollHandleHover).name(QColor::HexArgb)));
    relayout();
    m_view->viewport()->update();
    update();
}

double ViewDataTable::viewportWidth() const {
    // The vertical bar is always shown, so the rows get the view's width less the bar. The
    // viewport's own geometry lags until the view has handled its resize, so it is not read.
    const auto* bar = m_view->verticalScrollBar();
    const int barWidth = m_view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? bar->sizeHint().width() : 0;
    return std::max(1, width() - barWidth - 2 * borderInset());
}

int ViewDataTable::borderInset() const {
    return m_options.decoration ? int(std::ceil(m_options.decoration->borderWidth)) : 1;
}

QSize ViewDataTable::sizeHint() const {
    const int w = int(std::ceil(table_columns::tableWidth(m_columns, 1)));
    return {w, m_options.shrinkWrap ? shrinkWrapHeight() : 400};
}

int ViewDataTable::shrinkWrapHeight() const {
    const int header = int(std::ceil(table_columns::headerHeight(m_columns.activeColumns, m_options.headerHeight)));
    const int rows = m_model->rowCount();
    const int body = rows == 0 ? int(std::ceil(m_options.emptyStateHeight))
                               : int(std::ceil(rows * m_options.rowHeight)) + (m_options.footerBuilder ? 0 : 14);
    const int footer = m_options.footerBuilder ? m_footerBox->height() : 0;
    return kCardTop + header + body + footer + borderInset() + kCardBottom;
}

// The card is as wide as the columns (the view with `fillAvailableWidth`), at most the space
// given, at the top centre or top left; header, rows and footer lie inside it.
void ViewDataTable::placeParts() {
    // The parts lie inside the card's border, which stays visible around them.
    const int border = borderInset();
    const int bar = width() - 2 * border - int(viewportWidth());
    double tableW = table_columns::tableWidth(m_columns, m_scale);
    if (m_options.fillAvailableWidth)
        tableW = std::max(tableW, viewportWidth());
    const double cardW = std::min(double(width()), std::ceil(tableW) + bar + 2 * border);
    const double cardX = m_options.alignTopLeft ? 0 : std::floor((width() - cardW) / 2);
    if (m_options.shrinkWrap) {
        const int h = shrinkWrapHeight();
        if (height() != h)
            setFixedHeight(h);
    }
    const int bottom = height() - kCardBottom;
    m_card = QRectF(cardX, kCardTop, cardW, std::max(0, bottom - kCardTop));
    const int x = int(cardX) + border, w = int(cardW) - 2 * border;
    const int inner = bottom - border;
    const int headerH = m_header->height();
    const int footerH = m_options.footerBuilder ? m_footerBox->height() : 0;
    m_header->setGeometry(x, kCardTop, w, headerH);
    if (m_focusFrame)
        m_focusFrame->setGeometry(m_card.toAlignedRect());
    m_view->setGeometry(x, kCardTop + headerH, w, std::max(0, inner - footerH - kCardTop - headerH));
    if (m_options.footerBuilder)
        m_footerBox->setGeometry(x, inner - footerH, w, footerH);
}

void ViewDataTable::setRows(std::shared_ptr<const TableRowSource> rows, quint64 generation) {
    const int oldCount = m_model->rowCount();
    const int offset = m_view->verticalScrollBar()->value();
    const bool first = !m_model->rows();
    if (internalSorting() || (!m_options.onSort && rows && rows->hasSortValue()))
        m_model->setSort(m_sortColumn, m_sortAscending);
    const bool newList = m_model->setRows(std::move(rows), generation);
    if (!m_options.onSort && m_model->rows() && m_model->rows()->hasSortValue())
        m_model->setSort(m_sortColumn, m_sortAscending);
    if (!newList && !first)
        return;
    m_view->verticalScrollBar()->setValue(offset);
    table_paging::resetPaginationTriggers(m_paging, oldCount, m_model->rowCount());
    applyContentFit();
    relayout();
    scheduleAutoLoadCheck();
}

void ViewDataTable::updateRows(const QList<int>& sourceRows) {
    m_model->updateRows(sourceRows);
}

void ViewDataTable::setColumns(const QList<ViewTableColumn>& columns) {
    if (table_columns::sameColumnIds(columns, m_options.columns)) {
        table_columns::syncActiveColumnDefinitions(m_columns, columns);
        // New declared widths (a larger font) reach every column the user did not size by hand.
        table_columns::initializeColumnWidths(m_columns, columns, true);
    } else {
        m_columns.activeColumns = columns;
        table_columns::initializeColumnWidths(m_columns, columns, true);
    }
    m_options.columns = columns;
    applyContentFit();
    m_model->setColumns(m_columns.activeColumns);
    relayout();
}

void ViewDataTable::resetColumnWidths() {
    table_columns::initializeColumnWidths(m_columns, m_columns.activeColumns, false);
    applyContentFit();
    relayout();
}

void ViewDataTable::setOnLoadMore(std::function<void()> onLoadMore) {
    const bool wasAbsent = !m_options.onLoadMore;
    m_options.onLoadMore = std::move(onLoadMore);
    if (wasAbsent && m_options.onLoadMore) {
        m_paging.loadMoreRequested = false;
        scheduleAutoLoadCheck();
    }
}

void ViewDataTable::setExternalSort(std::optional<QString> column, bool ascending) {
    m_options.sortColumn = std::move(column);
    m_options.sortAscending = ascending;
    m_header->setSort(activeSortColumn(), activeSortAscending());
}

void ViewDataTable::headerClicked(const QString& id) {
    if (m_options.onSort) {
        const bool ascending = activeSortColumn() == id ? !activeSortAscending() : true;
        m_options.onSort(id, ascending);
        return;
    }
    if (!internalSorting())
        return;
    m_sortAscending = m_sortColumn == id ? !m_sortAscending : true;
    m_sortColumn = id;
    m_model->setSort(m_sortColumn, m_sortAscending);
    m_header->setSort(activeSortColumn(), activeSortAscending());
}

void ViewDataTable::reorderColumns(const QString& dragged, const QString& target) {
    if (m_options.onColumnDrop) {
        m_options.onColumnDrop(dragged, target);
        return;
    }
    if (!table_columns::reorderColumns(m_columns.activeColumns, dragged, target))
        return;
    m_model->setColumns(m_columns.activeColumns);
    relayout();
}

void ViewDataTable::resizeColumn(const QString& id, double dx) {
    if (table_columns::resizeColumn(m_columns, id, dx, m_scale))
        relayout();
}

void ViewDataTable::applyContentFit() {
    const auto* rows = m_model->rows();
    if (!m_options.autoFitColumns || !rows || !rows->hasFitText())
        return;
    const ContentFitMeasurer cell(ViewTableCellStyles::getTextFont(m_options.cellFontSize));
    OpenSansArgs headerArgs;
    headerArgs.fontSize = m_options.headerFontSize.value_or(12);
    headerArgs.fontWeight = 500;
    const ContentFitMeasurer head(tableTextStyle(headerArgs).font);
    table_columns::ContentFitInput input;
    input.rowCount = rows->rowCount();
    input.fitText = [rows](int row, const ViewTableColumn& c) { return rows->fitText(row, c); };
    input.extraTexts = m_options.fitExtraTexts;
    input.measureCell = [&cell](const QString& t) { return cell.width(t); };
    input.measureHeader = [&head](const QString& t) { return head.width(t); };
    input.widestCell = [&cell](const QStringList& texts) { return cell.widest(texts); };
    table_columns::applyContentFit(m_columns, m_options.columns, input);
}

void ViewDataTable::relayout() {
    const double available = viewportWidth();
    m_scale = table_columns::scaleFactor(m_columns.activeColumns, available, m_options.stretchColumns);
    m_header->setGeometryInputs(m_scale, table_columns::headerHeight(m_columns.activeColumns, m_options.headerHeight),
                                m_options.headerFontSize, dark());
    m_header->setSort(activeSortColumn(), activeSortAscending());
    applyWidths();
    rebuildFooter();
    placeParts();
    updateEmptyState();
}

void ViewDataTable::updateEmptyState() {
    const bool empty = m_model->rowCount() == 0;
    if (m_options.shrinkWrap)
        placeParts(); // as tall as its rows
    if (!empty && m_empty->isHidden())
        return;
    m_empty->setVisible(empty);
    if (empty) {
        const QRect area = m_view->geometry();
        // Laid over the rows; with a footer a strip of one row stays free above it.
        const int footerStrip = m_options.footerBuilder && !m_options.shrinkWrap ? int(m_options.rowHeight) : 0;
        m_empty->setGeometry(area.adjusted(0, 0, 0, -footerStrip));
        m_empty->raise();
        if (m_focusFrame && m_focusFrame->isVisible())
            m_focusFrame->raise();
    }
}

void ViewDataTable::applyWidths() {
    // Edges are rounded, not widths, so that the sum of the sections is the rounded table
    // width and a table that fits its viewport never grows a horizontal scroll range.
    double right = 0;
    int left = 0;
    for (int i = 0; i < m_columns.activeColumns.size(); ++i) {
        right += table_columns::displayedWidth(m_columns, m_columns.activeColumns[i], m_scale);
        const int edge = int(std::round(right));
        m_view->setColumnWidth(i, edge - left);
        left = edge;
    }
}

void ViewDataTable::rebuildFooter() {
    if (!m_options.footerBuilder)
        return;
    delete m_footer;
    m_footer = m_options.footerBuilder(table_columns::columnsAtDisplayedWidths(m_columns, m_scale));
    if (!m_footer)
        return;
    const bool overflow = table_columns::tableWidth(m_columns, m_scale) > viewportWidth();
    m_footer->setParent(m_footerBox);
    if (auto* totals = qobject_cast<ViewDataTableFooter*>(m_footer))
        totals->setTableDark(dark());
    const int h = m_footer->sizeHint().height();
    m_footerBox->setFixedHeight(h + 2 + (overflow ? 12 : 0));
    m_footer->setGeometry(-m_view->horizontalScrollBar()->value(), 2,
                          int(std::ceil(table_columns::tableWidth(m_columns, m_scale))), h);
    m_footer->show();
}

void ViewDataTable::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void ViewDataTable::paintEvent(QPaintEvent*) {
    const ThemePalette palette = themePalette();
    QPainter p(this);
    // Around the card (its outer margins): the soft fill, the page tint of both themes.
    p.fillRect(rect(), palette.color(ColorRole::hoverFill));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = m_card.adjusted(0.5, 0.5, -0.5, -0.5);
    const TableDecoration look = m_options.decoration.value_or(
        TableDecoration{palette.color(ColorRole::cardSurface), palette.color(ColorRole::divider), 1, kCardRadius});
    p.setPen(look.borderWidth > 0 ? QPen(look.borderColor, look.borderWidth) : QPen(Qt::NoPen));
    p.setBrush(look.color);
    p.drawRoundedRect(card, look.radius, look.radius);
    if (m_options.footerBuilder) {
        const QRectF band = m_footerBox->geometry();
        p.fillRect(band, palette.color(ColorRole::hoverFill));
        p.fillRect(band, palette.role(VisualRole::footerTint));
        QLinearGradient line(band.topLeft(), band.topRight());
        const QColor accent = palette.color(ColorRole::accent);
        line.setColorAt(0, withOpacity(accent, 0.7));
        line.setColorAt(0.5, withOpacity(accent, 0.25));
        line.setColorAt(1, withOpacity(accent, 0.05));
        p.fillRect(QRectF(band.left(), band.top(), band.width(), 2), line);
    }
}

table_paging::ScrollGeometry ViewDataTable::geometry() const {
    const auto* bar = m_view->verticalScrollBar();
    return {double(bar->value()), double(m_view->viewport()->height()), double(bar->maximum()), m_model->rowCount(),
            m_options.rowHeight};
}

void ViewDataTable::onVerticalScroll() {
    if (!m_options.onLoadMore || m_options.shrinkWrap)
        return;
    if (table_paging::onVerticalScroll(m_paging, geometry(), m_options.loadMoreDistance, m_options.prefetchRows))
        m_options.onLoadMore();
}

void ViewDataTable::scheduleAutoLoadCheck() {
    if (!m_options.onLoadMore || m_options.shrinkWrap)
        return;
    QPointer<ViewDataTable> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_options.onLoadMore || !self->isVisible())
            return;
        if (table_paging::autoLoadCheck(self->m_paging, self->geometry(), self->m_options.loadMoreDistance))
            self->m_options.onLoadMore();
    });
}

void ViewDataTable::moveSelection(int delta) {
    m_keyboardCellShown = true;
    const int current = m_selectedKey ? m_model->displayRowOfKey(*m_selectedKey) : -1;
    const auto next = table_paging::moveSelectionIndex(current, m_model->rowCount(), delta);
    if (!next)
        return;
    m_selectedKey = m_model->rowKey(*next);
    m_view->viewport()->update();
    if (m_options.onRowTap)
        m_options.onRowTap(m_model->sourceRow(*next));
    auto* bar = m_view->verticalScrollBar();
    if (const auto target =
            table_paging::scrollToIndexOffset(*next, m_options.rowHeight, bar->value(), m_view->viewport()->height()))
        bar->setValue(int(std::round(*target)));
}

void ViewDataTable::showColumn(int index) {
    if (index < 0 || index >= m_columns.activeColumns.size())
        return;
    double left = 0;
    for (int i = 0; i < index; ++i)
        left += table_columns::displayedWidth(m_columns, m_columns.activeColumns[i], m_scale);
    const double right = left + table_columns::displayedWidth(m_columns, m_columns.activeColumns[index], m_scale);
    auto* bar = m_view->horizontalScrollBar();
    const int view = m_view->viewport()->width();
    int value = bar->value();
    if (right > value + view)
        value = int(std::ceil(right)) - view;
    if (left < value)
        value = int(std::floor(left));
    bar->setValue(std::clamp(value, 0, bar->maximum()));
}

void ViewDataTable::scrollHorizontal(int delta) {
    auto* bar = m_view->horizontalScrollBar();
    bar->setValue(std::clamp(bar->value() + delta, 0, bar->maximum()));
}

void ViewDataTable::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Down:
        moveSelection(+1);
        return;
    case Qt::Key_Up:
        moveSelection(-1);
        return;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        // A page is the rows the viewport shows whole (at least one).
        const int page = std::max(1, int(m_view->viewport()->height() / std::max(1.0, m_options.rowHeight)));
        moveSelection(e->key() == Qt::Key_PageDown ? page : -page);
        return;
    }
    case Qt::Key_End: // with or without Ctrl: the last row held
        moveSelection(m_model->rowCount());
        return;
    case Qt::Key_Home:
        moveSelection(-m_model->rowCount());
        return;
    case Qt::Key_Right:
    case Qt::Key_Left: {
        const int delta = e->key() == Qt::Key_Right ? 1 : -1;
        // On a chosen row the arrows move the keyboard's cell; without one they scroll.
        if (keyboardColumn() >= 0)
            moveKeyboardColumn(delta);
        else
            scrollHorizontal(delta * int(table_paging::kHorizontalKeyStep));
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the selected row as a double click does where the screen has one, else
        // it presses the keyboard's cell as Space does.
        if (actOnSelectedRow(m_options.onRowDoubleTap, e))
            return;
        if (!m_options.onRowDoubleTap && tapKeyboardCell(e))
            return;
        break;
    case Qt::Key_Space:
        if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && tapKeyboardCell(e))
            return;
        break;
    case Qt::Key_Menu:
        if (actOnSelectedRow(m_options.onRowSecondaryTap, e))
            return;
        break;
    case Qt::Key_F10:
        // Shift+F10, the menu key's stand-in: what a right click on the selected row does.
        if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier &&
            actOnSelectedRow(m_options.onRowSecondaryTap, e))
            return;
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

void ViewDataTable::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    m_view->viewport()->update();
    // Only a focus the keys brought shows, as on every control: a press on a row shows its row.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)
        setFocusFrameShown(true);
}

void ViewDataTable::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    m_view->viewport()->update();
    setFocusFrameShown(false);
}

void ViewDataTable::setFocusFrameShown(bool shown) {
    if (!shown) {
        if (m_focusFrame)
            m_focusFrame->hide();
        return;
    }
    if (!m_focusFrame)
        m_focusFrame = new TableFocusFrame(this);
    m_focusFrame->setGeometry(m_card.toAlignedRect());
    m_focusFrame->raise();
    m_focusFrame->show();
}

int ViewDataTable::keyboardColumn() const {
    const int row = m_selectedKey ? m_model->displayRowOfKey(*m_selectedKey) : -1;
    const int columns = m_model->columnCount();
    if (row < 0 || columns <= 0)
        return -1;
    if (m_keyColumn)
        return std::clamp(*m_keyColumn, 0, columns - 1);
    for (int column = 0; column < columns; ++column) {
        const CellContent& cell = m_model->cellAt(row, column);
        if ((cell.isLink() && cell.onTap) || cell.onTapAt)
            return column;
    }
    return 0;
}

QModelIndex ViewDataTable::keyboardCell() const {
    const int column = keyboardColumn();
    return column < 0 ? QModelIndex() : m_model->index(m_model->displayRowOfKey(*m_selectedKey), column);
}

QSizeF ViewDataTable::cellSize(const QModelIndex& index) const {
    return QSizeF(m_view->columnWidth(index.column()), m_view->rowHeight(index.row()));
}

QList<QRectF> ViewDataTable::keyboardParts(const QModelIndex& index, QSizeF cell) const {
    QList<QRectF> parts;
    const CellContent& content = m_model->cellAt(index.row(), index.column());
    if (content.onTapAt && content.keyParts)
        for (const QRectF& part : content.keyParts(cell))
            if (!part.isEmpty())
                parts.append(part);
    if (parts.isEmpty())
        parts.append(QRectF(QPointF(0, 0), cell));
    return parts;
}

void ViewDataTable::moveKeyboardColumn(int delta) {
    const QModelIndex at = keyboardCell();
    const int part = std::clamp(m_keyPart, 0, int(keyboardParts(at, cellSize(at)).size()) - 1);
    m_keyboardCellShown = true;
    if (part + delta >= 0 && part + delta < keyboardParts(at, cellSize(at)).size()) {
        m_keyPart = part + delta;
    } else {
        const int column = std::clamp(at.column() + delta, 0, m_model->columnCount() - 1);
        if (column != at.column()) {
            m_keyColumn = column;
            const QModelIndex next = m_model->index(at.row(), column);
            m_keyPart = delta > 0 ? 0 : int(keyboardParts(next, cellSize(next)).size()) - 1;
        } else {
            m_keyColumn = column;
            m_keyPart = part;
        }
    }
    showColumn(keyboardColumn());
    m_view->viewport()->update();
}

bool ViewDataTable::tapKeyboardCell(QKeyEvent* e) {
    const QModelIndex index = keyboardCell();
    if (!index.isValid())
        return false;
    const CellContent& cell = m_model->cellAt(index.row(), index.column());
    if (!(cell.isLink() && cell.onTap) && !cell.onTapAt)
        return false;
    e->accept();
    m_keyboardCellShown = true;
    if (e->isAutoRepeat())
        return true;
    showColumn(index.column());
    const QSizeF size = cellSize(index);
    const QList<QRectF> parts = keyboardParts(index, size);
    const QPointF at = parts[std::clamp(m_keyPart, 0, int(parts.size()) - 1)].center();
    // Copied before the call: a tap may hand the table new rows, and the cell with them.
    if (cell.isLink() && cell.onTap) {
        const std::function<void()> tap = cell.onTap;
        tap();
    } else {
        const std::function<void(QPointF, QSizeF)> tap = cell.onTapAt;
        tap(at, size);
    }
    return true;
}

bool ViewDataTable::actOnSelectedRow(const std::function<void(int row)>& action, QKeyEvent* e) {
    if (!action || !m_options.enableRowInteraction || !m_selectedKey)
        return false;
    const int row = m_model->displayRowOfKey(*m_selectedKey);
    if (row < 0)
        return false;
    e->accept();
    if (e->isAutoRepeat())
        return true;
    // Copied before the call: the action may hand the table new options or rows.
    const std::function<void(int row)> run = action;
    run(m_model->sourceRow(row));
    return true;
}

void ViewDataTable::rowClicked(int row, Qt::MouseButton button, bool doubleClick, const QPoint& pos) {
    const int source = m_model->sourceRow(row);
    if (doubleClick) {
        if (m_options.onRowDoubleTap)
            m_options.onRowDoubleTap(source);
        return;
    }
    if (button == Qt::RightButton) {
        if (m_options.onRowSecondaryTap)
            m_options.onRowSecondaryTap(source);
        return;
    }
    if (tapCell(pos))
        return;
    m_selectedKey = m_model->rowKey(row);
    m_view->viewport()->update();
    if (!m_options.onRowTap)
        return;
    QPointer<ViewDataTable> self(this);
    m_options.onRowTap(source);
    QWidget* focused = QApplication::focusWidget();
    if (self && focused && focused != this && !isAncestorOf(focused))
        m_focusAfterTap = focused;
}

bool ViewDataTable::tapCell(const QPoint& pos) {
    const QModelIndex index = m_view->indexAt(pos);
    if (!index.isValid())
        return false;
    const CellContent& cell = m_model->cellAt(index.row(), index.column());
    const QRect rect = m_view->visualRect(index);
    // Copied before the call: a tap may hand the table new rows, and the cell with them.
    if (cell.isLink() && cell.onTap && m_delegate->linkRect(index, rect).contains(pos)) {
        const std::function<void()> tap = cell.onTap;
        tap();
        return true;
    }
    if (cell.onTapAt) {
        const std::function<void(QPointF, QSizeF)> tap = cell.onTapAt;
        tap(QPointF(pos - rect.topLeft()), QSizeF(rect.size()));
        return true;
    }
    return false;
}

bool ViewDataTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const int row = m_view->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
        if (row != m_hovered) {
            m_hovered = row;
            m_view->viewport()->update();
        }
        break;
    }
    case QEvent::Leave:
        m_hovered = -1;
        m_view->viewport()->update();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (event->type() == QEvent::MouseButtonPress) {
            m_focusAfterTap.clear();
            m_keyboardCellShown = false;
            setFocus(Qt::MouseFocusReason);
        } else if (m_focusAfterTap && m_focusAfterTap->isVisible() && m_focusAfterTap->isEnabled()) {
            // The second press of a double click: the window has just given the table the focus,
            // but the first press's tap moved it on to what the row opened (a dialog's actions),
            // and there it stays.
            m_focusAfterTap->setFocus(Qt::PopupFocusReason);
        }
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        if (!m_options.enableRowInteraction) {
            // The second press of a double click is no second tap: it would land on what the
            // first one drew (an opened exchange's symbol rows) or act twice.
            if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton)
                tapCell(pos);
            return true;
        }
        const int row = m_view->rowAt(pos.y());
        if (row >= 0)
            rowClicked(row, me->button(), event->type() == QEvent::MouseButtonDblClick, pos);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brakenvale
