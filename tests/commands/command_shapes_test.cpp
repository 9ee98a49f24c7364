// The shapes of every command's arguments as the page checks them before it
// sends a call (ui/src/lib/api/commandShapes.json): each path a decoder reads,
// the JSON types it takes, whether it may be left out, and the field's name as
// the door's table gives it ("optional" only when true; "blank": false for a
// text its decoder refuses when empty; "sentence": the label is the whole
// refusal; "min": 0 for a whole number its decoder refuses below zero). The file is made from the commands themselves;
// this test makes it again and compares, and shows that the decoders take the
// calls the page's check lets through and refuse the ones it stops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "commands/door.h"
#include "commands/registry.h"
#include "support/app_fixture.h"
#include "support/arg_tree.h"
#include "support/books/books.h"

using namespace tavorin;
namespace door = cmd::door;

namespace command_shapes {

using args::PathShape;

constexpr unsigned kEverything = args::kTakesRecord | args::kTakesList | args::kTakesText | args::kTakesInteger |
                                 args::kTakesNumber | args::kTakesBoolean | args::kTakesNull;

std::string type_of(const PathShape& s) {
  if ((s.takes & kEverything) == kEverything) return "any";
  std::string t;
  auto add = [&](const char* w) { t += (t.empty() ? "" : "|") + std::string(w); };
  if (s.takes & args::kTakesRecord) add("record");
  if (s.takes & args::kTakesList) add("list");
  if (s.takes & args::kTakesText) add("string");
  if (s.takes & args::kTakesNumber) add("number");
  else if (s.takes & args::kTakesInteger) add("integer");
  if (s.takes & args::kTakesBoolean) add("boolean");
  if ((s.takes & args::kTakesNull) && !s.optional) add("null");
  return t;
}

// A whole number its decoder refuses below zero: the file's "min": 0.
bool refuses_below_zero(const PathShape& s) {
  return (s.takes & (args::kTakesInteger | args::kTakesNumber)) && !(s.takes & args::kTakesNegative);
}

std::string parent_of(const std::string& path) {
  if (path.size() >= 2 && path.compare(path.size() - 2, 2, "[]") == 0) return path.substr(0, path.size() - 2);
  const auto dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

// The field's name in the page's refusal, and whether it is a whole sentence
// of its own (the door's refusal of that field, said for any fault of it).
struct Named {
  std::string text;
  bool sentence = false;
};

const door::Arg* declaration(const std::string& command, const std::string& path) {
  for (const auto& a : door::args_of(command))
    if (path == a.path) return &a;
  return nullptr;
}

// What the kind of value is called when the table gives the field no name.
const char* kind_word(const door::Arg& a) {
  switch (a.kind) {
    case door::Kind::Company: return "Compania";
    case door::Kind::Id: return door::kind_noun(a.what);
    case door::Kind::Date: return "Data";
    case door::Kind::Month: return "Luna";
    case door::Kind::Year: return "Anul";
    case door::Kind::Amount: return "Suma";
    case door::Kind::Quantity: return "Cantitatea";
    case door::Kind::Rate: return "Cursul valutar";
    case door::Kind::Percent: return "Procentul";
    case door::Kind::Count: return "Numărul";
    case door::Kind::Code: return "Codul";
    case door::Kind::Text: return "Textul";
    case door::Kind::Lines: return "Liniile documentului";
    case door::Kind::Free: break;
  }
  const auto k = door::free_kind(a);
  if (k == "flag") return "Opțiunea";
  if (k == "choice") return "Opțiunea aleasă";
  if (k == "file") return "Fișierul";
  if (k == "list") return "Lista";
  if (k == "window") return "Pagina de rânduri";
  if (k == "part") return "Linia documentului";
  if (k == "transition") return "Starea cerută";
  if (k == "bounded" || k == "lookup") return "Valoarea";
  return "Valoarea";
}

// Names of keys the table leaves unnamed (records, lists, flags, parts of a
// line), as the forms call them.
const char* key_word(const std::string& path) {
  static const std::map<std::string, const char*, std::less<>> words = {
      {"lines", "Liniile documentului"}, {"name", "Denumirea"},
      {"description", "Descrierea"},    {"productId", "Produsul ales"},
      {"quantity", "Cantitatea"},        {"qty", "Cantitatea"},
      {"amount", "Suma"},                {"year", "Anul"},
      {"an", "Anul"},                    {"luna", "Luna"},
      {"month", "Luna"},                 {"active", "Activ"},
      {"confirmRate", "Confirmarea cursului"}, {"confirmOpenPeriod", "Confirmarea perioadei deschise"},
      {"isRectificative", "Declarație rectificativă"}, {"testMode", "Mod de test"},
      {"dryRun", "Simulare"},            {"vatPayer", "Plătitor de TVA"},
      {"cashVat", "TVA la încasare"},    {"status", "Starea"},
      {"statuses", "Stările"},           {"contactType", "Tipul partenerului"},
      {"offset", "Pagina de rânduri"},   {"limit", "Pagina de rânduri"},
      {"goods", "Bunurile transportate"}, {"documents", "Documentele"},
      {"partner", "Partenerul"},         {"transport", "Datele transportului"},
      {"legalName", "Denumirea"},        {"query", "Textul căutat"},
      {"search", "Textul căutat"},
      {"params", "Datele formularului"}, {"header", "Antetul declarației"},
      {"obligatii", "Obligațiile declarate"}, {"obligations", "Obligațiile declarate"},
      {"sectiuni", "Operațiunile declarate"}, {"submission", "Datele declarației"},
  };
  std::string key = path;
  while (key.ends_with("[]")) key.resize(key.size() - 2);
  if (const auto dot = key.rfind('.'); dot != std::string::npos) key = key.substr(dot + 1);
  const auto it = words.find(key);
  return it == words.end() ? nullptr : it->second;
}

Named named(const std::string& command, const std::string& path, const PathShape& s) {
  // Its own name; a sentence that shows the value given ("{}") cannot be said
  // of a value left out, so the names around it are looked at instead.
  const auto* own = declaration(command, path);
  // A document chosen from a list is named as chosen; its own refusal says
  // what is wrong with the one given, not that none was.
  if (own && own->kind == door::Kind::Company) return {door::kSelectCompany, true};
  if (own && own->kind == door::Kind::Id && (!own->label || door::whole_text(*own)))
    return {door::kind_noun(own->what), false};
  if (own && own->label && std::string_view(own->label).find("{}") == std::string_view::npos) {
    const std::string_view l = own->label;
    if (!door::whole_text(*own) || l.find(' ') == std::string_view::npos) return {own->label, false};  // "U.M."
    // A sentence that says what the value must be is said for any fault of
    // it; one about a limit ("at most 200 characters") is not said of a
    // value left out.
    if (l.find("trebuie") != std::string_view::npos || l.find("invalid") != std::string_view::npos ||
        l.find("nu este valid") != std::string_view::npos)
      return {own->label, true};
  }
  if (const char* w = key_word(path); w && !path.ends_with("[]")) return {w, false};
  for (auto p = parent_of(path); !p.empty(); p = parent_of(p)) {
    if (const auto* a = declaration(command, p); a && a->label && !door::whole_text(*a)) return {a->label, false};
    if (const char* w = key_word(p)) return {w, false};
  }
  if (own) return {kind_word(*own), false};
  if (s.takes & args::kTakesList) return {"Lista", false};
  if (s.takes & args::kTakesRecord) return {"Datele formularului", false};
  return {"Valoarea cerută", false};
}

std::vector<std::pair<std::string, std::vector<PathShape>>> every_shape() {
  std::vector<std::pair<std::string, std::vector<PathShape>>> out;
  const auto& table = cmd::command_table();
  auto names = table.names();
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    std::vector<PathShape> kept;
    for (auto& s : table.find(name)->shapes())
      if (s.takes != 0) kept.push_back(s);  // a path nothing decodes at is left to its decoder
    if (!kept.empty()) out.emplace_back(name, std::move(kept));
  }
  return out;
}

// The file: one command a line group, one path a line, so a change reads as a diff.
std::string shapes_file() {
  std::ostringstream o;
  o << "{";
  bool first_command = true;
  for (const auto& [name, shapes] : every_shape()) {
    o << (first_command ? "\n" : ",\n") << Json(name).dump() << ": [";
    first_command = false;
    bool first = true;
    for (const auto& s : shapes) {
      const auto n = named(name, s.path, s);
      args::Json e = args::Json::object();
      e["path"] = s.path;
      e["type"] = type_of(s);
      if (s.optional) e["optional"] = true;
      if (refuses_below_zero(s)) e["min"] = 0;
      e["label"] = n.text;
      if (n.sentence) e["sentence"] = true;
      if ((s.takes & args::kTakesText) && !(s.takes & args::kTakesBlank)) e["blank"] = false;
      o << (first ? "\n  " : ",\n  ") << e.dump();
      first = false;
    }
    o << "\n]";
  }
  o << "\n}\n";
  return o.str();
}

std::filesystem::path checked_in() {
  return std::filesystem::path(TAVORIN_SOURCE_DIR) / "ui" / "src" / "lib" / "api" / "commandShapes.json";
}

// A value of the first type the path takes, as the page's check lets it through.
Json stand_in(const PathShape& s) {
  if (s.takes & args::kTakesRecord) return Json::object();
  if (s.takes & args::kTakesList) return Json::array();
  if (s.takes & args::kTakesText) {
    if (s.takes & args::kTakesBlank) return Json("");
    // A figure taken as a number or as its text: a number, which no reading of a text can refuse.
    if (s.takes & (args::kTakesInteger | args::kTakesNumber)) return Json(1);
    return Json("x");
  }
  if (s.takes & (args::kTakesInteger | args::kTakesNumber)) return Json(0);
  if (s.takes & args::kTakesBoolean) return Json(false);
  return Json(nullptr);
}

// The call the page's check lets through with nothing but the required paths:
// each set to a stand-in of its type; a list holds one element when its
// elements have required keys.
Json well_formed(const std::vector<PathShape>& shapes) {
  Json tree = Json::object();
  std::set<std::string> left_out;
  for (const auto& s : shapes) {
    const auto parent = parent_of(s.path);
    if (s.optional || left_out.count(parent)) {
      left_out.insert(s.path);
      continue;
    }
    if (s.path.size() >= 2 && s.path.compare(s.path.size() - 2, 2, "[]") == 0) {
      fixture::put(tree, s.path, stand_in(s));
      continue;
    }
    fixture::put(tree, s.path, stand_in(s));
  }
  return tree;
}

// Removes the value at the path (in the first element of each list).
void erase_at(Json& tree, const std::string& path) {
  const auto parent = parent_of(path);
  Json* node = &tree;
  std::string rest = parent;
  while (!rest.empty()) {
    if (rest.compare(0, 2, "[]") == 0) {
      if (!node->is_array() || node->empty()) return;
      node = &(*node)[0];
      rest = rest.substr(rest.size() > 2 && rest[2] == '.' ? 3 : 2);
      continue;
    }
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != '.' && rest[end] != '[') ++end;
    auto it = node->find(rest.substr(0, end));
    if (!node->is_object() || it == node->end()) return;
    node = &*it;
    rest = rest.substr(end < rest.size() && rest[end] == '.' ? end + 1 : end);
  }
  const std::string key = path.substr(parent.empty() ? 0 : parent.size() + 1);
  if (node->is_object()) node->erase(key);
}

