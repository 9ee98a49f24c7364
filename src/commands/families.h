#pragma once
#include <optional>
#include <string>
#include <vector>

#include "commands/registry.h"

namespace tavorin::cmd {

// A command family adds its commands to the table from its own file, with one
// line at namespace scope:
//
//   const FamilyRegistrar kFamily("products", register_product_commands);
//
// The registrar runs before main; the table is built on first use, family by
// family in the order of their names, so the order of the objects on the link
// line never matters. Nothing refers to a family's object but its registrar:
// the program and the tests link the whole core library so that none is dropped.
class FamilyRegistrar {
 public:
  FamilyRegistrar(const char* name, void (*add)(CommandTable&));
};

struct Family {
  std::string name;
  void (*add)(CommandTable&);
};

// Every registered family, ordered by name.
std::vector<Family> registered_families();

struct DiagnosticReport {
  std::string app_version, os, arch;
  std::vector<std::string> log_tail;
  static DiagnosticReport decode(const Json& v);
};

// The support e-mail link with the diagnostic in its body.
std::string build_feedback_body(const DiagnosticReport& r, const std::optional<std::string>& user_message,
                                const std::string& log_folder);

}  // namespace tavorin::cmd
