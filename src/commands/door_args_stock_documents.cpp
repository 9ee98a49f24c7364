// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Declares the arguments of the commands that create, read, list, post, issue and convert two
// kinds of stock document. The paths of a create command lie under input, and lines[] stands for
// the elements of its list, so one row covers a field of every line. Each Id row also names what
// the id is looked up in, such as products, contacts or avize, while the company comes from a
// separate Company row of the same command. The declarations of one command may be spread over
// several tables: confirmRate of create_aviz stands in door_rates.cpp, so look there too before
// changing that command.
const Rows kRows({
    {"create_dezmembrare", "input.companyId", Kind::Company},
    {"create_dezmembrare", "input.gestiuneId", Kind::Id, "Gestiunea nu există sau nu aparține companiei.", "gestiune"},
    {"create_dezmembrare", "input.dismantledProductId", Kind::Id, nullptr, "products"},
    {"create_dezmembrare", "input.dismantledQty", Kind::Quantity, "Cantitatea dezasamblată"},
    {"create_dezmembrare", "input.dezmembrareDate", Kind::Date,
     "Data dezmembrării este invalidă (aștept formatul AAAA-LL-ZZ)."},
    {"create_dezmembrare", "input.notes", Kind::Text, "Observații", "", nullptr, "1000"},
    {"create_dezmembrare", "input.lines[].productId", Kind::Id, nullptr, "products"},
    {"create_dezmembrare", "input.lines[].qty", Kind::Quantity, "Cantitatea componentei"},
    {"create_dezmembrare", "input.lines[].unitFairValue", Kind::Amount, "Valoarea justă"},
    {"get_dezmembrare", "companyId", Kind::Company},
    {"get_dezmembrare", "dezmembrareId", Kind::Id, nullptr, "dezmembrari"},
    {"list_dezmembrari", "companyId", Kind::Company},
    {"post_dezmembrare", "companyId", Kind::Company},
    {"post_dezmembrare", "dezmembrareId", Kind::Id, nullptr, "dezmembrari"},
    {"create_aviz", "input.companyId", Kind::Company},
    {"create_aviz", "input.contactId", Kind::Id, "Partenerul ales", "contacts"},
    {"create_aviz", "input.series", Kind::Text, "Serie document", "", nullptr, "20"},
    {"create_aviz", "input.avizDate", Kind::Date, "Data avizului este invalidă (aștept formatul AAAA-LL-ZZ)."},
    {"create_aviz", "input.transportMeans", Kind::Text, "Mijloc de transport", "", nullptr, "200"},
    {"create_aviz", "input.driverName", Kind::Text, "Șofer / delegat", "", nullptr, "200"},
    {"create_aviz", "input.vehiclePlate", Kind::Text, "Nr. înmatriculare", "", nullptr, "20"},
    {"create_aviz", "input.destination", Kind::Text, "Destinație", "", nullptr, "500"},
    {"create_aviz", "input.gestiuneId", Kind::Id, "Gestiunea nu există sau nu aparține companiei.", "gestiune"},
    {"create_aviz", "input.currency", Kind::Text, "Moneda", "", nullptr, "3"},
    {"create_aviz", "input.exchangeRate", Kind::Rate, "Cursul de schimb"},
    {"create_aviz", "input.notes", Kind::Text, "Observații", "", nullptr, "1000"},
    {"create_aviz", "input.lines[].productId", Kind::Id, "Produsul ales", "products"},
    {"create_aviz", "input.lines[].name", Kind::Text, "Denumire", "", nullptr, "200"},
    {"create_aviz", "input.lines[].description", Kind::Text, "Descriere", "", nullptr, "500"},
    {"create_aviz", "input.lines[].quantity", Kind::Quantity, "Cantitate"},
    {"create_aviz", "input.lines[].unit", Kind::Text, "U.M.", "", nullptr, "20"},
    {"create_aviz", "input.lines[].unitPrice", Kind::Amount, "Preț unitar"},
    {"create_aviz", "input.lines[].vatRate", Kind::Percent, "Cotă TVA"},
    {"create_aviz", "input.lines[].vatCategory", Kind::Text, "Categoria de TVA", "", nullptr, "5"},
    {"create_aviz", "input.lines[].revenueKind", Kind::Text, "Tipul venitului", "", nullptr, "20"},
    {"get_aviz", "companyId", Kind::Company},
    {"get_aviz", "avizId", Kind::Id, nullptr, "avize"},
    {"list_avize", "companyId", Kind::Company},
    {"issue_aviz", "companyId", Kind::Company},
    {"issue_aviz", "avizId", Kind::Id, nullptr, "avize"},
    {"convert_aviz_to_invoice", "companyId", Kind::Company},
    {"convert_aviz_to_invoice", "avizId", Kind::Id, nullptr, "avize"},
    {"convert_aviz_to_invoice", "invoiceId", Kind::Id, "Factura specificată nu există.", "invoices"},
    {"invoice_from_aviz", "companyId", Kind::Company},
    {"invoice_from_aviz", "avizId", Kind::Id, nullptr, "avize"},
});

}  // namespace
}  // namespace tavorin::cmd::door
