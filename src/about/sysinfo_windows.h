// The Windows registry through advapi32, as the system information launcher reads it.
#pragma once

#include "sysinfo.h"

namespace corvessa {

RegistryServices& WindowsRegistry();

}  // namespace corvessa
