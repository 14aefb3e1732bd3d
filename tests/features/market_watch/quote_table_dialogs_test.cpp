// The "Arrange Symbols" and "Symbol Font" dialogs over their holders: what they show, what a
// check box, a move, "Save", "Cancel" and a new opening do.
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/market_watch/presentation/desktop/quote_table/arrange_symbol_bloc.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_dialogs.h"
#include "features/market_watch/presentation/desktop/quote_table/symbol_font_bloc.h"
#include "tests/support/table_columns.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

QStringList columnIds(const QList<ColumnItem>& columns) {
    QStringList out;
    for (const auto& c : columns)
        out << c.id;
    return out;
}

// The dialogs open as children of this window, so the helpers find their controls by object name.
// The window is shown because the mouse clicks need widgets that are laid out.
class QuoteTableDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1280, 800);
        window.show();
    }
    void press(const char* button) {
        auto* b = window.findChild<QAbstractButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        b->click();
        QCoreApplication::processEvents();
        // processEvents alone does not carry out deleteLater here. Without this call a closed
        // dialog could still be found by name, and the next search might return its old list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void tick(const QString& id) {
        auto* box = window.findChild<AppCheckbox*>(QStringLiteral("arrange_") + id);
        ASSERT_TRUE(box) << id.toStdString();
        // The click goes near the left edge at half height, where the box is, instead of the
        // middle of a wide row.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QCoreApplication::processEvents();
    }
    void clickEntry(const char* list, const QString& text) {
        auto* l = window.findChild<QListWidget*>(QString::fromLatin1(list));
        ASSERT_TRUE(l);
        const auto items = l->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        // An entry outside the visible part has a rectangle outside the viewport, so the list must
        // scroll before the click position is computed.
        l->scrollToItem(items[0]);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(items[0]).center());
        QCoreApplication::processEvents();
    }

    QWidget window;
};

TEST_F(QuoteTableDialogsTest, ArrangeSymbolsTogglesMovesSavesAndCancels) {
    ArrangeSymbolBloc bloc;
    ASSERT_TRUE(ArrangeSymbolDialog::show(&window, bloc, false));
    auto* list = window.findChild<QListWidget*>(QStringLiteral("arrange_symbol_list"));
    ASSERT_TRUE(list);
    // The columns the list offers, by the ids of their rows' boxes.
    const auto rowIds = [](const QListWidget* rows) {
        // Each box is named "arrange_" plus its column id, so cutting the prefix from
        // "arrange_high" leaves "high". A row without a box adds nothing.
        QStringList ids;
        for (int r = 0; r < rows->count(); ++r)
            if (auto* box = rows->itemWidget(rows->item(r))->findChild<AppCheckbox*>())
                ids << box->objectName().mid(int(qstrlen("arrange_")));
        return ids;
    };
    QStringList nonClientRows = rowIds(list);
    EXPECT_FALSE(nonClientRows.contains("netQty")) << "no OPEN POSITION row outside a client session";
    const auto visible = [&bloc](const char* id) {
        const QList<ColumnItem>& columns = bloc.state().columns;
        return columns[test::columnWithId(columns, QLatin1String(id))].isVisible;
    };

    tick(QStringLiteral("symbol")); // a required column: refused
    EXPECT_TRUE(visible("symbol"));
    tick(QStringLiteral("high"));
    EXPECT_FALSE(visible("high"));
    press("dialog_cancel"); // the working arrangement stays until the next opening
    EXPECT_FALSE(visible("high"));
    EXPECT_FALSE(window.findChild<QListWidget*>(QStringLiteral("arrange_symbol_list")));

    ASSERT_TRUE(ArrangeSymbolDialog::show(&window, bloc, false));
    EXPECT_TRUE(visible("high")) << "opening puts the saved arrangement back";
    // The earlier list was destroyed with its dialog, so the pointer has to be fetched again after
    // each opening.
    list = window.findChild<QListWidget*>(QStringLiteral("arrange_symbol_list"));
    // The displayed "SYMBOL" (1) below "BUY PRICE" (3 displayed, 4 in the full list that holds
    // the hidden position column): the full list moves it after "BUY PRICE".
    ASSERT_TRUE(list->model()->moveRow({}, 1, {}, 4));
    QCoreApplication::processEvents();
    EXPECT_EQ(columnIds(bloc.state().columns).mid(0, 5),
              (QStringList{"exchange", "netQty", "buyQty", "buyPrice", "symbol"}));
    press("dialog_save");
    EXPECT_TRUE(bloc.state().isSaved);
    EXPECT_EQ(columnIds(bloc.savedColumns()).mid(0, 5),
              (QStringList{"exchange", "netQty", "buyQty", "buyPrice", "symbol"}));

    ASSERT_TRUE(ArrangeSymbolDialog::show(&window, bloc, true));
    list = window.findChild<QListWidget*>(QStringLiteral("arrange_symbol_list"));
    QStringList clientRows = rowIds(list);
    EXPECT_TRUE(clientRows.contains("netQty")) << "a client sees the position row";
    clientRows.removeAll("netQty");
    // The first list was read before "SYMBOL" was moved, so both are sorted and only their
    // contents are compared.
    clientRows.sort();
    nonClientRows.sort();
    EXPECT_EQ(clientRows, nonClientRows) << "and every other row";
}

TEST_F(QuoteTableDialogsTest, SymbolFontPicksCancelsAndSaves) {
    SymbolFontBloc bloc;
    ASSERT_TRUE(SymbolFontDialog::show(&window, bloc));
    // Opening the dialog loads the holder, which is what fills the list of families.
    EXPECT_EQ(bloc.state().fontFamilies.size(), 10);
    clickEntry("font_family_list", QStringLiteral("Roboto"));
    clickEntry("font_style_list", QStringLiteral("Thin Italic"));
    clickEntry("font_size_list", QStringLiteral("28"));
    EXPECT_EQ(bloc.state().selectedFontFamily, QStringLiteral("Roboto"));
    EXPECT_EQ(bloc.state().selectedFontStyle, QStringLiteral("Thin Italic"));
    EXPECT_EQ(bloc.state().selectedFontSize, 28);
    press("dialog_cancel");
    // Unlike the arrangement dialog, cancelling here puts the saved font back at once, without a
    // new opening.
    EXPECT_EQ(bloc.state().selectedFontFamily, QStringLiteral("Airal"));
    EXPECT_EQ(bloc.state().selectedFontSize, 16);

    ASSERT_TRUE(SymbolFontDialog::show(&window, bloc));
    clickEntry("font_family_list", QStringLiteral("Lato"));
    press("dialog_save");
    // A new opening loads the saved selection again, so "Lato" here comes from the save and not
    // from the last click.
    ASSERT_TRUE(SymbolFontDialog::show(&window, bloc));
    EXPECT_EQ(bloc.state().selectedFontFamily, QStringLiteral("Lato"));
    auto* families = window.findChild<QListWidget*>(QStringLiteral("font_family_list"));
    const auto lato = families->findItems(QStringLiteral("Lato"), Qt::MatchExactly);
    // The search must give exactly one entry before the first one is used below.
    ASSERT_EQ(lato.size(), 1);
    EXPECT_EQ(lato[0]->foreground().color(), QColor(Qt::white)) << "the saved entry is highlighted";
}

} // namespace
} // namespace brakenvale
