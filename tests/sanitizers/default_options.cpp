// Built into the sanitized programs (build-asan): what the sanitizers check
// beyond their defaults, so a plain `ctest --test-dir build-asan` and the
// program the tests start run with the same checks. ASAN_OPTIONS and
// UBSAN_OPTIONS in the environment still override each setting.
extern "C" {

// Globals read by another file's initializer before their own ran (the
// registrars of command families, tasks and recoveries live on that), and
// stack memory used after its function returned.
const char* __asan_default_options() {
  return "check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1";
}

// Where the undefined behaviour happened, not only that it did.
const char* __ubsan_default_options() { return "print_stacktrace=1"; }

}
