/* The 64-bit side of the preloaded fault-frame shim: native programs that
 * a 32-bit Wine process starts (wineserver64 among them) inherit its
 * LD_PRELOAD, and find this empty library under their $LIB. */
void vx_trapno_native_stand_in(void) {}
