// The one instance of the regular expressions' compiler the test program's
// sources use (see cmake/pch/tests_pch.h, which declares it to them).
#include <regex>

#ifdef TAVORIN_TESTS_REGEX_INSTANCES
template class std::__detail::_Compiler<std::regex_traits<char>>;
#endif