// The decoder's refusal of the call, empty when every argument is taken.
std::string refusal(App& app, const cmd::Entry& e, const Json& tree) {
  cmd::Call call;
  call.name = e.name;
  call.args = tree;
  call.app = &app;
  cmd::Ctx cx{app, call};
  try {
    e.take(cx);
  } catch (const cmd::LayerError& err) {
    return err.text;
  } catch (const std::exception& err) {
    return std::string("other: ") + err.what();
  }
  return {};
}

bool is_shape_refusal(const std::string& text) {
  return text.find("missing") != std::string::npos || text.find("invalid type") != std::string::npos;
}

}  // namespace command_shapes

using namespace command_shapes;

// The file the page checks against is the one the commands make. To make it
// again after a change of a command's arguments or of the door's labels:
//   TAVORIN_WRITE_SHAPES=1 build/tavorin_tests --gtest_filter=CommandShapes.TheCheckedInFileIsTheCommandsOwn
TEST(CommandShapes, TheCheckedInFileIsTheCommandsOwn) {
  const auto made = shapes_file();
  if (std::getenv("TAVORIN_WRITE_SHAPES")) {
    std::ofstream(checked_in(), std::ios::binary) << made;
    GTEST_SKIP() << "written " << checked_in();
  }
  std::ifstream in(checked_in(), std::ios::binary);
  ASSERT_TRUE(in) << checked_in() << " is missing";
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_TRUE(kept.str() == made)
      << "ui/src/lib/api/commandShapes.json is not what the commands make now; make it again with\n"
         "  TAVORIN_WRITE_SHAPES=1 build/tavorin_tests --gtest_filter=CommandShapes.TheCheckedInFileIsTheCommandsOwn";
}

