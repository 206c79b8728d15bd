// Built into the programs that let the web engine run and call our code, in
// the address-sanitizer build only (vemo_web_engine_program in
// cmake/VemoTargets.cmake says why these options).
extern "C" const char vemo_web_engine_marked = 1;

// The sanitizer's defaults for this program; the environment's options still
// come on top.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:malloc_context_size=2"; }
