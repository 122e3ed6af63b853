// Placeholder: filled in by the module's own work.
#include "platform/ports.h"