// The walk records what each decoder takes: a text, a whole number, a figure,
// a record, a list and its elements, a key that may be left out.
TEST(CommandShapes, TheWalkRecordsTypesAndWhatMayBeLeftOut) {
  std::map<std::string, PathShape> got;
  for (const auto& s : cmd::command_table().find("create_invoice_draft")->shapes()) got[s.path] = s;
  struct Case {
    const char* path;
    const char* type;
    bool optional;
  };
  for (const auto& c : std::vector<Case>{{"input", "record", false},
                                         {"input.companyId", "string", false},
                                         {"input.issueDate", "string", false},
                                         {"input.lines", "list", false},
                                         {"input.lines[]", "record", false},
                                         {"input.lines[].quantity", "number", false}}) {
    ASSERT_TRUE(got.count(c.path)) << c.path;
    EXPECT_EQ(type_of(got[c.path]), c.type) << c.path;
    EXPECT_EQ(got[c.path].optional, c.optional) << c.path;
  }
}

// Keys once read by hand are walked like any other: the lines of an order and
// of a quote, the calculator's figures, the rows of D301 inside the export's
// record; and a whole number read as unsigned is noted as refused below zero.
TEST(CommandShapes, TheWalkReachesEveryKeyAndNotesWhatRefusesANegativeNumber) {
  struct Case {
    const char* command;
    const char* path;
    const char* type;
    bool optional;
    bool not_negative;
  };
  for (const auto& c : std::vector<Case>{
           {"create_order", "args.lines[].quantity", "number", false, false},
           {"update_quote", "input.lines[].costSection", "string", true, false},
           {"compute_payroll", "input.gross", "string|number", false, false},
           {"compute_payroll", "input.nonTaxable", "string|number", true, false},
           {"export_d301_xml", "params.luna", "integer", false, true},
           {"export_d301_xml", "params.an", "integer", false, false},
           {"export_d301_xml", "params.data.sectiuni[].tipOperatie", "integer", false, true},
           {"export_d301_xml", "params.skipDukOverride", "boolean", true, false},
           {"preview_d301_xml", "data.sectiuni[].baza", "string|number", false, false},
           {"get_payroll_constants", "month", "integer", false, true},
       }) {
    SCOPED_TRACE(std::string(c.command) + " " + c.path);
    std::map<std::string, PathShape> got;
    for (const auto& s : cmd::command_table().find(c.command)->shapes()) got[s.path] = s;
    ASSERT_TRUE(got.count(c.path));
    const auto& s = got[c.path];
    EXPECT_EQ(type_of(s), c.type);
    EXPECT_EQ(s.optional, c.optional);
    EXPECT_EQ(refuses_below_zero(s), c.not_negative);
  }
}

