// The module's state around the Qt service order window, for its tests and pictures.
#pragma once

#include "forms/service_form.h"
#include "service_world.h"

using ServiceWindowWorld = ServiceWorldOf<TfmServiceExMTF>;
