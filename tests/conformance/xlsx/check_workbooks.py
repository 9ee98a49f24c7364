#!/usr/bin/env python3
"""Reads back the workbooks ReportWorkbooks.* wrote (the invoice register, the
declaration tables, the payroll register) and compares them with the
expected tables below: values and their types, fonts, fills, borders,
alignment and number formats, merged ranges, widths, heights and panes.

Usage: check_workbooks.py FOLDER
"""
import datetime
import re
import sys
import zipfile
from pathlib import Path

import openpyxl
from openpyxl.utils import column_index_from_string, range_boundaries

failures = []


def fail(book, where, what):
    failures.append(f"{book} {where}: {what}")


def rgb(color):
    if color is None or color.type != "rgb" or color.rgb is None:
        return None
    return color.rgb[-6:].upper()


def check_cell(book, ws, ref, value=None, kind=None, style=None):
    c = ws[ref]
    if kind == "n":
        # Amounts are exact two-decimal numbers: 8734.81, never 8734.809999999999.
        if not isinstance(c.value, (int, float)) or isinstance(c.value, bool):
            fail(book, ref, f"not a number: {c.value!r}")
        elif value is not None and c.value != value:
            fail(book, ref, f"{c.value!r} != {value!r}")
    elif kind == "d":
        # A day is a date of the spreadsheet, shown dd.mm.yyyy.
        if not isinstance(c.value, datetime.datetime):
            fail(book, ref, f"not a date: {c.value!r}")
        elif value is not None and c.value != datetime.datetime.fromisoformat(value):
            fail(book, ref, f"{c.value!r} != {value!r}")
        elif c.number_format != "dd.mm.yyyy":
            fail(book, ref, f"date format {c.number_format!r} != 'dd.mm.yyyy'")
    elif kind == "s":
        if not isinstance(c.value, str):
            fail(book, ref, f"not a text: {c.value!r}")
        elif value is not None and c.value != value:
            fail(book, ref, f"{c.value!r} != {value!r}")
    elif kind == "empty":
        if c.value not in (None, ""):
            fail(book, ref, f"not empty: {c.value!r}")
    if style:
        check_style(book, ref, c, style)


def check_style(book, ref, c, s):
    f = c.font
    if "size" in s and f.sz != s["size"]:
        fail(book, ref, f"font size {f.sz} != {s['size']}")
    if "bold" in s and bool(f.b) != s["bold"]:
        fail(book, ref, f"bold {f.b} != {s['bold']}")
    if "color" in s and rgb(f.color) != s["color"]:
        fail(book, ref, f"font colour {rgb(f.color)} != {s['color']}")
    if "font" in s and f.name != s["font"]:
        fail(book, ref, f"font {f.name} != {s['font']}")
    if "fill" in s:
        got = rgb(c.fill.fgColor) if c.fill.fill_type == "solid" else None
        if got != s["fill"]:
            fail(book, ref, f"fill {got} != {s['fill']}")
    if "border" in s:
        weight, colour = s["border"]
        for side in ("left", "right", "top", "bottom"):
            b = getattr(c.border, side)
            if b.style != weight:
                fail(book, ref, f"{side} border {b.style} != {weight}")
            elif colour != "any" and rgb(b.color) != colour:
                fail(book, ref, f"{side} border colour {rgb(b.color)} != {colour}")
    if "align" in s and c.alignment.horizontal != s["align"]:
        fail(book, ref, f"alignment {c.alignment.horizontal} != {s['align']}")
    if "format" in s and c.number_format != s["format"]:
        fail(book, ref, f"number format {c.number_format} != {s['format']}")


def width_of(ws, col):
    # A run of columns of one width is stored once, under its first column.
    idx = column_index_from_string(col)
    for dim in list(ws.column_dimensions.values()):
        if dim.min and dim.max and dim.min <= idx <= dim.max and dim.customWidth:
            return dim.width
    return None


def check_merged_styles(book, path, merges):
    """openpyxl reads the cells of a merged range other than the first without their style,
    so the sheet's XML says whether each carries the first cell's style."""
    with zipfile.ZipFile(path) as z:
        xml = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
    styles = {m.group(1): m.group(2) for m in re.finditer(r'<c r="([A-Z]+[0-9]+)"(?: s="([0-9]+)")?', xml)}
    for rng in merges:
        c1, r1, c2, r2 = range_boundaries(rng)
        first = f"{openpyxl.utils.get_column_letter(c1)}{r1}"
        for r in range(r1, r2 + 1):
            for c in range(c1, c2 + 1):
                ref = f"{openpyxl.utils.get_column_letter(c)}{r}"
                if styles.get(ref) is None or styles.get(ref) != styles.get(first):
                    fail(book, ref, f"merged cell style {styles.get(ref)} != {styles.get(first)} of {first}")


