#pragma once

#include "chart/indicators/indicator_config.h"
#include "chart/models/chart_models.h"
#include "chart/store/drawing_tool_config.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace brakenvale::chart {

// The notifier half of an add-on store: every change emits `changed` after the lists are updated.
class AddOnsRepositoryBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

// An ordered store of add-on configurations with one hidden flag per item (the two lists always
// have the same length). The chart listens to it and never owns it. No preferences store is ever
// attached, so nothing is written and the contents do not outlive the run.
template <class T>
class AddOnsRepository : public AddOnsRepositoryBase {
public:
    using Reader = std::function<ChartResult<std::shared_ptr<const T>>(const QJsonObject&)>;

    AddOnsRepository(Reader createAddOn, QString sharedPrefKey, QObject* parent = nullptr);

    const std::vector<std::shared_ptr<const T>>& items() const { return m_items; }
    const std::vector<bool>& hiddenStatus() const { return m_hidden; }
    const QString& sharedPrefKey() const { return m_sharedPrefKey; }
    // "addOns_" + the configuration type's name + "_" + the store's key.
    QString addOnsKey() const;
    const Reader& createAddOn() const { return m_createAddOn; }

    void add(std::shared_ptr<const T> config);
    // Removes the first item whose configId equals the config's (two absent ids are equal).
    void remove(const T& config);
    // Out of range: nothing changes and nobody is told.
    void removeAt(std::int64_t index);
    void updateAt(std::int64_t index, std::shared_ptr<const T> config);
    // A range error naming "index1" or "index2" when either is outside the lists; nothing changes.
    std::optional<ChartError> swap(std::int64_t index1, std::int64_t index2);
    std::optional<ChartError> updateHiddenStatus(bool hidden, std::int64_t index);

private:
    bool inRange(std::int64_t index) const { return index >= 0 && index < static_cast<std::int64_t>(m_items.size()); }

    Reader m_createAddOn;
    QString m_sharedPrefKey;
    std::vector<std::shared_ptr<const T>> m_items;
    std::vector<bool> m_hidden;
};

extern template class AddOnsRepository<IndicatorConfig>;
extern template class AddOnsRepository<DrawingToolConfig>;

using IndicatorRepository = AddOnsRepository<IndicatorConfig>;
using DrawingToolRepository = AddOnsRepository<DrawingToolConfig>;

} // namespace brakenvale::chart
