// Precompiled once per build tree for the test program: what the core's
// header has, plus GoogleTest, the HTTP client the process tests drive the
// program with, and the fixture most test files start from.
#pragma once

#include "core_pch.h"

#include <future>
#include <random>
#include <regex>

#include <gtest/gtest.h>
#include <httplib.h>

#include "support/app_fixture.h"
#include "support/test_paths.h"
