// The window messages the blank window takes from the host as Qt events.
#pragma once

#include "boundary/next_page_event.h"
