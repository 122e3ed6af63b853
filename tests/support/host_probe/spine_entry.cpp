// Game entry of the host probe program (filled in by the host spine tests).
#include "platform/game_entry.h"

int InnerMain(int, char*[]) { return 0; }
game_status game_status_read() { return {}; }
