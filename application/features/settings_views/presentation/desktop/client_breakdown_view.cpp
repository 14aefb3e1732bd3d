/*
 * Shows a client breakdown in a dialog and writes the same breakdown as a PDF. The dialog's
 * content listens to the bloc and rebuilds its whole body on each state change; a loaded body
 * holds one table per section and a grand total. Its download button only sends an event carrying
 * the breakdown, while the export coroutine paints the PDF into memory and hands the bytes to the
 * saver. Both outputs take their cells from the shared column description, and removing the dialog
 * closes the bloc.
 */
#include "features/settings_views/presentation/desktop/client_breakdown_view.h"

#include "core/export/export_file_saver.h"
#include "core/themes/open_sans.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/settings_views/presentation/desktop/client_breakdown_columns.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brakenvale::settings_views {

namespace {

// ---- The PDF ----------------------------------------------------------------------------------

// The document's own colours (the printed page, not the screen's theme).
const QColor kCbTitle(0x0D, 0x47, 0xA1);
const QColor kCbBar(0x37, 0x47, 0x4F);
const QColor kCbHeader(0xE3, 0xF2, 0xFD);

// Uses the same formatting as the fee column, so a total reads like the amounts above it.
QString cbAmount(double value) {
    return realToFixed(value);
}

// Paints the breakdown in points, starting a page where the next block does not fit.
class CbPdfPainter {
public:
    // The painter must already have begun on the writer, with resolution, page size and margins
    // set, because the usable size is read once here. A4 at 72 dots an inch with margins of 32
    // points gives 531 by 778.
    CbPdfPainter(QPdfWriter& writer, QPainter& painter) : m_writer(writer), m_painter(painter) {
        // At 72 dots an inch a device unit is a point.
        m_width = painter.viewport().width();
        m_height = painter.viewport().height();
        useOpenSans();
        const QString family = QFontDatabase::families().contains(QStringLiteral("Open Sans"))
                                   ? QStringLiteral("Open Sans")
                                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        m_base = QFont(family);
    }

    // m_y is the top of the next block. Each block calls fit, paints at m_y and then moves it down
    // by its own height; in another order blocks would overlap or run off the page. A breakdown
    // without sections still gets its title, bar and total.
    void paint(const ClientBreakdown& b) {
        // Title.
        QFont title = font(20, true);
        const double titleHeight = lineHeight(title);
        fit(titleHeight);
        m_painter.setFont(title);
        m_painter.setPen(kCbTitle);
        m_painter.drawText(QRectF(0, m_y, m_width, titleHeight), Qt::AlignCenter,
                           QStringLiteral("Detailed Client Breakdown"));
        m_y += titleHeight + 20;
        // The broker and client bar.
        const QFont barFont = font(12, false);
        const double barHeight = lineHeight(barFont) + 16;
        fit(barHeight);
        m_painter.fillRect(QRectF(0, m_y, m_width, barHeight), kCbBar);
        m_painter.setFont(barFont);
        m_painter.setPen(Qt::white);
        // The box is inset by 8 above and below, which is the 16 added to the bar's height, so the
        // text keeps a full line. Both texts share the box, one aligned to each side.
        const QRectF inner(16, m_y + 8, m_width - 32, barHeight - 16);
        m_painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("BROKER Id : ") + b.brokerId);
        m_painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Client name : ") + b.clientName);
        m_y += barHeight + 20;
        for (const ClientBreakdownSection& section : b.sections) {
            paintSection(section);
            m_y += 16;
        }
        paintTotalRow(b.totalBrokerFees());
    }

private:
    QFont font(double size, bool bold) const {
        QFont f = m_base;
        f.setPointSizeF(size);
        f.setBold(bold);
        return f;
    }

    // Measured on the PDF's device rather than the screen, so heights match the text as painted.
    // The row heights all derive from this, so another font family moves the layout with it.
    double lineHeight(const QFont& f) const { return QFontMetricsF(f, m_painter.device()).height() + 2; }

    // A new page when a block of `height` does not fit below.
    void fit(double height) {
        // The test for m_y above 0 keeps a block taller than a page from leaving an empty page
        // before it. With a page height of 778, a row of 25 at 760 would end at 785, so it starts
        // a new page at 0.
        if (m_y > 0 && m_y + height > m_height) {
            m_writer.newPage();
            m_y = 0;
        }
    }

