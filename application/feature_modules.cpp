#include "feature_modules.h"

#include "config/shell/shell_module.h"
#include "features/account_stream/account_stream_module.h"
#include "features/app_version/app_version_module.h"
#include "features/auth/auth_module.h"
#include "features/home/home_module.h"
#include "features/order_entry/order_entry_module.h"

namespace brakenvale {

const QList<FeatureModuleFactory>& featureModules() {
    static const QList<FeatureModuleFactory> modules{
        makeShellModule, makeAppVersionModule,    makeAuthModule,
        makeHomeModule,  makeAccountStreamModule, makeOrderEntryModule,
    };
    return modules;
}

} // namespace brakenvale
