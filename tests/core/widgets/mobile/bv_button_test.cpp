/*
 * Drives a live button with synthetic mouse clicks and checks what comes out: the tapped signal,
 * the visible children, the exposed properties and, for a disabled button, a debug log line. State
 * is set through the options at construction and later through setLoading(), and the signal spy
 * has to be in place before the click it counts. The colour checks need no widget, since they call
 * static functions and compare packed values.
 */
#include "core/widgets/mobile/bv_button.h"

#include "core/themes/theme_controller.h"
#include "core/widgets/mobile/bv_progress_indicator.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// qInstallMessageHandler takes a plain function pointer, which can't carry an object, so the
// captured lines live in a static member. They outlast a single test and have to be cleared before
// each capture.
struct Captured {
    static inline QStringList lines;
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) { lines.append(message); }
};

TEST(BvButton, DisabledWinsOverLoadingAndOnlyLogsATap) {
    BvButtonOptions options;
    options.label = QStringLiteral("Retry");
    options.disabled = true;
    options.loading = true;
    options.semanticsId = QStringLiteral("retry_button");
    BvButton button(options, new QLabel(QStringLiteral("child")));
    button.resize(120, 35);
    button.show();
    EXPECT_EQ(button.objectName(), QStringLiteral("retry_button"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Retry"));
    EXPECT_FALSE(button.showsProgress());
    EXPECT_FALSE(button.findChild<BvProgressIndicator*>()->isVisible());
    for (auto* label : button.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("child")) {
            EXPECT_FALSE(label->isVisible()); // the disabled look shows the label text
        }
    }

    QSignalSpy tapped(&button, &BvButton::tapped);
    QLoggingCategory::setFilterRules(QStringLiteral("mobile-widgets.debug=true"));
    Captured::lines.clear();
    // The debug rule must already be on and the handler installed when the click arrives, or the
    // message is lost. The previous handler goes back straight after the click, so later Qt
    // messages don't end up in Captured.
    const auto previous = qInstallMessageHandler(&Captured::handler);
    QTest::mouseClick(&button, Qt::LeftButton);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(tapped.count(), 0);
    EXPECT_TRUE(Captured::lines.contains(QStringLiteral("Button Disabled - No Action")));
}

TEST(BvButton, LoadingShowsProgressIgnoresTapsAndIsNotReportedEnabled) {
    BvButtonOptions options;
    options.label = QStringLiteral("Save");
    options.loading = true;
    options.semanticsId = QStringLiteral("save_button");
    BvButton button(options);
    button.resize(120, 35);
    button.show();
    QSignalSpy tapped(&button, &BvButton::tapped);
    EXPECT_TRUE(button.showsProgress());
    EXPECT_FALSE(button.property("semanticsEnabled").toBool());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(tapped.count(), 0);

    // The spy has been counting since before the first click, so a total of 1 below also shows
    // that the click made while loading was dropped, not held back and delivered once loading
    // ended.
    button.setLoading(false);
    EXPECT_TRUE(button.property("semanticsEnabled").toBool());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(tapped.count(), 1);
    EXPECT_EQ(button.height(), 35); // the default height
}

TEST(BvButton, RoleAndLabelColours) {
    // Values are packed as 0xAARRGGBB, so the leading FF means fully opaque. The red role ignores
    // the last argument, while primary switches between E8EEF6 and 173A5E; an outlined red label
    // takes the role colour itself, D66052.
    EXPECT_EQ(BvButton::roleColor(BtnClr::red, false).rgba(), 0xFFD66052u);
    EXPECT_EQ(BvButton::roleColor(BtnClr::red, true).rgba(), 0xFFD66052u);
    EXPECT_EQ(BvButton::roleColor(BtnClr::primary, true).rgba(), 0xFFE8EEF6u);
    EXPECT_EQ(BvButton::roleColor(BtnClr::primary, false).rgba(), 0xFF173A5Eu);
    EXPECT_EQ(BvButton::labelColor(BtnClr::primary, BtnType::filled, true).rgba(), 0xFF121212u);
    EXPECT_EQ(BvButton::labelColor(BtnClr::primary, BtnType::filled, false).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(BvButton::labelColor(BtnClr::red, BtnType::filled, true).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(BvButton::labelColor(BtnClr::red, BtnType::outlined, false).rgba(), 0xFFD66052u);
}

} // namespace
} // namespace brakenvale