    // Cells share the page width equally, so five cells on 531 points are 106.2 wide each and the
    // dialog's column widths play no part. The fit call is made per row, so a long table breaks
    // between rows, not through one.
    void cellRow(const QStringList& cells, const QFont& f, const std::optional<QColor>& fill) {
        const double height = lineHeight(f) + 8;
        fit(height);
        const double cell = m_width / cells.size();
        m_painter.setFont(f);
        for (int i = 0; i < cells.size(); ++i) {
            const QRectF box(i * cell, m_y, cell, height);
            // The fill goes first, as it would otherwise cover the outline and the text.
            if (fill)
                m_painter.fillRect(box, *fill);
            m_painter.setPen(Qt::black);
            m_painter.drawRect(box);
            m_painter.drawText(box.adjusted(4, 0, -4, 0), Qt::AlignCenter, cells.at(i));
        }
        m_y += height;
    }

    void paintSection(const ClientBreakdownSection& section) {
        const QFont bold = font(12, true);
        const QFont header = font(10, true);
        const QFont text = font(10, false);
        const double titleHeight = lineHeight(bold) + 8;
        // The title box with the header row and the first row, kept together.
        fit(titleHeight + 2 * (lineHeight(header) + 8));
        m_painter.setPen(Qt::black);
        // The painter is given no brush, so drawRect draws an outline only. With a brush set it
        // would paint over the fills made before it in the cells and the total row.
        m_painter.drawRect(QRectF(0, m_y, m_width, titleHeight));
        m_painter.setFont(bold);
        m_painter.drawText(QRectF(0, m_y, m_width, titleHeight), Qt::AlignCenter, section.title);
        m_y += titleHeight;
        // The section's table as the dialog shows it: its columns' headings and texts.
        const TableColumnDescriptions<ClientBreakdownRow> columns = clientBreakdownColumns(section.symbolBased);
        const QList<ViewTableColumn> exported = columns.exportColumns();
        QStringList headings;
        for (const ViewTableColumn& c : exported)
            headings << c.label;
        cellRow(headings, header, kCbHeader);
        // Rows keep the section's own order, whatever sorting is chosen in the dialog's table. The
        // headings are painted once, above the first row.
        for (const ClientBreakdownRow& row : section.rows) {
            QStringList cells;
            for (const ViewTableColumn& c : exported)
                cells << columns.exportText(row, c);
            cellRow(cells, text, std::nullopt);
        }
        if (section.hasFooter)
            paintTotalRow(section.feeTotal());
    }

    void paintTotalRow(double amount) {
        const QFont bold = font(10, true);
        const double height = lineHeight(bold) + 8;
        fit(height);
        const QRectF box(0, m_y, m_width, height);
        m_painter.fillRect(box, kCbHeader);
        m_painter.setPen(Qt::black);
        m_painter.drawRect(box);
        m_painter.setFont(bold);
        // Five equal parts inside a margin of 8 on each side. On 531 points a part is (531 - 16) /
        // 5 = 103, so the amount's box runs from 420 to 523.
        const double cell = (m_width - 16) / 5;
        m_painter.drawText(QRectF(8, m_y + 4, cell, height - 8), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("TOTAL"));
        m_painter.drawText(QRectF(8 + 4 * cell, m_y + 4, cell, height - 8), Qt::AlignRight | Qt::AlignVCenter,
                           cbAmount(amount));
        m_y += height;
    }

    QPdfWriter& m_writer;
    QPainter& m_painter;
    QFont m_base;
    double m_width = 0;
    double m_height = 0;
    double m_y = 0;
};

// ---- The dialog -------------------------------------------------------------------------------

QLabel* cbLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Names and titles come from data; as plain text, any markup characters in them show as
    // written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A footer row on the columns as laid out: "TOTAL" under the first, the amount under the last.
QWidget* cbFooter(const QList<ViewTableColumn>& columns, double amount) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < columns.size(); ++i) {
        // The middle cells stay as empty labels because their widths push the amount under the
        // last column. This needs at least two columns: with one, the cell holds "TOTAL" and the
        // amount has no place.
        const QString text = i == 0 ? QStringLiteral("TOTAL") : i == columns.size() - 1 ? cbAmount(amount) : QString();
        QLabel* cell = cbLabel(text, i == 0 ? "clientBreakdownTotalLabel" : "clientBreakdownTotalCell", row);
        cell->setFixedWidth(int(columns.at(i).width));
        cell->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(cell);
    }
    return row;
}

