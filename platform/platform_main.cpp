// Placeholder host entry: filled in by the host spine.
#include "platform/game_entry.h"
#include "platform/host_services.h"

int main(int argc, char* argv[]) { return InnerMain(argc, argv); }
