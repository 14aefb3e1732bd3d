/*
 * Shows storage notices as warning toasts that stay until closed, in the main engine's window
 * only. Each store is optional and is connected only if registered.
 */
#include "root/storage_notices.h"

#include "core/di/engine.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "core/widgets/desktop/common/app_toast.h"

#include <QPointer>

namespace brakenvale {

void tellStorageNotices(Engine& engine, QWidget* window) {
    QPointer<QWidget> shown(window);
    if (engine.isChartWindowEngine() || !shown)
        return;
    const auto show = [shown](const QString& notice) {
        if (shown)
            AppToast::show(shown,
                           ToastOptions{.message = notice, .tone = SnackBarTone::warning, .staysUntilClosed = true});
    };
    if (engine.registry().isRegistered<DatabaseHelper>()) {
        std::shared_ptr<DatabaseHelper> database = engine.registry().get<DatabaseHelper>();
        // With the window as context, the connection ends when the window is destroyed.
        QObject::connect(database.get(), &DatabaseHelper::damagedFileKeptAside, shown, show);
    }
    if (engine.registry().isRegistered<HiveStorage>()) {
        std::shared_ptr<HiveStorage> hive = engine.registry().get<HiveStorage>();
        // Held weakly, so the connected callback does not keep the store alive.
        QPointer<HiveStorage> store(hive.get());
        const auto tell = [store, show] {
            if (!store)
                return;
            const QStringList notices = store->takeNotices();
            if (!notices.isEmpty())
                show(notices.join(u' '));
        };
        QObject::connect(hive.get(), &HiveStorage::noticed, shown, tell);
        // Shows what the store gathered before this call. Connecting first means a notice raised
        // from now on is also picked up.
        tell();
    }
}

} // namespace brakenvale
