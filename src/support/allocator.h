#pragma once

namespace tavorin::support {

// Settles the C library's allocator for this program: command workers build
// large replies (a whole partner list is about a million small blocks), and
// glibc's default of one arena per thread, trimmed back to the system after
// every call, makes each reply pay for fresh pages again. Two arenas and a
// generous trim threshold keep freed memory for the next reply.
void tune_allocator();

}  // namespace tavorin::support