// For every command: the call that holds only the required paths, each a
// stand-in of its type, is taken by the decoders (the page's check lets it
// through, so the backend must take it); the same call without any one
// required key, or with null where null is not taken, is refused by them (so
// the page refuses nothing the backend would take).
TEST(CommandShapes, DecodersTakeWhatTheCheckPassesAndRefuseWhatItStops) {
  fixture::TestApp t;
  const auto& table = cmd::command_table();
  std::vector<std::string> wrong;
  std::size_t commands = 0, required = 0;
  std::vector<std::string> value_refused, unwalked;
  for (const auto& [name, shapes] : every_shape()) {
    const auto* e = table.find(name);
    Json base = well_formed(shapes);
    auto first = refusal(t.app(), *e, base);
    // A word of a fixed list: the first word its refusal names stands in for it.
    for (int tries = 0; tries < 4 && first.find("unknown variant `x`, expected one of `") != std::string::npos; ++tries) {
      const auto from = first.find("expected one of `") + 17;
      const auto word = first.substr(from, first.find('`', from) - from);
      for (const auto& s : shapes) {
        const auto at = door::values_at(base, s.path);
        if (!at.empty() && *at.front() == Json("x")) {
          fixture::put(base, s.path, Json(word));
          break;
        }
      }
      first = refusal(t.app(), *e, base);
    }
    // A key its decoder reads by hand, outside the walk, is not in the shapes
    // and the page does not check it: a value of some type is put there (in
    // the argument the refusal names) so that the keys after it are tried too.
    for (int tries = 0; tries < 16 && first.find("missing field `") != std::string::npos; ++tries) {
      const auto from = first.find("missing field `") + 15;
      const auto key = first.substr(from, first.find('`', from) - from);
      const auto arg_from = first.find("invalid args `") + 14;
      const auto arg = first.substr(arg_from, first.find('`', arg_from) - arg_from);
      bool walked = false;
      for (const auto& s : shapes) walked = walked || s.path == key || s.path.ends_with("." + key);
      if (walked || !base.contains(arg) || !base[arg].is_object()) break;
      unwalked.push_back(name + " " + arg + "." + key);
      for (const Json& v : {Json::array(), Json("0"), Json(0), Json::object()}) {
        base[arg][key] = v;
        first = refusal(t.app(), *e, base);
        if (!is_shape_refusal(first) || first.find("missing field `") != std::string::npos) break;
      }
    }
    if (is_shape_refusal(first)) {
      wrong.push_back(name + " refuses the well-formed call " + base.dump() + ": " + first);
      continue;
    }
    // A stand-in refused for its value (a word of a fixed list) hides the keys
    // after it; the call is left out of the second half.
    if (!first.empty()) {
      value_refused.push_back(name);
      continue;
    }
    ++commands;
    std::set<std::string> in_call;
    for (const auto& s : shapes)
      if (!door::values_at(base, s.path).empty()) in_call.insert(s.path);
    for (const auto& s : shapes) {
      if (s.optional || !in_call.count(s.path) || s.path.ends_with("[]")) continue;
      ++required;
      Json without = base;
      erase_at(without, s.path);
      if (refusal(t.app(), *e, without).empty())
        wrong.push_back(name + " takes the call without " + s.path + ": " + without.dump());
      if (!(s.takes & args::kTakesNull)) {
        Json with_null = base;
        fixture::put(with_null, s.path, Json(nullptr));
        if (refusal(t.app(), *e, with_null).empty())
          wrong.push_back(name + " takes null at " + s.path + ": " + with_null.dump());
      }
    }
  }
  std::string list;
  for (const auto& w : wrong) list += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " shapes part from their decoders:" << list;
  EXPECT_GT(commands, 100u);
  EXPECT_GT(required, commands);
  std::cout << "[shapes] " << commands << " commands, " << required << " required paths checked\n";
  for (const auto& v : value_refused) std::cout << "[shapes] stand-in refused for its value: " << v << "\n";
  for (const auto& u : unwalked) std::cout << "[shapes] read outside the walk: " << u << "\n";
  // Every key a decoder asks for is read through the walk, so that the page
  // checks it and none of the decoders' own texts reaches the user.
  std::string outside;
  for (const auto& u : unwalked) outside += "\n  " + u;
  EXPECT_TRUE(unwalked.empty()) << unwalked.size() << " keys read outside the walk:" << outside;
}

