#pragma once
// The lines of a recurring template as the daily run invoices them. The
// template keeps its lines as the JSON text the screens wrote; this is the one
// reading of that text, shared by the run and by the save check, so that what
// the user is refused at saving is exactly what the run would leave out.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoices/lines.h"
#include "support/decimal.h"

namespace tavorin::contracts {

struct TemplateLine {
  std::string name;  // the name, else the description, else "Servicii"
  std::optional<std::string> description;
  std::string unit;      // "BUC" when absent
  std::string category;  // "S" when absent
  support::Decimal quantity;
  support::Decimal unit_price;
  support::Decimal rate;  // as written; a category other than "S" is invoiced at 0
};

// A line left out, with why.
struct DroppedLine {
  std::size_t position = 0;  // 1-based, in the array
  std::string rate_text;     // the vatRate as written ("19.0", "20"), "" when absent
  enum class Why { MissingRate, UnreadableRate, RefusedRate } why = Why::RefusedRate;
};

struct TemplateLines {
  enum class Shape { NotJson, NotArray, Empty, Array } shape = Shape::Array;
  std::vector<TemplateLine> kept;
  std::vector<DroppedLine> dropped;
};

// The rate reading: a whole JSON number among 0, 5, 9, 11, 19, 21, or a
// decimal text that rounds half away from zero to one of them (kept as
// written: "20.5" stays 20.5). A fractional or negative number is refused,
// and a number written with a point counts as fractional (19.0).
TemplateLines read_template_lines(std::string_view lines_json);

// The kept lines as the document rules take them.
std::vector<invoicing::CreateLineInput> template_line_inputs(const std::vector<TemplateLine>& lines);

}  // namespace tavorin::contracts
