#pragma once

#include "core/themes/theme_controller.h"

#include <QApplication>
#include <QWidget>

#include <memory>

namespace brakenvale::test {

// A shown top-level window of a fixed size with its own theme controller: the context every
// control test places its widgets in.
inline std::unique_ptr<QWidget> makeWindow(QSize size = {1280, 800}, bool dark = false) {
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    (new ThemeController(dark))->attachTo(window.get());
    window->show();
    return window;
}

template <class T>
T* find(const QWidget* root, const QString& name) {
    return root->findChild<T*>(name);
}

} // namespace brakenvale::test
