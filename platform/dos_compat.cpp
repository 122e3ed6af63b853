// Placeholder: filled in by the module's own work.
#include "platform/dos_compat.h"
