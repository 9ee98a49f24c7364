// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// What an e-Transport declaration holds, as checking it, writing its file and sending it read it.
const std::vector<Arg> kDeclaration = {
    {"", "declaration.goods[].cantitate", Kind::Quantity},
    {"", "declaration.goods[].valoareLeiFaraTva", Kind::Amount},
    {"", "declaration.transport.dataTransport", Kind::Date},
    {"", "declaration.codDeclarant", Kind::Text, nullptr, nullptr, nullptr, "1000"},
    {"", "declaration.codTipOperatiune", Kind::Text, nullptr, nullptr, nullptr, "1000"},
    {"", "declaration.goods[].codScopOperatiune", Kind::Text, nullptr, nullptr, nullptr, "1000"},
    {"", "declaration.goods[].denumireMarfa", Kind::Text, nullptr, nullptr, nullptr, "200"},
    {"", "declaration.goods[].codUnitateMasura", Kind::Text, nullptr, nullptr, nullptr, "1000"},
    {"", "declaration.goods[].greutateNeta", Kind::Quantity, nullptr, nullptr, "0"},
    {"", "declaration.goods[].greutateBruta", Kind::Quantity, nullptr, nullptr, "0"},
    {"", "declaration.partner.codTara", Kind::Text, nullptr, nullptr, nullptr, "1000"},
    {"", "declaration.partner.denumire", Kind::Text, nullptr, nullptr, nullptr, "200"},
    {"", "declaration.transport.nrVehicul", Kind::Text, nullptr, nullptr, nullptr, "1000"},
    {"", "declaration.locStart.codPtf", Kind::Count, nullptr, nullptr, "0", "99999"},
    {"", "declaration.locStart.codBirouVamal", Kind::Text, nullptr, nullptr, nullptr, "1000"},
    {"", "declaration.locStart.codJudet", Kind::Count, nullptr, nullptr, "0", "99"},
    {"", "declaration.locFinal.codPtf", Kind::Count, nullptr, nullptr, "0", "99999"},
    {"", "declaration.locFinal.codBirouVamal", Kind::Text, nullptr, nullptr, nullptr, "1000"},
    {"", "declaration.locFinal.codJudet", Kind::Count, nullptr, nullptr, "0", "99"},
    {"", "declaration.documents[].tipDocument", Kind::Text, nullptr, nullptr, nullptr, "1000"},
};
const Rows kDeclarations(joined({
    as_taken_by("etransport_validate", kDeclaration),
    as_taken_by("etransport_generate_xml", kDeclaration),
    {
        {"etransport_submit", "companyId", Kind::Company},
    },
    as_taken_by("etransport_submit", kDeclaration),
    {
        {"etransport_submit", "testMode", Kind::Free, nullptr, "a yes or no, which its decoder reads"},
    },
}));

const Rows kRows({
    {"list_etransport_declarations", "companyId", Kind::Company},
});

}  // namespace
}  // namespace tavorin::cmd::door
