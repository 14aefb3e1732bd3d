#include "core/widgets/desktop/table/live_table_rows.h"

#include "core/widgets/desktop/table/view_data_table_model.h"

#include <algorithm>

namespace brakenvale {

LiveTableRowsBase::~LiveTableRowsBase() = default;

void LiveTableRowsBase::attachModel(ViewDataTableModel* model, bool attached) const {
    if (attached)
        m_model = model;
    else if (m_model == model)
        m_model = nullptr;
}

void LiveTableRowsBase::reserveSlots(int count) {
    m_slotOf.reserve(count);
    m_arrival.reserve(std::size_t(count));
}

int LiveTableRowsBase::claimSlot(const QString& key, bool& isNew) {
    const auto it = m_slotOf.constFind(key);
    if (it != m_slotOf.constEnd()) {
        isNew = false;
        return *it;
    }
    isNew = true;
    int slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = int(m_arrival.size());
        m_arrival.push_back(0);
    }
    m_arrival[std::size_t(slot)] = m_nextArrival++;
    m_slotOf.insert(key, slot);
    return slot;
}

int LiveTableRowsBase::releaseSlot(const QString& key) {
    const auto it = m_slotOf.find(key);
    if (it == m_slotOf.end())
        return -1;
    const int slot = *it;
    if (m_model)
        m_model->removeSourceRow(slot);
    m_slotOf.erase(it);
    m_free.push_back(slot);
    return slot;
}

void LiveTableRowsBase::rowsArrived(const std::vector<int>& slots, bool asPage) {
    if (m_model)
        m_model->insertSourceRows(slots, asPage);
}

void LiveTableRowsBase::rowsChanged(const std::vector<int>& slots) {
    if (!m_model)
        return;
    QList<int> list;
    list.reserve(qsizetype(slots.size()));
    for (int s : slots)
        list << s;
    m_model->updateRows(list);
}

void LiveTableRowsBase::arrange(const QStringList& keys) {
    std::vector<char> named(m_arrival.size(), 0);
    qint64 next = 0;
    for (const QString& key : keys) {
        const int slot = m_slotOf.value(key, -1);
        if (slot < 0 || named[std::size_t(slot)])
            continue;
        named[std::size_t(slot)] = 1;
        m_arrival[std::size_t(slot)] = next++;
    }
    std::vector<int> rest;
    for (const int slot : std::as_const(m_slotOf)) {
        if (!named[std::size_t(slot)])
            rest.push_back(slot);
    }
    std::sort(rest.begin(), rest.end(),
              [this](int a, int b) { return m_arrival[std::size_t(a)] < m_arrival[std::size_t(b)]; });
    for (const int slot : rest)
        m_arrival[std::size_t(slot)] = next++;
    m_nextArrival = next;
    if (m_model)
        m_model->rearrange();
}

void LiveTableRowsBase::filterChanged() {
    if (m_model)
        m_model->refilter();
}

} // namespace brakenvale
