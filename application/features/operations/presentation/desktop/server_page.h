#pragma once

#include "features/operations/presentation/server_bloc.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;

namespace brakenvale {
class FilePickerDialog;
class NetworkImageCache;
class ViewDataTable;
class AppFilePicker;
class CustomActionButton;
} // namespace brakenvale

namespace brakenvale::operations {

// The add and edit form of a server: the name, an optional PNG or JPEG logo of at most 1 MB, and
// one button. A confirmed press hands the name and a logo file on disk to `submit` and closes.
class AddEditServerContent final : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<void(const QString& name, const QString& logoPath)>;
    AddEditServerContent(QString buttonLabel, QString initialName, Submit submit, std::function<void()> close,
                         FilePickerDialog* picker, QWidget* parent = nullptr);

private:
    void press();
    void confirmed();

    QString m_label;
    Submit m_submit;
    std::function<void()> m_close;
    QLineEdit* m_name = nullptr;
    AppFilePicker* m_logo = nullptr;
    CustomActionButton* m_button = nullptr;
    bool m_confirmed = false;
};

class AddEditServerDialog {
public:
    static void show(QWidget* context, const QString& title, const QString& buttonLabel, const QString& initialName,
                     AddEditServerContent::Submit submit, FilePickerDialog* picker);
};

// The "/server" page: the servers in a table with their logos, a search by name, the add
// button, the edit dialog from a name and the status switch of each row.
class ServerPage final : public QWidget {
    Q_OBJECT
public:
    // `imageCache` may be null (no logo pictures: letter tiles); `apiOrigin` resolves upload paths.
    ServerPage(std::shared_ptr<ServerBloc> bloc, FilePickerDialog* picker, NetworkImageCache* imageCache,
               QString apiOrigin, QWidget* parent = nullptr);

    ServerBloc& bloc() { return *m_bloc; }
    ViewDataTable* table() const { return m_table; }

private:
    void render(const ServerState& previous);
    // `newList`: a new list of servers; else the same list drawn again (a logo arrived).
    void renderRows(bool newList = true);

    std::shared_ptr<ServerBloc> m_bloc;
    FilePickerDialog* m_picker;
    NetworkImageCache* m_images;
    QString m_apiOrigin;
    ServerState m_last;
    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_loading = nullptr;
    QLabel* m_empty = nullptr;
    ViewDataTable* m_table = nullptr;
    quint64 m_generation = 0;
};

} // namespace brakenvale::operations
