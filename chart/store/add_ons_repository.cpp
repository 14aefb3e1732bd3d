/*
 * Keeps an ordered list of configurations and a parallel list of hidden flags, and emits changed()
 * once both agree again. Each mutator checks its input before touching either list, so a refused
 * call leaves them as they were and emits nothing. Listeners may read both lists by the same index
 * from within the signal.
 */
#include "chart/store/add_ons_repository.h"

namespace brakenvale::chart {

template <class T>
AddOnsRepository<T>::AddOnsRepository(Reader createAddOn, QString sharedPrefKey, QObject* parent)
    : AddOnsRepositoryBase(parent), m_createAddOn(std::move(createAddOn)), m_sharedPrefKey(std::move(sharedPrefKey)) {}

template <class T>
QString AddOnsRepository<T>::addOnsKey() const {
    return QStringLiteral("addOns_") + QLatin1String(T::kTypeName) + QLatin1Char('_') + m_sharedPrefKey;
}

template <class T>
void AddOnsRepository<T>::add(std::shared_ptr<const T> config) {
    if (!config)
        return;
    m_items.push_back(std::move(config));
    m_hidden.push_back(false);
    Q_EMIT changed();
}

template <class T>
void AddOnsRepository<T>::remove(const T& config) {
    // A configuration with no match is ignored silently. The loop must end after removeAt, which
    // shifts the later items.
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->configId == config.configId) {
            removeAt(static_cast<std::int64_t>(i));
            return;
        }
    }
}

template <class T>
void AddOnsRepository<T>::removeAt(std::int64_t index) {
    if (!inRange(index))
        return;
    m_items.erase(m_items.begin() + index);
    m_hidden.erase(m_hidden.begin() + index);
    Q_EMIT changed();
}

template <class T>
void AddOnsRepository<T>::updateAt(std::int64_t index, std::shared_ptr<const T> config) {
    if (!inRange(index) || !config)
        return;
    // The hidden flag at this index is kept, so a hidden item stays hidden when its configuration
    // is replaced.
    m_items[static_cast<std::size_t>(index)] = std::move(config);
    Q_EMIT changed();
}

template <class T>
std::optional<ChartError> AddOnsRepository<T>::swap(std::int64_t index1, std::int64_t index2) {
    // Both indices are checked before anything moves; if both are wrong, index1 is the one
    // reported.
    if (!inRange(index1))
        return ChartError{ChartError::Kind::range, QStringLiteral("index1 is out of range: %1").arg(index1)};
    if (!inRange(index2))
        return ChartError{ChartError::Kind::range, QStringLiteral("index2 is out of range: %1").arg(index2)};
    const auto a = static_cast<std::size_t>(index1);
    const auto b = static_cast<std::size_t>(index2);
    std::swap(m_items[a], m_items[b]);
    // Elements of a vector<bool> are proxies rather than real bool references, so the flags are
    // exchanged through a copied value.
    const bool hidden = m_hidden[a];
    m_hidden[a] = m_hidden[b];
    m_hidden[b] = hidden;
    Q_EMIT changed();
    return std::nullopt;
}

template <class T>
std::optional<ChartError> AddOnsRepository<T>::updateHiddenStatus(bool hidden, std::int64_t index) {
    if (!inRange(index))
        return ChartError{ChartError::Kind::range, QStringLiteral("index is out of range: %1").arg(index)};
    m_hidden[static_cast<std::size_t>(index)] = hidden;
    Q_EMIT changed();
    return std::nullopt;
}

// The member bodies live in this source file, so other sources can link only against the types
// instantiated here. Another type needs a line here and an extern declaration in the header.
template class AddOnsRepository<IndicatorConfig>;
template class AddOnsRepository<DrawingToolConfig>;

} // namespace brakenvale::chart
