// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// What an e-Transport declaration holds, as checking it, writing its file and sending it read it.
const std::vector<Arg> kDeclaration = {
    {"", "declaration.goods[].cantitate", Kind::Quantity, "Cantitate"},
    {"", "declaration.goods[].valoareLeiFaraTva", Kind::Amount, "Valoare fără TVA (lei)"},
    {"", "declaration.transport.dataTransport", Kind::Date, "Data transportului"},
    {"", "declaration.codDeclarant", Kind::Text, "Codul declarantului", nullptr, nullptr, "1000"},
    {"", "declaration.codTipOperatiune", Kind::Text, "Tipul operațiunii", nullptr, nullptr, "1000"},
    {"", "declaration.goods[].codScopOperatiune", Kind::Text, "Scopul operațiunii", nullptr, nullptr, "1000"},
    {"", "declaration.goods[].denumireMarfa", Kind::Text, "Denumire marfă", nullptr, nullptr, "200"},
    {"", "declaration.goods[].codUnitateMasura", Kind::Text, "Unitatea de măsură", nullptr, nullptr, "1000"},
    {"", "declaration.goods[].greutateNeta", Kind::Quantity, "Greutate netă (kg)", nullptr, "0"},
    {"", "declaration.goods[].greutateBruta", Kind::Quantity, "Greutate brută (kg)", nullptr, "0"},
    {"", "declaration.partner.codTara", Kind::Text, "Codul țării", nullptr, nullptr, "1000"},
    {"", "declaration.partner.denumire", Kind::Text, "Denumire", nullptr, nullptr, "200"},
    {"", "declaration.transport.nrVehicul", Kind::Text, "Număr de înmatriculare", nullptr, nullptr, "1000"},
    {"", "declaration.locStart.codPtf", Kind::Count, "Punctul de trecere a frontierei", nullptr, "0", "99999"},
    {"", "declaration.locStart.codBirouVamal", Kind::Text, "Biroul vamal", nullptr, nullptr, "1000"},
    {"", "declaration.locStart.codJudet", Kind::Count, "Cod județ", nullptr, "0", "99"},
    {"", "declaration.locFinal.codPtf", Kind::Count, "Punctul de trecere a frontierei", nullptr, "0", "99999"},
    {"", "declaration.locFinal.codBirouVamal", Kind::Text, "Biroul vamal", nullptr, nullptr, "1000"},
    {"", "declaration.locFinal.codJudet", Kind::Count, "Cod județ", nullptr, "0", "99"},
    {"", "declaration.documents[].tipDocument", Kind::Text, "Tipul documentului", nullptr, nullptr, "1000"},
};
// One declaration is described once and reused for validating, generating and submitting, so a
// limit changed in kDeclaration changes for the three commands together. Its rows leave the
// command name empty, and as_taken_by is given the name they are to stand under. The vector must
// stay defined above this line: objects in one source file are initialized in the order they are
// written, and this one reads it while being built. Submitting also takes a company and a test
// flag, placed before and after the shared rows.
const Rows kDeclarations(joined({
    as_taken_by("etransport_validate", kDeclaration),
    as_taken_by("etransport_generate_xml", kDeclaration),
    {
        {"etransport_submit", "companyId", Kind::Company},
    },
    as_taken_by("etransport_submit", kDeclaration),
    {
        {"etransport_submit", "testMode", Kind::Free, nullptr, kFlag},
    },
}));

// Kept apart from the table above because listing takes no declaration, only the company. A
// further command that does not carry a declaration can get its rows here, with the command name
// written out in each.
const Rows kRows({
    {"list_etransport_declarations", "companyId", Kind::Company},
});

}  // namespace
}  // namespace tavorin::cmd::door
