#pragma once

#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QVarLengthArray>

#include <simdjson.h>

#include <cmath>
#include <string_view>

namespace brakenvale {

class JsonDomObject;
class JsonDomArray;

// A value of a text the fast DOM parser read (ApiIsolateParser::readParsed), read as the
// QJsonValue the body decoder would make of it: a number as that value's double (a whole number
// within 64 bits through its integer, as the decoder keeps it), a text as its QString. Readers
// templated on the value type (QJsonValue or this) read either without a virtual call per field;
// the document must outlive the value.
class JsonDomValue {
public:
    JsonDomValue() = default; // a missing value
    explicit JsonDomValue(simdjson::dom::element element) : m_element(element), m_given(true) {}

    bool isUndefined() const { return !m_given; }
    bool isNull() const { return is(simdjson::dom::element_type::NULL_VALUE); }
    bool isBool() const { return is(simdjson::dom::element_type::BOOL); }
    bool isString() const { return is(simdjson::dom::element_type::STRING); }
    bool isObject() const { return is(simdjson::dom::element_type::OBJECT); }
    bool isArray() const { return is(simdjson::dom::element_type::ARRAY); }
    bool isDouble() const {
        using simdjson::dom::element_type;
        return is(element_type::INT64) || is(element_type::UINT64) || is(element_type::DOUBLE);
    }

    bool toBool() const { return isBool() && bool(m_element); }
    QString toString() const {
        if (!isString())
            return QString();
        const std::string_view text(m_element);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    double toDouble() const {
        using simdjson::dom::element_type;
        if (!m_given)
            return 0;
        switch (m_element.type()) {
        case element_type::INT64:
            return double(int64_t(m_element));
        case element_type::UINT64:
            return double(uint64_t(m_element));
        case element_type::DOUBLE: {
            const double number = double(m_element);
            if (std::floor(number) == number && number >= -9223372036854775808.0 && number < 9223372036854775808.0)
                return double(qint64(number)); // kept as an integer: -0.0 reads as 0
            return number;
        }
        default:
            return 0;
        }
    }
    inline JsonDomObject toObject() const;
    inline JsonDomArray toArray() const;

private:
    bool is(simdjson::dom::element_type type) const { return m_given && m_element.type() == type; }

    simdjson::dom::element m_element;
    bool m_given = false;
};

// An object of such a text; empty for a value that is not one. A key given twice reads as its
// last value, as QJsonDocument keeps it.
class JsonDomObject {
public:
    JsonDomObject() = default;
    explicit JsonDomObject(simdjson::dom::object fields) : m_fields(fields), m_given(true) {}

    JsonDomValue value(std::string_view key) const {
        JsonDomValue found;
        if (!m_given)
            return found;
        for (const simdjson::dom::key_value_pair field : m_fields) {
            if (field.key == key)
                found = JsonDomValue(field.value);
        }
        return found;
    }
    JsonDomValue value(QLatin1StringView key) const { return value(std::string_view(key.data(), size_t(key.size()))); }
    bool contains(QLatin1StringView key) const { return !value(key).isUndefined(); }
    // Each field in its order, as `visit(std::string_view key, simdjson::dom::element value)`.
    template <class Visit>
    void forEach(const Visit& visit) const {
        if (!m_given)
            return;
        for (const simdjson::dom::key_value_pair field : m_fields)
            visit(field.key, field.value);
    }

private:
    simdjson::dom::object m_fields;
    bool m_given = false;
};

// An object's fields read once, for the many look-ups of a record (a user's forty-odd keys): each
// look-up then runs through a short flat list instead of the parsed text. The same answers as
// the object's.
class JsonDomFields {
public:
    explicit JsonDomFields(const JsonDomObject& object) {
        object.forEach([this](std::string_view key, simdjson::dom::element value) { m_fields.append({key, value}); });
    }

    // The last field of the key: a key given twice reads as its last value.
    JsonDomValue value(const char* key) const {
        for (qsizetype i = m_fields.size() - 1; i >= 0; --i) {
            if (sameKey(m_fields[i].key, key))
                return JsonDomValue(m_fields[i].value);
        }
        return JsonDomValue();
    }
    JsonDomValue value(QLatin1StringView key) const {
        const std::string_view wanted(key.data(), size_t(key.size()));
        for (qsizetype i = m_fields.size() - 1; i >= 0; --i) {
            if (m_fields[i].key == wanted)
                return JsonDomValue(m_fields[i].value);
        }
        return JsonDomValue();
    }
    bool contains(const char* key) const { return !value(key).isUndefined(); }

private:
    struct Field {
        std::string_view key{};
        simdjson::dom::element value{};
    };

    // Whether the key is the text `wanted` ends at (its length is not needed: a key holding a
    // zero character matches no such text).
    static bool sameKey(std::string_view key, const char* wanted) {
        for (size_t i = 0; i < key.size(); ++i) {
            if (wanted[i] != key[i] || wanted[i] == '\0')
                return false;
        }
        return wanted[key.size()] == '\0';
    }

    QVarLengthArray<Field, 32> m_fields;
};

// A list of such a text; empty for a value that is not one.
class JsonDomArray {
public:
    class const_iterator {
    public:
        explicit const_iterator(simdjson::dom::array::iterator at) : m_at(at) {}
        JsonDomValue operator*() const { return JsonDomValue(*m_at); }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }

    private:
        simdjson::dom::array::iterator m_at;
    };

    JsonDomArray() = default;
    explicit JsonDomArray(simdjson::dom::array items) : m_items(items), m_given(true) {}

    qsizetype size() const { return m_given ? qsizetype(m_items.size()) : 0; }
    const_iterator begin() const { return m_given ? const_iterator(m_items.begin()) : const_iterator({}); }
    const_iterator end() const { return m_given ? const_iterator(m_items.end()) : const_iterator({}); }

private:
    simdjson::dom::array m_items;
    bool m_given = false;
};

JsonDomObject JsonDomValue::toObject() const {
    return isObject() ? JsonDomObject(simdjson::dom::object(m_element)) : JsonDomObject();
}

JsonDomArray JsonDomValue::toArray() const {
    return isArray() ? JsonDomArray(simdjson::dom::array(m_element)) : JsonDomArray();
}

// What jsonGiven and jsonFirstGiven (json_first_given.h) say of a QJsonValue, for these values.
inline bool jsonGiven(const JsonDomValue& value) {
    return !value.isUndefined() && !value.isNull();
}
inline JsonDomValue jsonMissing(const JsonDomValue*) {
    return JsonDomValue();
}
// An object as a record's many look-ups read it (json_first_given.h has the Qt object's).
inline JsonDomFields jsonLookupsOf(const JsonDomObject& object) {
    return JsonDomFields(object);
}
inline JsonDomValue jsonField(const JsonDomFields& fields, const char* key) {
    return fields.value(key);
}

} // namespace brakenvale
