#pragma once

#include "core/themes/text_styles.h"

#include <QWidget>

namespace brakenvale {

class ThemeFollower;
class ThemePalette;

// The record-count pill of a list's filter bar: "RECORD  125", right-aligned in its space.
class ViewRecordCount : public QWidget {
    Q_OBJECT
public:
    explicit ViewRecordCount(int count, QString label = QStringLiteral("RECORD"), QWidget* parent = nullptr);

    // The count a list shows: 0 when nothing is visible; the larger of the loaded and the
    // server's total when a local filter hides nothing; otherwise what is visible.
    static int forTable(int loadedCount, int totalCount, int visibleCount);
    // The pill's text style, also used by screens for count labels of their own.
    static TextStyle textStyle(bool dark, double fontSize = 10.5);
    static TextStyle textStyle(const ThemePalette& palette, double fontSize = 10.5);

    void setCount(int count);
    int count() const { return m_count; }
    // The label upper-cased, two spaces, the count in plain digits.
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSizeF pillSize() const;

    int m_count;
    QString m_label;
    ThemeFollower* m_theme;
};

} // namespace brakenvale
