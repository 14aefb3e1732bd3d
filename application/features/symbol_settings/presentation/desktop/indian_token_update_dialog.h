#pragma once

#include "features/symbol_settings/domain/indian_market_session.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brakenvale {
class CustomActionButton;
}

namespace brakenvale::symbol_settings {

// The data source, fetched at each use (the registry's lazy instance).
using IndianSessionSourceOf = std::function<std::shared_ptr<IndianMarketSessionRemoteDataSource>()>;

// The "Indian Token Update" dialog's content: the server's session with the outside broker
// (status card and its last three events) and the field that hands it a new broker request
// token. The token lives only in the field and the one request; it is cleared after a success
// and never logged. A reply that lands after the dialog closed is dropped.
class IndianTokenUpdateContent final : public QWidget {
    Q_OBJECT
public:
    explicit IndianTokenUpdateContent(IndianSessionSourceOf sourceOf, QWidget* parent = nullptr);

    // At most the first three events of the last status read.
    QList<IndianMarketSessionHistoryItem> visibleHistory() const;
    bool isLoading() const { return m_loading; }
    bool isUpdating() const { return m_updating; }

    void loadStatus();
    void submit();

private:
    void render();

    IndianSessionSourceOf m_sourceOf;
    bool m_loading = true;
    bool m_updating = false;
    QString m_error;
    std::optional<IndianMarketSessionStatus> m_status;

    QVBoxLayout* m_statusHost = nullptr;
    QWidget* m_statusBody = nullptr;
    QLineEdit* m_token = nullptr;
    CustomActionButton* m_update = nullptr;
    QWidget* m_historyBody = nullptr;
    QVBoxLayout* m_historyHost = nullptr;
};

class IndianTokenUpdateDialog {
public:
    // Opens the dialog; returns at once.
    static void show(QWidget* context, IndianSessionSourceOf sourceOf);
};

} // namespace brakenvale::symbol_settings
