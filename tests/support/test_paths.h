#pragma once
// Where the tests find the program, the fake ANAF program and the source tree.
// The paths differ from one checkout to the next, so they live in one
// generated source (test_paths.cpp in the build folder) instead of being
// compile definitions on every test object: the objects stay the same across
// checkouts and a compiler cache can share them. The test target puts this
// header in front of each of its sources.
namespace tavorin::test_paths {
extern const char* const program;
extern const char* const fake_anaf_program;
extern const char* const source_dir;
}  // namespace tavorin::test_paths

#define TAVORIN_BIN (::tavorin::test_paths::program)
#define TAVORIN_FAKE_ANAF_BIN (::tavorin::test_paths::fake_anaf_program)
#define TAVORIN_SOURCE_DIR (::tavorin::test_paths::source_dir)