// Calls as the forms send them, with every kind of value a page sends (texts
// left empty, figures with fractions, optional keys left out, lines of a
// list), which the page's check lets through (ui/src/lib/api/shapes.test.ts
// reads the same file): the backend takes each of them along its whole road.
TEST(CommandShapes, CallsThePageCheckPassesAreTakenAlongTheWholeRoad) {
  books::Books b;
  std::map<std::string, std::string> ids = {
      {"$company", b.co},
      {"$customer", b.customer()},
      {"$invoice", b.invoice().line("Servicii", "1000.00").date("2026-03-10").make()},
      {"$received",
       b.received().from("RO16341004", "Furnizor SRL").currency("EUR", "4.9771").line("Marfă", "1000.00").date("2026-03-10").make()},
  };
  std::function<void(Json&)> fill = [&](Json& v) {
    if (v.is_string() && ids.count(v.get<std::string>())) v = ids.at(v.get<std::string>());
    else if (v.is_structured())
      for (auto& e : v) fill(e);
  };
  std::ifstream in(std::filesystem::path(TAVORIN_SOURCE_DIR) / "tests" / "fixtures" / "shape_calls.json");
  ASSERT_TRUE(in);
  const auto calls = Json::parse(in);
  ASSERT_GE(calls.size(), 4u);
  std::set<std::string> shaped;
  for (const auto& [name, shapes] : every_shape()) shaped.insert(name);
  for (const auto& c : calls) {
    const std::string name = c["command"];
    SCOPED_TRACE(name);
    EXPECT_TRUE(shaped.count(name));
    Json args = c["args"];
    fill(args);
    const auto r = b.t.call(name, args);
    EXPECT_TRUE(r.ok) << r.value.dump();
  }
}
