/*
 * Keeps an ordered header list with at most one entry per key, whatever its case. The constructor
 * and overlay both add through set, so a later value replaces an earlier one.
 */
#include "core/network/api_response.h"

namespace brakenvale {

ApiHeaders::ApiHeaders(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries)
        set(entry.first, entry.second);
}

void ApiHeaders::set(const QString& key, const QString& value) {
    for (Entry& entry : m_entries) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
            // With "Accept" stored, setting "accept" overwrites that entry in place, spelling
            // included, so the size does not grow.
            entry = Entry(key, value);
            return;
        }
    }
    m_entries.append(Entry(key, value));
}

// An absent key leaves the list unchanged.
void ApiHeaders::remove(const QString& key) {
    m_entries.removeIf([&](const Entry& entry) { return entry.first.compare(key, Qt::CaseInsensitive) == 0; });
}

std::optional<QString> ApiHeaders::value(const QString& key) const {
    for (const Entry& entry : m_entries)
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return entry.second;
    return std::nullopt;
}

void ApiHeaders::overlay(const ApiHeaders& other) {
    for (const Entry& entry : other.m_entries)
        set(entry.first, entry.second);
}

} // namespace brakenvale
