import { createElement as h } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import "../../i18n";
import { parseDec, decToText } from "../../lib/decimal";
import { tabTarget } from "../../lib/dialogFocus";
import { escapeTopLayer, openLayer } from "../../lib/useEscapeClose";
import { DataTable, type Column } from "./DataTable";
import { CancelButton, Modal, SubmitButton } from "./Modal";
import { nextSort, rowAfterKey, sortRows, sumAmounts } from "./tableRules";

// A stand-in for elements: a node contains itself and the nodes listed under it.
type Box = { name: string; kids: Box[]; contains(other: Box | null): boolean };
function box(name: string, kids: Box[] = []): Box {
  const self: Box = { name, kids, contains: (o) => o === self || kids.some((k) => k.contains(o)) };
  return self;
}

describe("the dialog's Tab trap", () => {
  const first = box("first");
  const middle = box("middle");
  const inner = box("inner");
  const last = box("last", [inner]);
  const dialog = box("dialog", [first, middle, last]);
  const outside = box("page");
  const controls = [first, middle, last];

  it.each([
    ["Tab on the last control wraps to the first", last, false, first],
    ["Tab inside the last control wraps too", inner, false, first],
    ["Shift+Tab on the first wraps to the last", first, true, last],
    ["Shift+Tab on the dialog itself goes to the last", dialog, true, last],
    ["Tab from outside comes in at the first", outside, false, first],
    ["Shift+Tab from outside comes in at the last", outside, true, last],
    ["nothing focused: the first", null, false, first],
    ["Tab in the middle is the browser's", middle, false, null],
    ["Shift+Tab in the middle is the browser's", middle, true, null],
  ] as const)("%s", (_, active, back, expected) => {
    expect(tabTarget(dialog, controls, active, back)).toBe(expected);
  });

  it("a dialog without controls keeps the focus", () => {
    expect(tabTarget(dialog, [], outside, false)).toBe("stay");
  });
});

describe("Escape over stacked dialogs", () => {
  it("closes the topmost only, then the one under it", () => {
    const closed: string[] = [];
    const removeLower = openLayer(() => closed.push("lower"));
    const removeUpper = openLayer(() => closed.push("upper"));
    expect(escapeTopLayer()).toBe(true);
    expect(closed).toEqual(["upper"]);
    removeUpper();
    expect(escapeTopLayer()).toBe(true);
    expect(closed).toEqual(["upper", "lower"]);
    removeLower();
    expect(escapeTopLayer()).toBe(false);
  });

  it("a busy dialog on top keeps the Escape: the dialog under it stays open", () => {
    let busy = true;
    const closed: string[] = [];
    const removeLower = openLayer(() => closed.push("lower"));
    const removeUpper = openLayer(() => {
      if (!busy) closed.push("upper");
    });
    escapeTopLayer();
    escapeTopLayer();
    expect(closed).toEqual([]);
    busy = false;
    escapeTopLayer();
    expect(closed).toEqual(["upper"]);
    removeUpper();
    removeLower();
  });
});

describe("the dialog shell", () => {
  const render = (busy: boolean) =>
    renderToStaticMarkup(
      h(
        Modal,
        { title: "Mijloc fix nou", closeLabel: "Închide", testId: "asset", portal: false, busy, onClose: () => {}, onSubmit: () => {}, footer: [h(CancelButton, { key: "c", children: "Anulează" }), h(SubmitButton, { key: "s", busyText: "Se salvează…", children: "Salvează" })] },
        h("input", { "aria-label": "Denumire" }),
      ),
    );

  it("is a modal dialog named by its title, with its fields and buttons in one form", () => {
    const html = render(false);
    expect(html).toContain('role="dialog"');
    expect(html).toContain('aria-modal="true"');
    expect(html).toContain('aria-labelledby="asset-title"');
    expect(html).toMatch(/<form[^>]*>.*aria-label="Denumire".*Anulează.*type="submit".*<\/form>/);
    expect(html).not.toContain("disabled");
  });

  it("while busy nothing in it closes it or submits again", () => {
    const html = render(true);
    expect(html).toContain('aria-busy="true"');
    expect(html.match(/disabled=""/g)?.length).toBe(3);
    expect(html).toContain("Se salvează…");
  });
});