ViewDataTable* cbSectionTable(const ClientBreakdownSection& section, QWidget* parent) {
    ViewDataTableOptions options;
    options.shrinkWrap = true;
    const TableColumnDescriptions<ClientBreakdownRow> columns = clientBreakdownColumns(section.symbolBased);
    options.columns = columns.columns();
    if (section.hasFooter) {
        const double total = section.feeTotal();
        // The total is captured as a number, so the builder does not need the section later. The
        // inner `columns` is the list the table passes in, not the description above.
        options.footerBuilder = [total](const QList<ViewTableColumn>& columns) { return cbFooter(columns, total); };
    }
    auto* table = new ViewDataTable(std::move(options), parent);
    table->setObjectName(QStringLiteral("clientBreakdownSectionTable"));
    TableRows<ClientBreakdownRow>::Functions f;
    f.rowKey = [](const ClientBreakdownRow& r) { return r.label; };
    // Both functions carry their own copy of the column description, since the local one is gone
    // when this function returns and the table goes on using them.
    f.cellBuilder = [columns](const ClientBreakdownRow& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    f.sortValue = [columns](const ClientBreakdownRow& r, const QString& id) { return columns.sortKey(r, id); };
    table->setRows(std::make_shared<TableRows<ClientBreakdownRow>>(
                       std::vector<ClientBreakdownRow>(section.rows.begin(), section.rows.end()), std::move(f)),
                   1);
    return table;
}

// A failure's text in the theme's error red, following the window's theme.
class CbErrorLabel : public QLabel {
public:
    CbErrorLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setObjectName(QStringLiteral("clientBreakdownError"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
        // The palette holds a fixed colour that does not follow the theme by itself, so the
        // follower's callback sets it again. The direct call after it gives the first colour.
        m_theme = new ThemeFollower(this, [this] { paintRed(); });
        paintRed();
    }

private:
    void paintRed() {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, ThemePalette::of(this).role(VisualRole::negative));
        setPalette(p);
    }
    ThemeFollower* m_theme = nullptr;
};

// The outer layout lasts as long as the widget, while m_body is thrown away and built again for
// each state. The shared pointer keeps the bloc readable meanwhile.
class ClientBreakdownContent : public QWidget {
public:
    ClientBreakdownContent(std::shared_ptr<ClientBreakdownBloc> bloc, qint64 brokerId, QString clientName)
        : m_bloc(std::move(bloc)), m_brokerId(brokerId), m_clientName(std::move(clientName)) {
        setObjectName(QStringLiteral("clientBreakdownContent"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        // The signal reports only later changes, so the direct render shows the state the bloc
        // already has.
        connect(m_bloc.get(), &ClientBreakdownBloc::stateChanged, this, [this] { render(); });
        render();
    }

private:
    void render() {
        // Deleting the old body takes its children along and removes it from m_column; on the
        // first call the pointer is null and nothing happens. Scroll position and table sorting
        // therefore start afresh with each state. A status other than the three handled below
        // leaves the body blank.
        delete m_body;
        m_body = new QWidget(this);
        auto* column = new QVBoxLayout(m_body);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(12);
        const ClientBreakdownState state = m_bloc->state();
        if (state.status == LoadStatus::loading) {
            column->addWidget(cbLabel(QStringLiteral("Loading..."), "clientBreakdownLoading", m_body), 1,
                              Qt::AlignCenter);
        } else if (state.status == LoadStatus::failure) {
            auto* message = new CbErrorLabel(state.errorMessage.value_or(QString()), m_body);
            column->addWidget(message, 1);
        } else if (state.status == LoadStatus::loaded) {
            renderLoaded(state.breakdown, column);
        }
        m_column->addWidget(m_body, 1);
    }

    void renderLoaded(const ClientBreakdown& breakdown, QVBoxLayout* column) {
        auto* header = new QHBoxLayout;
        // An empty id falls back to the one the dialog was opened with; the client name below does
        // the same.
        const QString broker = breakdown.brokerId.isEmpty() ? QString::number(m_brokerId) : breakdown.brokerId;
        header->addWidget(cbLabel(QStringLiteral("BROKER Id : ") + broker, "clientBreakdownBroker", m_body));
        header->addStretch(1);
        auto* download = new QPushButton(QStringLiteral("Download PDF"), m_body);
        download->setObjectName(QStringLiteral("clientBreakdownDownload"));
        download->setCursor(Qt::PointingHandCursor);
        std::weak_ptr<ClientBreakdownBloc> weak = m_bloc;
        // The handler has its own copy of the breakdown, so the PDF matches what this body shows.
        // The weak pointer keeps the button from extending the bloc's life.
        connect(download, &QPushButton::clicked, this, [weak, breakdown] {
            if (std::shared_ptr<ClientBreakdownBloc> bloc = weak.lock())
                bloc->add(ExportClientBreakdownPdfEvent{breakdown});
        });
        header->addWidget(download);
        header->addSpacing(20);
        const QString name = breakdown.clientName.isEmpty() ? m_clientName : breakdown.clientName;
        header->addWidget(cbLabel(QStringLiteral("Client name : ") + name, "clientBreakdownClient", m_body));
        column->addLayout(header);
        if (breakdown.sections.isEmpty()) {
            column->addWidget(cbLabel(QStringLiteral("Nothing to show yet"), "clientBreakdownEmpty", m_body), 1,
                              Qt::AlignCenter);
            // The header is already in place here, so the download button is offered even without
            // sections.
            return;
        }
        auto* scroll = new QScrollArea(m_body);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* sections = new QWidget(scroll);
        auto* list = new QVBoxLayout(sections);
        list->setSpacing(12);
        for (const ClientBreakdownSection& section : breakdown.sections) {
            QLabel* title = cbLabel(section.title, "clientBreakdownSectionTitle", sections);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            title->setAlignment(Qt::AlignCenter);
            list->addWidget(title);
            list->addWidget(cbSectionTable(section, sections));
        }
        auto* total = new QFrame(sections);
        total->setObjectName(QStringLiteral("clientBreakdownGrandTotal"));
        total->setFrameShape(QFrame::StyledPanel);
        auto* totalRow = new QVBoxLayout(total);
        // Either flag value would do, as both variants have the same widths. The first four add up
        // to 220 + 160 + 180 + 140 = 700, so the amount sits between 700 and 880.
        totalRow->addWidget(cbFooter(clientBreakdownColumns(false).columns(), breakdown.totalBrokerFees()));
        list->addWidget(total);
        list->addStretch(1);
        scroll->setWidget(sections);
        column->addWidget(scroll, 1);
    }

    std::shared_ptr<ClientBreakdownBloc> m_bloc;
    qint64 m_brokerId;
    QString m_clientName;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
};

} // namespace

// Returns an empty array when the buffer or the painter cannot start, which the export below takes
// as nothing to save.
QByteArray clientBreakdownPdf(const ClientBreakdown& breakdown) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(32, 32, 32, 32), QPageLayout::Point));
    writer.setTitle(QStringLiteral("Detailed Client Breakdown"));
    QPainter painter;
    if (!painter.begin(&writer))
        return {};
    CbPdfPainter(writer, painter).paint(breakdown);
    // Ending the painter completes the document in the buffer, so it has to come before the buffer
    // is closed and the bytes are returned.
    painter.end();
    buffer.close();
    return bytes;
}