def check_width(book, ws, col, width):
    got = width_of(ws, col)
    # The writer stores the character width with its padding added.
    if got is None or not (width <= got < width + 1):
        fail(book, f"column {col}", f"width {got} != {width}")


def check_height(book, ws, row, height):
    got = ws.row_dimensions[row].height
    if got != height:
        fail(book, f"row {row}", f"height {got} != {height}")


NAVY = "1E3A5F"
TITLE = {"size": 14, "bold": True, "color": NAVY}
SUBTITLE = {"size": 10, "bold": False, "color": "6B7280"}
HEADER = {"size": 10, "bold": True, "color": "FFFFFF", "fill": NAVY, "border": ("thin", NAVY), "align": "center"}
HEADER_AMOUNT = dict(HEADER, align="right")


def text(shaded):
    return {"size": 10, "fill": "F9FAFB" if shaded else "FFFFFF", "border": ("hair", "E5E7EB")}


def code(shaded):
    return dict(text(shaded), font="Courier New")


def amount(shaded):
    return dict(text(shaded), align="right", format="#,##0.00")


STATUS = {"size": 10, "border": ("hair", "any"), "align": "center", "fill": None}
VALIDATED = dict(STATUS, color="166534", fill="DCFCE7")
REJECTED = dict(STATUS, color="991B1B", fill="FEE2E2")
TOTAL_LABEL = {"size": 10, "bold": True, "fill": "F3F4F6", "border": ("thin", "D1D5DB")}
TOTAL_AMOUNT = {"size": 11, "bold": True, "color": NAVY, "fill": "EFF6FF", "border": ("medium", NAVY),
                "align": "right", "format": "#,##0.00"}
HEADERS = ["Nr. Factură", "Data Emiterii", "Scadență", "Client", "CUI Client", "Localitate", "Net (RON)",
           "TVA (RON)", "Total (RON)", "Monedă", "Status ANAF"]
WIDTHS = dict(zip("ABCDEFGHIJK", [16, 13, 13, 30, 14, 16, 14, 14, 16, 8, 14]))
# The program's version as the build has it, the CIUS-RO version its invoices follow, Romania's time.
VERSION = re.search(r"project\(tavorin VERSION ([0-9.]+)", (Path(__file__).resolve().parents[3] / "CMakeLists.txt").read_text()).group(1)
GENERATED = f"Generat la 15.12.2026 12:00 · Tavorin {VERSION} · CIUS-RO 1.0.1"


def register(folder, name, title, period, rows, totals):
    book = name
    wb = openpyxl.load_workbook(folder / name)
    if wb.sheetnames != ["Registru facturi"]:
        fail(book, "sheets", wb.sheetnames)
    ws = wb["Registru facturi"]
    n = len(rows)
    total_row = 7 + n
    check_cell(book, ws, "A1", title, "s", TITLE)
    check_cell(book, ws, "A2", GENERATED, "s", SUBTITLE)
    check_cell(book, ws, "A3", period, "s", SUBTITLE)
    merges = sorted(str(m) for m in ws.merged_cells.ranges)
    want = sorted(["A1:K1", "A2:K2", "A3:K3", f"A{total_row}:F{total_row}"])
    if merges != want:
        fail(book, "merges", f"{merges} != {want}")
    check_merged_styles(book, folder / name, want)  # every cell of a merged range carries its style
    for h, col in zip(HEADERS, "ABCDEFGHIJK"):
        check_cell(book, ws, f"{col}5", h, "s", HEADER_AMOUNT if col in "GHI" else HEADER)
        check_width(book, ws, col, WIDTHS[col])
    for r, h in [(1, 28), (2, 16), (3, 20), (5, 22), (total_row, 22)] + [(6 + i, 18) for i in range(n)]:
        check_height(book, ws, r, h)
    if ws.freeze_panes != "A6":
        fail(book, "pane", f"{ws.freeze_panes} != A6")
    for i, row in enumerate(rows):
        r = 6 + i
        shaded = i % 2 == 0
        number, issued, due, client, cui, city, net, vat, total, currency, status, status_style = row
        for col, v, st in [("A", number, code), ("D", client, text), ("E", cui, code), ("F", city, text),
                           ("J", currency, text)]:
            check_cell(book, ws, f"{col}{r}", v or None, "s" if v else "empty", st(shaded))
        for col, v in [("B", issued), ("C", due)]:
            check_cell(book, ws, f"{col}{r}", v, "d", text(shaded))
        for col, v in [("G", net), ("H", vat), ("I", total)]:
            check_cell(book, ws, f"{col}{r}", v, "n", amount(shaded))
        check_cell(book, ws, f"K{r}", status, "s", status_style)
    for col in "ABCDEFGHIJK":
        check_cell(book, ws, f"{col}{6 + n}", None, "empty")
    check_cell(book, ws, f"A{total_row}", "TOTAL", "s", TOTAL_LABEL)
    for col, v in zip("GHI", totals):
        check_cell(book, ws, f"{col}{total_row}", v, "n", TOTAL_AMOUNT)


