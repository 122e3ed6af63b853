// Placeholder: link stubs until the interrupt table is written.
#include "platform/interrupts.h"
void interrupts_init() {}
interrupt_handler getvect(unsigned) { return nullptr; }
void setvect(unsigned, interrupt_handler) {}
void disable() {}
void enable() {}
int SaveInterruptFlag() { return 1; }
void RestoreInterruptFlag(int) {}
bool interrupt_deliver(unsigned) { return false; }
void interrupts_shutdown() {}
bool interrupts_enabled() { return true; }
interrupt_handler interrupt_get_vector(unsigned) { return nullptr; }
void interrupt_set_vector(unsigned, interrupt_handler) {}
void interrupt_mask() {}
void interrupt_unmask() {}
void hardware_lock() {}
void hardware_unlock() {}
void bios_stub_handler() {}