// The parameters are taken by value so that they live in the coroutine's frame and stay valid
// across the await, even when the caller's own copies are gone.
QCoro::Task<> exportClientBreakdownPdf(std::shared_ptr<ExportFileSaver> saver, std::function<qint64()> nowMs,
                                       ClientBreakdown breakdown) {
    if (!saver)
        co_return;
    const QByteArray bytes = clientBreakdownPdf(breakdown);
    if (bytes.isEmpty())
        co_return;
    // Without a clock the file name is built from time 0 and the export still goes ahead.
    const qint64 now = nowMs ? nowMs() : 0;
    auto saving = saver->saveAndOpen(bytes, QStringLiteral("Save Client Breakdown PDF"),
                                     clientBreakdownFileName(breakdown.clientName, now));
    co_await saving;
}

void showClientBreakdownDialog(QWidget* context, std::shared_ptr<ClientBreakdownBloc> bloc, qint64 brokerId,
                               const QString& clientName, qint64 clientId, std::optional<qint64> settlementPeriodId) {
    if (!bloc)
        return;
    CommonDialogOptions options;
    options.title = QStringLiteral("Detailed Client Breakdown");
    options.width = 1100;
    options.height = 800;
    options.showButtons = false;
    options.scrollable = false;
    options.contentPadding = QMargins();
    // One breakdown at a time: another client's replaces the open one.
    options.duplicateKey = options.title;
    const QString name = clientName;
    options.contentBuilder = [bloc, brokerId, name](std::function<void()>) -> QWidget* {
        return new ClientBreakdownContent(bloc, brokerId, name);
    };
    // The callback's own share of the bloc ensures that it still exists to be closed when the
    // dialog goes.
    options.onRemoved = [bloc] { bloc->close(); };
    CommonDialog::show(context, std::move(options));
    // The content renders the current state when built and again on each change, so the result of
    // this load appears whichever comes first.
    bloc->add(LoadClientBreakdownEvent{brokerId, clientId, settlementPeriodId});
}

} // namespace brakenvale::settings_views
