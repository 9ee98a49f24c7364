#include "commands/families.h"

namespace tavorin::cmd {

const CommandTable& command_table() {
  static const CommandTable table = [] {
    CommandTable t;
    register_system_commands(t);
    return t;
  }();
  return table;
}

}  // namespace tavorin::cmd
