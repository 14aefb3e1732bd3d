#pragma once

#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

namespace brakenvale::settings_views {

// The frame of a settings dialog's content over the data its holder keeps: the body is built
// anew when the data's identity changes (and dropped when the data goes), and only refilled
// while the identity stays. A subclass builds its widgets into the body's column, fills them,
// and forgets its pointers into a body that is about to go.
template <class Data>
class IdentityDialogContent : public QWidget {
public:
    explicit IdentityDialogContent(QWidget* parent = nullptr) : QWidget(parent) {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(16, 12, 16, 12);
        m_column->setSpacing(10);
    }

protected:
    virtual void build(QWidget* body, QVBoxLayout* column, const Data& data) = 0;
    virtual void fill(const Data& data) = 0;
    virtual void forget() = 0;

    void present(const std::optional<Data>& data) {
        if (!data) {
            rebuild(nullptr);
            return;
        }
        if (!m_body || m_identity != data->identity())
            rebuild(&*data);
        else
            fill(*data);
    }

private:
    void rebuild(const Data* data) {
        delete m_body;
        m_body = nullptr;
        m_identity.clear();
        forget();
        if (!data)
            return;
        m_identity = data->identity();
        m_body = new QWidget(this);
        auto* column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        build(m_body, column, *data);
        m_column->addWidget(m_body, 1);
        fill(*data);
    }

    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    QString m_identity;
};

} // namespace brakenvale::settings_views
