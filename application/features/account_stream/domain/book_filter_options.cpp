#include "features/account_stream/domain/book_filter_options.h"

namespace brakenvale {

BookFilterOptions::~BookFilterOptions() = default;

} // namespace brakenvale