def declaration_tables(folder):
    book = "declaration-tables.xlsx"
    wb = openpyxl.load_workbook(folder / book)
    if wb.sheetnames != ["Declarație"]:
        fail(book, "sheets", wb.sheetnames)
    ws = wb["Declarație"]
    if ws.max_row != 8:  # before any cell is looked at (a look makes the cell)
        fail(book, "rows", f"last row {ws.max_row} != 8 (row 9 is the empty one after the second table)")
    title = {"size": 12, "bold": True, "color": NAVY}
    header = {"size": 10, "bold": True, "color": "FFFFFF", "fill": NAVY, "border": ("thin", NAVY)}
    plain = {"size": 10, "border": ("hair", "E5E7EB")}
    number = dict(plain, align="right")
    check_cell(book, ws, "A1", "Celule", "s", title)
    for col, h in zip("ABC", ["Valoare", "Tip", "Notă"]):
        check_cell(book, ws, f"{col}2", h, "s", header)
    cells = [("A", 0, "n"), ("B", 42, "n"), ("C", -3.5, "n"), ("D", 12345678901, "n"), ("E", "007", "s"),
             ("F", "0.5", "s"), ("G", "1e5", "s"), ("H", "+5", "s"), ("I", "123456789012", "s"), ("J", "inf", "s"),
             ("K", "NaN", "s")]
    for col, v, kind in cells:
        check_cell(book, ws, f"{col}3", v, kind, number if kind == "n" else plain)
    check_cell(book, ws, "L3", None, "empty", plain)  # an empty text keeps its style
    check_cell(book, ws, "A4", "a", "s", plain)
    check_cell(book, ws, "B4", 1, "n", number)
    check_cell(book, ws, "A5", "b", "s", plain)
    for col in "ABC":
        check_cell(book, ws, f"{col}6", None, "empty")
    check_cell(book, ws, "A7", "Gol", "s", title)
    for col, h in zip("ABCDE", "ABCDE"):
        check_cell(book, ws, f"{col}8", h, "s", header)
    check_cell(book, ws, "A9", None, "empty")
    for col in "ABCDE":
        check_width(book, ws, col, 20)
    if width_of(ws, "F") is not None:
        fail(book, "column F", "has a width of its own")
    if ws.freeze_panes is not None:
        fail(book, "pane", ws.freeze_panes)
    if ws.merged_cells.ranges:
        fail(book, "merges", ws.merged_cells.ranges)