describe("table rules", () => {
  it("sorts numbers, exact decimals and Romanian texts; ties keep their order, missing values go last", () => {
    const rows = [
      { id: "a", n: 3, v: "10.00", name: "Țesături" },
      { id: "b", n: 1, v: "9.50", name: "Anvelope" },
      { id: "c", n: null, v: "", name: "" },
      { id: "d", n: 1, v: "100", name: "Ștampile" },
      { id: "e", n: 2, v: "0.1", name: "Birotică" },
    ];
    const ids = (list: typeof rows) => list.map((r) => r.id).join("");
    expect(ids(sortRows(rows, (r) => r.n, "asc"))).toBe("bdeac");
    expect(ids(sortRows(rows, (r) => r.n, "desc"))).toBe("aebdc");
    expect(ids(sortRows(rows, (r) => (r.v === "" ? null : parseDec(r.v)), "asc"))).toBe("ebadc");
    expect(ids(sortRows(rows, (r) => r.name, "asc"))).toBe("bedac");
  });

  it("a header click sorts rising, then falling, then not at all", () => {
    const a = nextSort(null, "total");
    expect(a).toEqual({ key: "total", dir: "asc" });
    const b = nextSort(a, "total");
    expect(b).toEqual({ key: "total", dir: "desc" });
    expect(nextSort(b, "total")).toBeNull();
    expect(nextSort(b, "date")).toEqual({ key: "date", dir: "asc" });
  });

  it("sums an amount column exactly", () => {
    const rows = ["0.1", "0.2", "", null, "1234567890123.45", "-0.05"].map((amount) => ({ amount }));
    expect(decToText(sumAmounts(rows, (r) => r.amount))).toBe("1234567890123.70");
  });

  it.each([
    ["ArrowDown", -1, 0],
    ["ArrowDown", 2, 3],
    ["ArrowDown", 4, 4],
    ["ArrowUp", -1, 4],
    ["ArrowUp", 0, 0],
    ["Home", 3, 0],
    ["End", 0, 4],
    ["PageDown", 0, 4],
    ["x", 1, null],
  ] as const)("%s from row %i of five goes to %s", (key, at, expected) => {
    expect(rowAfterKey(key, at, 5, 10)).toBe(expected);
  });
});

