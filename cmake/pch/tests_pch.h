// Precompiled once per build tree for the test program: what the core's
// header has, plus GoogleTest, the HTTP client the process tests drive the
// program with, and the fixture most test files start from.
#pragma once

#include "core_pch.h"

#include <future>
#include <random>
#include <regex>

// The regular expressions' compiler is a class template that every source
// building a std::regex instantiated for itself, some 1.5 s of CPU in each
// unity group of the test program that uses one (fifteen of them):
// tests/support/regex_instances.cpp instantiates it once. Only for the standard library whose internals these
// names are (GCC 12's, Debian 12's); any other instantiates it as before.
#if defined(__GLIBCXX__) && defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE == 12
#define TAVORIN_TESTS_REGEX_INSTANCES 1
extern template class std::__detail::_Compiler<std::regex_traits<char>>;
#endif

#include <gtest/gtest.h>
#include <httplib.h>

#include "support/app_fixture.h"
#include "support/test_paths.h"