def payroll_register(folder):
    """The month's payroll register: title block, headers, a row per employee
    (sorted by name) and the TOTAL of the month's figures."""
    book = "payroll-register.xlsx"
    wb = openpyxl.load_workbook(folder / book)
    if wb.sheetnames != ["Stat de salarii"]:
        fail(book, "sheets", wb.sheetnames)
    ws = wb["Stat de salarii"]
    if ws.max_row != 8:  # before any cell is looked at (a look makes the cell)
        fail(book, "rows", f"last row {ws.max_row} != 8")
    check_cell(book, ws, "A1", "Stat de salarii — Alfa SRL (RO12345674) · septembrie 2026", "s", TITLE)
    # Made at 10:00 UTC, noon in Bucharest: the sheet tells Romania's time.
    check_cell(book, ws, "A2", "Generat la 15.12.2026 12:00 · 2 salariați · 22 zile lucrătoare · sume în lei", "s",
               SUBTITLE)
    check_cell(book, ws, "A3", "Înregistrat în contabilitate: nota SALARII din 30.09.2026.", "s", SUBTITLE)
    merges = sorted(str(m) for m in ws.merged_cells.ranges)
    want = sorted(["A1:L1", "A2:L2", "A3:L3", "A8:D8"])
    if merges != want:
        fail(book, "merges", f"{merges} != {want}")
    check_merged_styles(book, folder / book, want)
    headers = ["Nr.", "Salariat", "CNP", "Zile lucrate", "Brut", "CAS", "CASS", "Impozit", "Net", "Rețineri",
               "Rest de plată", "CAM"]
    widths = [5, 28, 15, 8, 14, 13, 13, 13, 14, 13, 14, 13]
    cols = "ABCDEFGHIJKL"
    for col, h, w in zip(cols, headers, widths):
        check_cell(book, ws, f"{col}5", h, "s", HEADER_AMOUNT if col >= "E" else HEADER)
        check_width(book, ws, col, w)
    for r, h in [(1, 28), (2, 16), (3, 20), (5, 30), (6, 18), (7, 18), (8, 22)]:
        check_height(book, ws, r, h)
    if ws.freeze_panes != "A6":
        fail(book, "pane", f"{ws.freeze_panes} != A6")
    count = lambda shaded: dict(text(shaded), align="right", format="0")
    rows = [(1, "Ana Ionescu", "2850715123451", 22, [10000, 2500, 1000, 650, 5850, 500, 5350, 225]),
            (2, "Ion Popescu", "1800101123450", 22, [4325, 1081, 433, 195, 2616, 0, 2616, 97])]
    for i, (nr, name, cnp, days, figures) in enumerate(rows):
        r = 6 + i
        shaded = i % 2 == 0
        check_cell(book, ws, f"A{r}", nr, "n", count(shaded))
        check_cell(book, ws, f"B{r}", name, "s", text(shaded))
        # A CNP is a text: its thirteen digits stay as written.
        check_cell(book, ws, f"C{r}", cnp, "s", code(shaded))
        check_cell(book, ws, f"D{r}", days, "n", count(shaded))
        for col, v in zip(cols[4:], figures):
            check_cell(book, ws, f"{col}{r}", v, "n", amount(shaded))
    check_cell(book, ws, "A8", "TOTAL", "s", TOTAL_LABEL)
    for col, v in zip(cols[4:], [14325, 3581, 1433, 845, 8466, 500, 7966, 322]):
        check_cell(book, ws, f"{col}8", v, "n", TOTAL_AMOUNT)


def main():
    folder = Path(sys.argv[1])
    client = ("Alfa Construcții SA", "RO16341004", "Cluj-Napoca")
    register(folder, "register-three.xlsx", "Registru Facturi — Alfa SRL (RO12345674) · Cluj-Napoca", "3 facturi", [
        ("F-1", "2026-03-10", "2026-04-09", *client, 10.01, 1.9, 11.91, "RON", "✓ Validat", VALIDATED),
        ("F-2", "2026-03-05", "2026-04-04", "", "", "", -10.01, -0.95, -10.96, "RON", "În coadă", STATUS),
        ("F-3", "2026-03-01", "2026-03-31", *client, 100, 19, 119, "EUR fără curs", "✗ Respins", REJECTED),
    ], (0, 0.95, 0.95))
    register(folder, "register-period.xlsx", "Registru Facturi — Alfa SRL (RO12345674) · Cluj-Napoca",
             "Perioadă: 01.01.2025 — 31.01.2025 · 1 factură", [
                 ("F-1", "2025-01-31", "2025-02-28", "", "", "", 497.55, 94.53, 592.08, "EUR", "✓ Validat",
                  VALIDATED),
             ], (497.55, 94.53, 592.08))
    register(folder, "register-empty.xlsx", "Registru Facturi — Alfa SRL (RO12345674) · Cluj-Napoca",
             "Perioadă: 01.01.2024 — 31.01.2024 · 0 facturi", [], (0, 0, 0))
    declaration_tables(folder)
    payroll_register(folder)
    for f in failures:
        print(f)
    checked = len(list(folder.glob("*.xlsx")))
    print(f"workbook read-back: {checked} workbooks, {len(failures)} differences")
    sys.exit(1 if failures or checked < 5 else 0)


if __name__ == "__main__":
    main()
