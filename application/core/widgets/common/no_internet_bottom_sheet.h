#pragma once

#include "core/widgets/common/connectivity_state_source.h"

#include <QObject>
#include <QPointer>

namespace brakenvale {

// The bottom-sheet notice of a lost connection: a modal sheet at the bottom of the window that
// neither a press outside it nor Escape or Back closes. One per engine; its flag follows the
// sheet itself, so however the sheet goes away the flag clears and `closed` is emitted.
class NoInternetBottomSheet : public QObject, public NoInternetNotice {
    Q_OBJECT

public:
    static constexpr char kRouteName[] = "no_internet_bottom_sheet";

    explicit NoInternetBottomSheet(ConnectivityStateSource& connectivity, QObject* parent = nullptr);
    ~NoInternetBottomSheet() override;

    bool isShowing() const override { return m_showing; }
    bool show(QWidget* context) override;
    void dismiss() override;

    QWidget* sheet() const { return m_sheet; }

Q_SIGNALS:
    void closed();

private:
    ConnectivityStateSource& m_connectivity;
    QPointer<QWidget> m_sheet;
    bool m_showing = false;
};

} // namespace brakenvale
