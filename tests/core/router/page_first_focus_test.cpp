/*
 * Checks which widget PageFirstFocus picks as a page's start. Each row builds a small page with a
 * strip on top, a button and a body field, varies the strip's mark and contents, and compares the
 * object name of the widget found.
 */
#include "core/router/page_first_focus.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace brakenvale {
namespace {

// A page's start skips what sits under a part marked as its chrome, however deep, and buttons;
// a part whose mark is set false is the page's own.
TEST(PageFirstFocus, TheStartSkipsTheChromeAndButtons) {
    struct Case {
        const char* what;
        // Three states: no property at all, true, or false.
        std::optional<bool> mark;
        bool fieldInChrome;
        bool bodyStartsWithCheckBox;
        const char* expected;
    };
    const Case cases[]{
        {"no mark: the strip's field comes first", std::nullopt, true, false, "strip_field"},
        {"marked: the body's field", true, true, false, "body_field"},
        {"marked false: the strip's field", false, true, false, "strip_field"},
        {"marked, the strip holds only a button: the body's field", true, false, false, "body_field"},
        {"a tick box is a start, the button before it is not", true, true, true, "body_check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* strip = new QWidget(&page);
        // Tests whether a mark is given, not its value, so a mark of false is still set as a
        // property.
        if (c.mark)
            strip->setProperty(PageFirstFocus::kChromeProperty, *c.mark);
        auto* stripLayout = new QVBoxLayout(strip);
        // The strip's contents sit one level below the marked widget, so the search must honour a
        // mark on an ancestor.
        auto* inner = new QWidget(strip);
        auto* innerLayout = new QVBoxLayout(inner);
        if (c.fieldInChrome) {
            auto* field = new QLineEdit(inner);
            field->setObjectName(QStringLiteral("strip_field"));
            innerLayout->addWidget(field);
        }
        innerLayout->addWidget(new QPushButton(QStringLiteral("Menu"), inner));
        stripLayout->addWidget(inner);
        layout->addWidget(strip);
        // Stands between strip and body in every row, so a search that accepted buttons would stop
        // here and miss the expected field.
        layout->addWidget(new QPushButton(QStringLiteral("Cancel All Orders"), &page));
        if (c.bodyStartsWithCheckBox) {
            auto* check = new QCheckBox(QStringLiteral("Only mine"), &page);
            check->setObjectName(QStringLiteral("body_check"));
            layout->addWidget(check);
        }
        auto* body = new QLineEdit(&page);
        body->setObjectName(QStringLiteral("body_field"));
        layout->addWidget(body);

        // In the second row strip_field lies under the marked strip and both buttons are passed
        // over, which leaves body_field.
        QWidget* start = PageFirstFocus::startOf(&page);
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->objectName(), QString::fromLatin1(c.expected));
    }
}

} // namespace
} // namespace brakenvale
