#pragma once

#include <QLabel>

namespace brakenvale {

// The progress look of the mobile controls: the shared centred "Loading..." line.
class BvProgressIndicator : public QLabel {
    Q_OBJECT

public:
    explicit BvProgressIndicator(QWidget* parent = nullptr);
};

} // namespace brakenvale
