#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

class QWidget;

namespace brakenvale::test {

// Where a gallery draws its pictures: the folder BRAKENVALE_SHOTS_DIR names, for review by eye,
// when it is set; else a private temporary folder, removed with this object.
class GalleryShots {
public:
    GalleryShots();

    bool isValid() const { return !m_folder.isEmpty(); }
    const QString& folder() const { return m_folder; }

    // Draws `widget` into "<name>.png", reads the file back and checks it: the widget's size at
    // its device pixel ratio, and painted content in every region given (widget coordinates).
    ::testing::AssertionResult save(QWidget* widget, const QString& name, const QList<QRect>& regions = {}) const;

    // Told when a picture starts (true) and ends (false) being drawn and written: the test's own
    // work, which a watch of the UI thread leaves out.
    static void setDrawingObserver(std::function<void(bool drawing)> observer);
    // Tells the observer that the test draws (a measurement of its own) for as long as it lives.
    class Drawing {
    public:
        Drawing();
        ~Drawing();
        Drawing(const Drawing&) = delete;
        Drawing& operator=(const Drawing&) = delete;
    };

private:
    QTemporaryDir m_temporary;
    QString m_folder;
};

// Success when `region` of `picture` holds more than one colour: something was painted there.
::testing::AssertionResult showsContent(const QImage& picture, const QRect& region);

// The geometry of each visible child widget of `parent` that is at least 8 by 8 pixels, in the
// parent's coordinates: the controls a gallery placed, each of which must have drawn something.
QList<QRect> visibleChildAreas(const QWidget* parent);

} // namespace brakenvale::test
