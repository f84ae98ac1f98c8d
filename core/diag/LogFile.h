#pragma once
// Temporary: the header's new name, until every include uses it.
#include "core/diag/FileLoggerPolicy.h"
