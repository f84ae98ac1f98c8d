#include "core/objects/MessageDelegate.h"

namespace quor {

MessageDelegate::~MessageDelegate() = default;

} // namespace quor
