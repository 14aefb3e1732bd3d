#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>

#include <functional>

class QWidget;

namespace brakenvale::symbol_settings {

// Opens the "Symbol Edit - X" dialog of one symbol for a page of another feature. The dialog
// only builds the edited record: `onSave` sends it and answers whether the dialog closes (false
// keeps it open with the entries, as after a refused save).
using SymbolEditSave = std::function<QCoro::Task<bool>(SymbolSetting edited)>;
void openSymbolEditDialog(QWidget* context, const SymbolSetting& setting, SymbolEditSave onSave);

} // namespace brakenvale::symbol_settings
