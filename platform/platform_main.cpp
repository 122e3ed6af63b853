// Placeholder host entry until the host spine is written.
#include "platform/game_entry.h"
#include "platform/host_services.h"
u64 host_ticks_ns() { return 0; }
void platform_page_flipped() {}
#include <cstdlib>
void platform_exit(int status) { std::_Exit(status); }
int main(int argc, char* argv[]) { return InnerMain(argc, argv); }
