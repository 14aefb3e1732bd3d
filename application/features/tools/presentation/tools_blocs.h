#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/tools/domain/tools_records.h"

#include <memory>
#include <optional>

namespace brakenvale::tools {

// The keyboard shortcut card, read once per opening of its dialog.
struct GetShortcutsEvent {};
struct ShortcutsState {
    LoadStatus status = LoadStatus::initial;
    QList<ShortcutEntity> shortcuts{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const ShortcutsState&) const = default;
};

class ShortcutsBloc final : public Bloc<ShortcutsState, GetShortcutsEvent> {
    Q_OBJECT
public:
    using Source = std::function<Result<QList<ShortcutEntity>>()>;
    // Without a source the fixed card is read.
    explicit ShortcutsBloc(Source source = {}, QObject* parent = nullptr);

private:
    Source m_source;
};

struct TotalVolumeState {
    LoadStatus status = LoadStatus::initial;
    LoadStatus exchangeStatus = LoadStatus::initial;
    QStringList exchanges{};
    std::optional<TotalVolumeEntity> totalVolume{};
    QString errorMessage{};
    bool operator==(const TotalVolumeState&) const = default;
};

struct GetTotalVolumeExchangesEvent {};
struct GetTotalVolumeEvent {
    QString exchange{};
};

// The Total Volume dialog's holder: the exchange list once per opening, then "All", then the
// total of every exchange chosen. Only the reply of the latest choice lands, so a slow reply of
// an exchange chosen earlier never replaces the newer one.
class TotalVolumeBloc final : public Bloc<TotalVolumeState, GetTotalVolumeExchangesEvent, GetTotalVolumeEvent> {
    Q_OBJECT
public:
    explicit TotalVolumeBloc(std::shared_ptr<TotalVolumeRepository> repository, QObject* parent = nullptr);

private:
    std::shared_ptr<TotalVolumeRepository> m_repository;
    RequestGeneration m_exchangeRequests{this};
    RequestGeneration m_volumeRequests{this};
};

} // namespace brakenvale::tools
