// Draws every widget of the mobile widgets library offscreen in both themes, as PNG files in
// the folder given as the first argument, for checking by eye.
#include "core/themes/theme_controller.h"
#include "core/widgets/common/animated_price_box.h"
#include "core/widgets/common/connectivity_state_source.h"
#include "core/widgets/common/no_internet_sheet_body.h"
#include "core/widgets/common/success_dialog.h"
#include "core/widgets/mobile/bv_button.h"
#include "core/widgets/mobile/bv_scaffold.h"
#include "core/widgets/mobile/bv_text_field.h"
#include "core/widgets/mobile/bv_text_field_dropdown.h"
#include "core/widgets/mobile/empty_data_lottie.h"
#include "core/widgets/mobile/glossy_bubbles_painter.h"
#include "core/widgets/mobile/tree_line_painter.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using namespace brakenvale;

namespace {

class StillConnectivity : public ConnectivityStateSource {
public:
    // A constant offline state, with a recheck that does nothing, keeps the sheet's picture from
    // depending on the machine's network.
    ConnectivityState state() const override { return {ConnectivityStatus::offline, false}; }
    void requestRecheck() override {}
};

// Shows the two painters that are not widgets themselves: a dark band 40 high for the bubbles,
// then four tree rows of 24 below it. The rows end at 48 + 4 * 24 = 144, so the strip needs at
// least that height.
class PainterStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 40), QColor::fromRgba(0xFF173A5E));
        GlossyBubblesPainter().paint(painter, QSizeF(width(), 40));
        const QList<QList<bool>> rows{{false}, {false, true}, {false, true, false}, {false, false}};
        for (int i = 0; i < rows.size(); ++i) {
            // Each row draws from its own origin. Without the save and restore the shifts would
            // add up, and the second row would start at 48 + 72 = 120 instead of 72.
            painter.save();
            painter.translate(0, 48 + i * 24);
            TreeLinePainter(rows[i], i == rows.size() - 1, 20, 10, 10, Qt::gray).paint(painter, QSizeF(width(), 24));
            painter.restore();
        }
    }
};

// Handling one event may post others, such as a layout request followed by a repaint, so one pass
// may not settle the window. It does not wait for timers that are not yet due.
void process() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void save(QWidget& window, const QString& dir, const QString& name, bool dark) {
    process();
    // grab() renders the window with its child widgets, not other top-level windows. The folder
    // must exist already, as saving does not create it.
    window.grab().save(dir + QLatin1Char('/') + name + (dark ? "_dark.png" : "_light.png"));
}

// Stands in for a server search and finishes without suspending. Empty text matches every name, so
// an untouched field lists all three; "MARK" leaves only Beta Markets.
QCoro::Task<QVariantList> servers(EditValue value) {
    QVariantList out;
    for (const char* name : {"Alpha Trade", "Beta Markets", "Gamma Securities"})
        if (QString::fromLatin1(name).contains(value.text, Qt::CaseInsensitive))
            out.append(QString::fromLatin1(name));
    co_return out;
}

void draw(const QString& dir, bool dark) {
    // Declared ahead of both windows so that it outlives the sheet that is given a reference to
    // it.
    StillConnectivity connectivity;
    {
        // Each window has its own block, so the first one and its child widgets are destroyed
        // before the second is built.
        QWidget window;
        (new ThemeController(dark))->attachTo(&window);
        auto* page = new QWidget;
        auto* body = new QVBoxLayout(page);
        auto* column = new QVBoxLayout(&window);
        // Without margins the scaffold's background reaches the window's edges.
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new BvScaffold(page));
        auto* boxes = new QHBoxLayout;
        auto* plain = new AnimatedPriceBox(QStringLiteral("1,00,000.00"), 100000);
        // One box keeps its first price, one goes up from 100.25 to 100.50 and one comes down
        // again, so a single picture compares all three cases.
        auto* rise = new AnimatedPriceBox(QStringLiteral("100.25"), 100.25);
        rise->setPrice(QStringLiteral("100.50"), 100.50);
        auto* fall = new AnimatedPriceBox(QStringLiteral("100.50"), 100.50);
        fall->setPrice(QStringLiteral("100.25"), 100.25);
        boxes->addWidget(plain);
        boxes->addWidget(rise);
        boxes->addWidget(fall);
        boxes->addStretch(1);
        body->addLayout(boxes);

        BvTextFieldOptions fieldOptions;
        fieldOptions.hintText = QStringLiteral("Username");
        fieldOptions.height = 44;
        fieldOptions.fillColor = QColor(Qt::white);
        fieldOptions.border.color = QColor::fromRgba(0xFFE2E8F0);
        body->addWidget(new BvTextField(fieldOptions));
        auto* withError = new BvTextField(fieldOptions);
        withError->setErrorText(QStringLiteral("Please enter your username"));
        body->addWidget(withError);

        // The button is made without a parent; it gets one when its row joins the page's layout.
        // The two flags are loading, then disabled.
        const auto button = [&](const char* label, BtnClr clr, BtnType type, bool loading, bool disabled) {
            BvButtonOptions o;
            o.label = QString::fromLatin1(label);
            o.color = clr;
            o.type = type;
            o.loading = loading;
            o.disabled = disabled;
            o.width = 110;
            return new BvButton(o);
        };
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(button("Sign In", BtnClr::primary, BtnType::filled, false, false));
        buttons->addWidget(button("Delete", BtnClr::red, BtnType::filled, false, false));
        buttons->addWidget(button("Cancel", BtnClr::primary, BtnType::outlined, false, false));
        buttons->addWidget(button("Saving", BtnClr::primary, BtnType::filled, true, false));
        buttons->addWidget(button("Disabled", BtnClr::primary, BtnType::filled, false, true));
        body->addLayout(buttons);

        BvTextFieldDropdownOptions dropdownOptions;
        dropdownOptions.optionLoader = servers;
        dropdownOptions.optionLabel = [](const QVariant& v) { return v.toString(); };
        dropdownOptions.panelMaxHeight = 168;
        // Kept in a variable because the focus is set on the field itself further down, not on the
        // dropdown around it.
        auto* field = new QLineEdit;
        field->setPlaceholderText(QStringLiteral("Select Server"));
        auto* dropdown = new BvTextFieldDropdown(field, dropdownOptions);
        body->addWidget(dropdown);
        auto* strip = new PainterStrip;
        strip->setFixedHeight(150);
        body->addWidget(strip);
        auto* empty = new EmptyDataLottie(QStringLiteral("No records found"));
        empty->setMinimumHeight(200);
        body->addWidget(empty);

        window.resize(640, 720);
        window.show();
        window.activateWindow();
        process();
        // A widget receives keyboard focus only in an active window, hence the activation and
        // event pass before this. The pass after it lets the dropdown react before the dialog is
        // shown.
        field->setFocus();
        process();
        SuccessDialog::show(&window, QStringLiteral("Order Modified Successfully"));
        save(window, dir, QStringLiteral("mobile_widgets"), dark);
    }
    {
        QWidget window;
        (new ThemeController(dark))->attachTo(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the spare height, which pushes the sheet to the bottom edge.
        layout->addStretch(1);
        layout->addWidget(new NoInternetSheetBody(connectivity));
        window.resize(420, 480);
        window.show();
        save(window, dir, QStringLiteral("no_internet_sheet"), dark);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    // Creates missing parent folders too, and accepts a folder that already exists.
    QDir().mkpath(dir);
    // Both runs use the same picture names; the theme suffix keeps the second from overwriting the
    // first.
    draw(dir, false);
    draw(dir, true);
    return 0;
}
