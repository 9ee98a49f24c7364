// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Declares the arguments of the sign-in and user commands. The limits agree across commands: 200
// for a user name and 1000 for a password, whether it is set up, created, reset or typed at login.
// Change them together, since a lower limit in auth_login alone would shut out an account made
// under the higher one. userId is Free because users belong to no company.
const Rows kRows({
    {"update_user", "userId", Kind::Free, nullptr, "installation: a user of this installation, not of a company"},
    {"update_user", "input.role", Kind::Text, "Rol", nullptr, nullptr, "50"},
    {"update_user", "input.isActive", Kind::Free, "Activ", kFlag},
    {"reset_password", "userId", Kind::Free, nullptr, "installation: a user of this installation, not of a company"},
    {"reset_password", "newPassword", Kind::Text, "Parola nouă", nullptr, nullptr, "1000"},
    {"auth_setup_admin", "username", Kind::Text, "Nume utilizator", nullptr, nullptr, "200"},
    {"auth_setup_admin", "password", Kind::Text, "Parolă", nullptr, nullptr, "1000"},
    {"auth_login", "username", Kind::Text, "Nume utilizator", nullptr, nullptr, "200"},
    {"auth_login", "password", Kind::Text, "Parolă", nullptr, nullptr, "1000"},
    {"create_user", "input.username", Kind::Text, "Nume utilizator", nullptr, nullptr, "200"},
    {"create_user", "input.password", Kind::Text, "Parolă", nullptr, nullptr, "1000"},
    {"create_user", "input.role", Kind::Text, "Rol", nullptr, nullptr, "50"},
});

}  // namespace
}  // namespace tavorin::cmd::door
