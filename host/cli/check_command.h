// pt-host check: the whole check of a database (store/store_check.h), its faults one a line
// or in one JSON document, a progress line on a terminal while it runs.
#pragma once

#include "cli/host_session.h"

// 0 when the database is whole, 1 when a fault was found or it could not be checked.
int RunCheck(const HostOptions& options);
