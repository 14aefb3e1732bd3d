// Every question the client asks before it acts answers Enter on the button the keyboard is on,
// and shows where the keyboard is. The questions are found in the client's sources, so a new one
// without a row here fails.
#include "tests/journeys/confirmation_journey.h"
#include "tests/support/run_task.h"
#include "tests/support/source_sites.h"
#include "tests/support/text_contrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace brakenvale::test {

std::string confirmationRowName(const ::testing::TestParamInfo<ConfirmationRow>& info) {
    std::string name;
    for (const char* part : {info.param.site, info.param.variant})
        for (const char* c = part; c && *c; ++c)
            if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))
                name += *c;
    return name;
}

namespace {

// The functions that ask a question before acting: those that call one of the client's question
// dialogs, and those that open a dialog of their own with an answering button ("Yes", a
// "Logout…" that ends sessions).
QSet<QString> questionsInSources() {
    static const QRegularExpression opener(QStringLiteral(
        R"((ConfirmActionDialog::(show|confirm\w+)|TradeActionConfirmDialog::show|ManualTradeConfirmDialog::show|)"
        R"(PendingOrderDialogs::open(CancelOrder|CancelAll|PendingToSuccess))\()"));
    static const QRegularExpression answer(QStringLiteral(
        R"re((\.text\s*=\s*|pendingDialogButton\(|saveText\s*=\s*)QStringLiteral\("(Yes|Logout All|Logout)"\))re"));
    // A button reading an answer asks only where the same function opens the dialog it sits in
    // (a page's own "Logout All" opens the question, it is not one).
    static const QRegularExpression opensDialog(QStringLiteral(R"(CommonDialog::show\()"));
    QSet<QString> sites = functionsWithLine(QStringLiteral("application"), opener);
    sites.unite(functionsWithLine(QStringLiteral("application"), answer)
                    .intersect(functionsWithLine(QStringLiteral("application"), opensDialog)));
    // The question dialogs themselves: a question is counted where it is asked.
    static const QRegularExpression dialogsOwn(
        QStringLiteral(R"(^(ConfirmActionDialog::\w+|TradeActionConfirmDialog::show|ManualTradeConfirmDialog::show|)"
                       R"(PendingOrderDialogs::open(CancelOrder|CancelAll|PendingToSuccess)|)"
                       R"(CancelOrderContent::\w+|PendingToSuccessContent::\w+|CancelAllContent::CancelAllContent)$)"));
    QSet<QString> asked;
    for (const QString& site : sites)
        if (!dialogsOwn.match(site).hasMatch())
            asked.insert(site);
    return asked;
}

// The questions the rows answer, as the test program registered them.
QSet<QString> answeredInRows() {
    QSet<QString> rows;
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit->total_test_suite_count(); ++s) {
        const ::testing::TestSuite* suite = unit->GetTestSuite(s);
        if (!QString::fromLatin1(suite->name()).endsWith(QStringLiteral("/ConfirmationKeysJourney")))
            continue;
        for (int t = 0; t < suite->total_test_count(); ++t)
            if (const char* param = suite->GetTestInfo(t)->value_param())
                rows.insert(QString::fromLatin1(param));
    }
    return rows;
}

} // namespace

TEST(ConfirmationKeysSites, EveryQuestionInTheSourcesHasARowAndEveryRowAQuestion) {
    const QSet<QString> sources = questionsInSources();
    ASSERT_FALSE(sources.isEmpty()) << "no question found in the sources";
    const QSet<QString> rows = answeredInRows();
    for (const QString& site : sources)
        EXPECT_TRUE(rows.contains(site)) << "no row for the question asked in " << site.toStdString();
    for (const QString& row : rows)
        EXPECT_TRUE(sources.contains(row)) << "a row for no question: " << row.toStdString();
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ConfirmationKeysJourney);

TEST_P(ConfirmationKeysJourney, EnterAnswersOnTheButtonTheKeyboardIsOnAndTheKeyboardShows) {
    const ConfirmationRow& row = GetParam();
    ASSERT_TRUE(signIn(QLatin1String(row.account)));
    ASSERT_TRUE(row.ask(*this));
    const QString title = QLatin1String(row.title);
    ASSERT_TRUE(waitForDialog(title));
    waitForStill();
    QWidget* dialog = dialogTitled(title);
    ASSERT_NE(dialog, nullptr);

    // The keyboard is on one of the question's buttons, and its ring shows: the button's pixels
    // with the keyboard on it against the same pixels once Tab has moved it on.
    auto* onKey = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    ASSERT_NE(onKey, nullptr) << "the keyboard is on " << focusName().toStdString();
    ASSERT_TRUE(dialog->isAncestorOf(onKey)) << "the keyboard is outside the question: " << focusName().toStdString();
    const QString answer = onKey->text();
    QWidget* shown = onKey->window();
    const QRect area = QRect(onKey->mapTo(shown, QPoint(0, 0)), onKey->size()).adjusted(-4, -4, 4, 4);
    const QImage focused = shown->grab(area).toImage();
    pressKey(Qt::Key_Tab);
    settle();
    if (QApplication::focusWidget() != onKey) {
        const QImage unfocused = shown->grab(area).toImage();
        double ring = 1;
        for (int y = 0; y < std::min(focused.height(), unfocused.height()); ++y)
            for (int x = 0; x < std::min(focused.width(), unfocused.width()); ++x)
                ring = std::max(ring, contrastRatio(QColor(focused.pixel(x, y)), QColor(unfocused.pixel(x, y))));
        EXPECT_GE(ring, 3.0) << "the keyboard on \"" << answer.toStdString() << "\" does not show";
        // Back to the answering button as a person goes back, by Shift+Tab.
        for (int i = 0; i < 8 && QApplication::focusWidget() != onKey; ++i)
            pressKey(Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), onKey)
            << "Shift+Tab does not come back to \"" << answer.toStdString() << "\"";
    }
    pressKey(Qt::Key_Return);
    if (row.next) {
        ASSERT_TRUE(waitForDialog(QLatin1String(row.next))) << "Enter did not ask \"" << row.next << "\"";
    } else {
        ASSERT_TRUE(waitUntil([&] { return !dialogTitles().contains(title); }))
            << "Enter left \"" << row.title << "\" open";
    }
    waitForStill();
    EXPECT_TRUE(row.answered(*this)) << "Enter on \"" << answer.toStdString() << "\"";
}

} // namespace brakenvale::test
