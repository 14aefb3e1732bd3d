#pragma once

#include <QLabel>

namespace brakenvale {

// A centred loading line for panels and tabs: Open Sans 14, weight 500, black in both themes.
class AppLoadingText : public QLabel {
    Q_OBJECT

public:
    explicit AppLoadingText(const QString& message = QStringLiteral("Loading..."), QWidget* parent = nullptr);
};

} // namespace brakenvale