describe("the table", () => {
  type Row = { id: string; name: string; amount: string };
  const columns: Column<Row>[] = [
    { key: "name", header: "Denumire", cell: (r) => r.name, sortValue: (r) => r.name },
    { key: "amount", header: "Sumă", align: "right", cell: (r) => r.amount, sortValue: (r) => parseDec(r.amount), total: (rows) => decToText(sumAmounts(rows, (r) => r.amount)) },
  ];
  const rows: Row[] = [
    { id: "1", name: "Beta", amount: "10.10" },
    { id: "2", name: "Alfa", amount: "2.20" },
  ];
  const idle = { isPending: false, isError: false, error: null, refetch: () => {} };
  const render = (props: Partial<Parameters<typeof DataTable<Row>>[0]>) =>
    renderToStaticMarkup(h(DataTable<Row>, { rows, columns, rowKey: (r) => r.id, testId: "t", totalsLabel: "Total", ...props }));

  it("writes the rows in the chosen sort with a totals row of the rows shown", () => {
    const html = render({ initialSort: { key: "name", dir: "asc" } });
    expect(html.indexOf("Alfa")).toBeLessThan(html.indexOf("Beta"));
    expect(html).toContain('aria-sort="ascending"');
    expect(html).toMatch(/<tfoot><tr data-testid="t-totals"[^>]*><td[^>]*>Total<\/td><td[^>]*>12.30<\/td>/);
  });

  it("an empty list shows its empty text and no totals; a failed load its failure", () => {
    const empty = render({ rows: [], query: idle, empty: "Nicio înregistrare." });
    expect(empty).toContain("Nicio înregistrare.");
    expect(empty).not.toContain("<table");
    const failed = render({ query: { ...idle, isError: true, error: new Error("disc plin") }, errorLabel: "lista" });
    expect(failed).toContain('role="alert"');
    expect(failed).toContain("disc plin");
    expect(failed).not.toContain("<table");
    const loading = render({ query: { ...idle, isPending: true }, loading: "Se încarcă…" });
    expect(loading).toContain("Se încarcă…");
  });

  it("rows that open take the keyboard's focus", () => {
    expect(render({ onRowOpen: () => {} })).toContain('tabindex="0"');
    expect(render({})).not.toContain("tabindex");
  });

  it("a row carries its own class, data and cell ids, and the foot its own rows", () => {
    const html = render({
      columns: [{ ...columns[0], cellTestId: (r) => `name-${r.id}` }, columns[1]],
      rowClassName: (r) => (r.id === "2" ? "opacity-60" : undefined),
      rowData: (r) => ({ state: r.id === "1" ? "SENT" : undefined }),
      foot: h("tr", { "data-testid": "own-foot" }),
    });
    // The class is exactly the row's (a check reads it whole); a row without one has none.
    expect(html).toMatch(/<tr data-table-row=""[^>]*data-state="SENT"(?![^>]*class=)[^>]*>/);
    expect(html).toMatch(/<tr data-table-row=""[^>]*class="opacity-60">/);
    expect(html).toContain('data-testid="name-2"');
    expect(html).toMatch(/t-totals.*own-foot/);
    expect(render({ noHead: true })).not.toContain("<thead");
  });

  it("a row's detail line sits under that row across every column, and only where it has one", () => {
    const html = render({ rowDetail: (r) => (r.id === "1" ? h("i", null, "deschis") : null), rowDetailTestId: "detail" });
    expect(html).toMatch(/Beta.*<tr data-table-detail="" data-testid="detail"><td colSpan="2"[^>]*><i>deschis<\/i><\/td><\/tr>.*Alfa/);
    expect(html.match(/data-table-detail/g)?.length).toBe(1);
    expect(html.match(/data-table-row/g)?.length).toBe(2);
  });

  describe("in groups", () => {
    type Line = { id: string; name: string; amount: string };
    const lines = (...names: string[]): Line[] => names.map((name, i) => ({ id: name, name, amount: `${i + 1}.00` }));
    const groups = [
      { key: "v", heading: { label: "Venituri", cells: { amount: "3.00" }, className: "bg-soft", testId: "head" }, rows: lines("Vânzări", "Chirii") },
      { key: "g", heading: { label: "Fără rânduri" }, rows: [] },
      { key: "c", heading: { label: "Cheltuieli", testId: "head" }, rows: lines("Salarii", "Apă"), subtotal: { label: "Subtotal", cells: { amount: "3.00" }, testId: "sub" } },
    ];
    const grouped = (props: Partial<Parameters<typeof DataTable<Line>>[0]> = {}) =>
      renderToStaticMarkup(h(DataTable<Line>, { groups, columns: [...columns, { key: "note", header: "Notă", cell: () => "" }], rowKey: (r) => r.id, testId: "t", totalsLabel: "Total", ...props }));
    // The body's lines in order: a group line by its first cell, a row by its name.
    const body = (html: string) =>
      [...html.slice(html.indexOf("<tbody"), html.indexOf("</tbody>")).matchAll(/<tr data-table-(row|group)=""[^>]*>(?:<td[^>]*>)([^<]*)/g)].map((m) => (m[1] === "group" ? `[${m[2]}]` : m[2]));

    it.each([
      ["as given", undefined, ["[Venituri]", "Vânzări", "Chirii", "[Fără rânduri]", "[Cheltuieli]", "Salarii", "Apă", "[Subtotal]"]],
      ["sorted: each group's rows in order, the groups where they were", { key: "name", dir: "asc" } as const, ["[Venituri]", "Chirii", "Vânzări", "[Fără rânduri]", "[Cheltuieli]", "Apă", "Salarii", "[Subtotal]"]],
      ["sorted falling", { key: "name", dir: "desc" } as const, ["[Venituri]", "Vânzări", "Chirii", "[Fără rânduri]", "[Cheltuieli]", "Salarii", "Apă", "[Subtotal]"]],
    ])("the lines %s", (_, initialSort, expected) => {
      expect(body(grouped({ initialSort }))).toEqual(expected);
    });

    it("a group line's label spans up to its first cell, each cell the columns up to the next one", () => {
      const html = grouped();
      // Heading: the label over the name column, the total under the amount column, then the last column's own cell.
      expect(html).toMatch(/<tr data-table-group="" data-testid="head" class="bg-soft"><td class="[^"]*">Venituri<\/td><td colSpan="2" class="[^"]*text-right[^"]*">3.00<\/td><\/tr>/);
      // A line with a label only spans every column.
      expect(html).toMatch(/<tr data-table-group=""><td colSpan="3" class="[^"]*">Fără rânduri<\/td><\/tr>/);
      expect(html).toMatch(/data-testid="sub"><td[^>]*>Subtotal<\/td><td colSpan="2"[^>]*>3.00<\/td>/);
    });

    it("the keys walk the rows of every group and skip their lines; the totals add all the groups", () => {
      const html = grouped({ onRowOpen: () => {}, initialSort: { key: "name", dir: "asc" } });
      // The keyboard's rows are the body's data-table-row lines, in the order shown.
      expect(html.match(/<tr data-table-row=""[^>]*tabindex="0"/g)?.length).toBe(4);
      expect(html.match(/<tr data-table-group=""[^>]*tabindex/g)).toBeNull();
      expect(html).toMatch(/t-totals[^>]*><td[^>]*>Total<\/td><td[^>]*>6.00<\/td>/);
    });

    it("groups without rows show the list's empty text", () => {
      expect(grouped({ groups: [{ key: "x", heading: { label: "Gol" }, rows: [] }], empty: "Nimic." })).not.toContain("<table");
    });
  });
});
