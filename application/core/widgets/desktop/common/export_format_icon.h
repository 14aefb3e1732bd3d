#pragma once

#include <QWidget>

class QVariantAnimation;

namespace brakenvale {

// The coloured file-type badge of the export controls: a red PDF badge for "PDF" (any case),
// a green spreadsheet badge for every other label. Badges of 24 and more carry a caption.
class ExportFormatIcon : public QWidget {
    Q_OBJECT

public:
    ExportFormatIcon(const QString& label, double size, QWidget* parent = nullptr);

    bool isPdf() const { return m_pdf; }
    bool hovered() const { return m_hovered; }
    // The glyph's edge and the caption ("" below 24) for a badge of `size`.
    static double glyphSize(double size) { return size >= 24 ? 0.46 * size : 0.62 * size; }
    static QString caption(bool pdf, double size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_pdf;
    double m_size;
    bool m_hovered = false;
    double m_scale = 1.0;
    QVariantAnimation* m_grow;
};

} // namespace brakenvale
