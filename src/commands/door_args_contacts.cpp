// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Describes the arguments for listing, searching, reading and editing partners, so that text
// lengths and number ranges stand in data instead of in each handler. Creating carries the company
// inside input, while updating takes id and companyId beside input, which is why the paths of the
// two differ at the top and agree below it. Search texts and partner types are Free because, as
// their rows say, a shared refusal and a decoder deal with them.
const Rows kRows({
    {"list_contacts", "filter.companyId", Kind::Company},
    {"list_contacts", "filter.query", Kind::Free, nullptr, "a search text, held to 200 characters by the one refusal every list and search gives"},
    {"search_contacts", "companyId", Kind::Company},
    {"search_contacts", "query", Kind::Free, nullptr, "a search text, held to 200 characters by the one refusal every list and search gives"},
    {"search_contacts", "limit", Kind::Count, "O căutare arată între 1 și 50 de rânduri.", "", "1", "50"},
    {"search_contacts", "types[]", Kind::Free, nullptr, "a partner type its decoder reads from the fixed list"},
    {"get_contact", "id", Kind::Id, nullptr, "contacts"},
    {"get_contact", "companyId", Kind::Company},
    {"create_contact", "input.companyId", Kind::Company},
    {"create_contact", "input.contactType", Kind::Free, nullptr, "a partner type its decoder reads from the fixed list"},
    {"create_contact", "input.legalName", Kind::Text, "Denumire", "", nullptr, "200"},
    {"create_contact", "input.cui", Kind::Text, "CUI", "", nullptr, "50"},
    {"create_contact", "input.address", Kind::Text, "Adresa", "", nullptr, "150"},
    {"create_contact", "input.city", Kind::Text, "Localitatea", "", nullptr, "50"},
    {"create_contact", "input.county", Kind::Text, "Județul", "", nullptr, "50"},
    {"create_contact", "input.country", Kind::Text, "Țara", "", nullptr, "50"},
    {"create_contact", "input.email", Kind::Text, "E-mail", "", nullptr, "200"},
    {"create_contact", "input.phone", Kind::Text, "Telefon", "", nullptr, "50"},
    {"create_contact", "input.currency", Kind::Text, "Moneda", "", nullptr, "10"},
    {"create_contact", "input.iban", Kind::Text, "IBAN", "", nullptr, "50"},
    {"create_contact", "input.bankName", Kind::Text, "Banca", "", nullptr, "200"},
    {"create_contact", "input.swift", Kind::Text, "SWIFT", "", nullptr, "20"},
    {"create_contact", "input.paymentTermDays", Kind::Count, "Termen de plată (zile)", "", "0", "3650"},
    {"create_contact", "input.defaultExpenseAccount", Kind::Text, "Cont de cheltuială implicit", "", nullptr, "20"},
    {"update_contact", "id", Kind::Id, nullptr, "contacts"},
    {"update_contact", "companyId", Kind::Company},
    {"update_contact", "input.contactType", Kind::Free, nullptr, "a partner type its decoder reads from the fixed list"},
    {"update_contact", "input.legalName", Kind::Text, "Denumire", "", nullptr, "200"},
    {"update_contact", "input.cui", Kind::Text, "CUI", "", nullptr, "50"},
    {"update_contact", "input.address", Kind::Text, "Adresa", "", nullptr, "150"},
    {"update_contact", "input.city", Kind::Text, "Localitatea", "", nullptr, "50"},
    {"update_contact", "input.county", Kind::Text, "Județul", "", nullptr, "50"},
    {"update_contact", "input.country", Kind::Text, "Țara", "", nullptr, "50"},
    {"update_contact", "input.email", Kind::Text, "E-mail", "", nullptr, "200"},
    {"update_contact", "input.phone", Kind::Text, "Telefon", "", nullptr, "50"},
    {"update_contact", "input.currency", Kind::Text, "Moneda", "", nullptr, "10"},
    {"update_contact", "input.iban", Kind::Text, "IBAN", "", nullptr, "50"},
    {"update_contact", "input.bankName", Kind::Text, "Banca", "", nullptr, "200"},
    {"update_contact", "input.swift", Kind::Text, "SWIFT", "", nullptr, "20"},
    {"update_contact", "input.paymentTermDays", Kind::Count, "Termen de plată (zile)", "", "0", "3650"},
    {"update_contact", "input.defaultExpenseAccount", Kind::Text, "Cont de cheltuială implicit", "", nullptr, "20"},
    {"delete_contact", "id", Kind::Id, nullptr, "contacts"},
    {"delete_contact", "companyId", Kind::Company},
});

}  // namespace
}  // namespace tavorin::cmd::door
