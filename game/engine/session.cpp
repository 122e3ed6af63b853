// Placeholder game entry until the session driver exists.
#include "platform/game_entry.h"

int InnerMain(int, char*[]) { return 0; }
game_status game_status_read() { return {}; }
