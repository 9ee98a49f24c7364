// The XML viewer's document: the text read into a tree of elements, the profile that names
// its fields (a declaration by its root element, an e-invoice, a SAF-T file) and the model
// each view draws: labelled sections and tables, the invoice, the SAF-T summary, or a plain
// tree of any other XML. Pure: no DOM, so every rule is tested on its own.

import { formatQuantity } from "./format";
import { DICTIONARIES, type Dictionary, type Field } from "./xmlDictionaries";

export type XNode = { name: string; local: string; attrs: [string, string][]; children: XNode[]; text: string };

const ENTITY: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };

function decode(text: string): string {
  return text.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (whole, code: string) => {
    if (code[0] === "#") {
      const n = code[1] === "x" || code[1] === "X" ? parseInt(code.slice(2), 16) : parseInt(code.slice(1), 10);
      return Number.isFinite(n) ? String.fromCodePoint(n) : whole;
    }
    return ENTITY[code.toLowerCase()] ?? whole;
  });
}

const local = (name: string) => name.slice(name.indexOf(":") + 1);

/** The document as a tree of elements; null when it is no well-formed XML. */
export function parseXmlTree(xml: string): XNode | null {
  const text = xml.replace(/^\uFEFF/, "");
  const stack: XNode[] = [];
  let root: XNode | null = null;
  const TOKEN = /<!--[\s\S]*?-->|<!\[CDATA\[([\s\S]*?)\]\]>|<\?[\s\S]*?\?>|<![^>]*>|<\/\s*([^\s>]+)\s*>|<([^\s/>!?]+)((?:\s+[^\s=/>]+\s*=\s*(?:"[^"]*"|'[^']*'))*)\s*(\/?)>|([^<]+)|(<)/g;
  for (const m of text.matchAll(TOKEN)) {
    const [, cdata, closing, opening, attrText, selfClosing, chars, stray] = m;
    if (stray !== undefined) return null;
    if (chars !== undefined || cdata !== undefined) {
      const value = cdata ?? decode(chars!);
      if (stack.length > 0) stack[stack.length - 1].text += value;
      else if (value.trim() !== "") return null;
      continue;
    }
    if (closing !== undefined) {
      const top = stack.pop();
      if (!top || top.name !== closing) return null;
      continue;
    }
    if (opening === undefined) continue;
    if (root && stack.length === 0) return null;
    const attrs: [string, string][] = [];
    for (const a of (attrText ?? "").matchAll(/([^\s=/>]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g)) attrs.push([a[1], decode(a[2] ?? a[3] ?? "")]);
    const node: XNode = { name: opening, local: local(opening), attrs, children: [], text: "" };
    if (stack.length > 0) stack[stack.length - 1].children.push(node);
    else root = node;
    if (selfClosing !== "/") stack.push(node);
  }
  return stack.length === 0 ? root : null;
}

/** The attributes that are data: namespace declarations never count. */
export function dataAttrs(n: XNode): [string, string][] {
  return n.attrs.filter(([name]) => name !== "xmlns" && !name.startsWith("xmlns:"));
}

function* descendants(n: XNode): Generator<XNode> {
  for (const c of n.children) {
    yield c;
    yield* descendants(c);
  }
}

/** The root when its local name matches, else the descendants with that local name, in document order. */
export function elementsNamed(root: XNode, name: string): XNode[] {
  if (root.local === name) return [root];
  return [...descendants(root)].filter((n) => n.local === name);
}

function first(root: XNode | undefined, name: string): XNode | undefined {
  if (!root) return undefined;
  if (root.local === name) return root;
  for (const n of descendants(root)) if (n.local === name) return n;
  return undefined;
}

const childText = (n: XNode | undefined, name: string) => first(n, name)?.text.trim() ?? "";

// ---- profiles -----------------------------------------------------------------------------

export type Section = { match: string; title: string; form: "kv" | "table"; fields?: string[] };
export type Profile = { key: string; title: string; root: string; sections: Section[] };

const kv = (match: string, title: string, fields?: string[]): Section => ({ match, title, form: "kv", fields });
const table = (match: string, title: string, fields?: string[]): Section => ({ match, title, form: "table", fields });

export const PROFILES: Profile[] = [
  {
    key: "D205",
    title: "Declarația 205 — informativă privind impozitul reținut la sursă (dividende)",
    root: "declaratie205",
    sections: [
      kv("declaratie205", "Declarant"),
      kv("sect_II", "Recapitulație (dividende)"),
      table("benef", "Beneficiari", ["id_inreg", "cifR", "den1", "Rezid", "tip_plata", "baza1", "imp1", "divid_D", "divid_P"]),
    ],
  },
  { key: "INVOICE", title: "Factură electronică (RO e-Factura)", root: "Invoice", sections: [] },
  {
    key: "D112",
    title: "Declarația 112 — contribuții sociale și impozit pe venit",
    root: "declaratieUnica",
    sections: [
      kv("declaratieUnica", "Declarant"),
      kv("angajator", "Angajator"),
      table("angajatorA", "Obligații de plată", ["A_codOblig", "A_datorat", "A_deductibil", "A_scutit", "A_plata"]),
      kv("angajatorB", "Total asigurați"),
      kv("angajatorC4", "Contribuție asigurătorie de muncă (CAM)"),
      table("asigurat", "Asigurați", ["idAsig", "cnpAsig", "numeAsig", "prenAsig", "dataAng", "Timp_E3"]),
      table("asiguratA", "Contribuții (pe asigurat)", ["A_1", "A_sal2", "A_8", "A_13", "A_14", "A_11", "A_12", "A_5"]),
      table("asiguratE3", "Impozit pe venit (pe asigurat)", ["E3_8", "E3_9", "E3_12", "E3_14", "E3_15", "E3_16"]),
    ],
  },
  {
    key: "D300",
    title: "Decont de taxă pe valoarea adăugată (D300)",
    root: "declaratie300",
    sections: [
      kv("declaratie300", "Antet și date de identificare", [
        "luna", "an", "depusReprezentant", "bifa_interne", "temei", "nume_declar", "prenume_declar", "functie_declar", "cui", "den", "adresa",
        "banca", "cont", "caen", "tip_decont", "pro_rata", "bifa_cereale", "bifa_mob", "bifa_disp", "bifa_cons", "solicit_ramb", "nr_evid",
      ]),
      kv("declaratie300", "TVA colectată", [
        "R1_1", "R9_1", "R9_2", "R10_1", "R10_2", "R11_1", "R11_2", "R12_1", "R12_2", "R12_1_1", "R12_1_2", "R12_2_1", "R12_2_2", "R13_1",
        "R16_1", "R16_2", "R17_1", "R17_2",
      ]),
      kv("declaratie300", "TVA deductibilă", [
        "R5_1", "R5_2", "R7_1", "R7_2", "R7_1_1", "R7_1_2", "R18_1", "R18_2", "R20_1", "R20_2", "R20_1_1", "R20_1_2", "R22_1", "R22_2",
        "R23_1", "R23_2", "R25_1", "R25_2", "R25_1_1", "R25_1_2", "R25_2_1", "R25_2_2", "R27_1", "R27_2", "R28_2",
      ]),
      kv("declaratie300", "Regularizări (cote vechi)", ["R30_1", "R30_2"]),
      kv("declaratie300", "Totaluri și solduri", ["R32_2", "R33_2", "R34_2", "R37_2", "R40_2", "R41_2", "R42_2", "totalPlata_A"]),
    ],
  },
  {
    key: "D390",
    title: "Declarație recapitulativă VIES (D390)",
    root: "declaratie390",
    sections: [
      kv("declaratie390", "Antet și date contribuabil"),
      kv("rezumat", "Rezumat — totaluri pe coduri"),
      table("operatie", "Operațiuni intracomunitare", ["tip", "tara", "codO", "denO", "baza"]),
    ],
  },
  {
    key: "D394",
    title: "Declarația 394 — livrări/achiziții pe teritoriul național",
    root: "declaratie394",
    sections: [
      kv("declaratie394", "Antet și identificare"),
      kv("informatii", "Rezumat general"),
      table("rezumat1", "Rezumat pe tip partener și cotă"),
      table("detaliu", "Detalii art. 331"),
      table("rezumat2", "Rezumat pe cotă TVA"),
      table("serieFacturi", "Serii de facturi"),
      table("op1", "Operațiuni pe partener"),
      table("op11", "Detalii operațiuni art. 331"),
    ],
  },
  { key: "D406", title: "Rezumat pre-depunere SAF-T (D406)", root: "AuditFile", sections: [] },
  {
    key: "ETRANSPORT",
    title: "Declarație RO e-Transport (UIT)",
    root: "eTransport",
    sections: [
      kv("eTransport", "Declarant"),
      kv("notificare", "Notificare"),
      table("bunuriTransportate", "Bunuri transportate", [
        "codScopOperatiune", "codTarifar", "denumireMarfa", "cantitate", "codUnitateMasura", "greutateNeta", "greutateBruta", "valoareLeiFaraTva",
      ]),
      kv("partenerComercial", "Partener comercial"),
      kv("dateTransport", "Date transport"),
      table("locatie", "Locații traseu (start / final)", ["codJudet", "denumireStrada", "numar", "codPostal", "alteInfo", "codPtf", "codBirouVamal"]),
      table("documenteTransport", "Documente de transport", ["tipDocument", "numarDocument", "dataDocument"]),
    ],
  },
];

/** The profile of a document: asked for by key (docKey, else declKind), else found by its root element. */
export function profileFor(root: XNode | null, docKey?: string | null, declKind?: string | null): Profile | null {
  const asked = docKey || declKind;
  if (asked) {
    const p = PROFILES.find((x) => x.key === asked);
    if (p) return p;
  }
  if (!root) return null;
  return PROFILES.find((p) => p.root === root.local) ?? null;
}

// ---- values -----------------------------------------------------------------------------

const MONTHS = ["Ianuarie", "Februarie", "Martie", "Aprilie", "Mai", "Iunie", "Iulie", "August", "Septembrie", "Octombrie", "Noiembrie", "Decembrie"];
const MONTHS_LOWER = MONTHS.map((m) => m.toLowerCase());

function grouped(n: number, decimals: number): string {
  return new Intl.NumberFormat("ro-RO", { minimumFractionDigits: decimals, maximumFractionDigits: decimals, useGrouping: true }).format(n);
}

/** A stored day in words ("5 martie 2026"); anything else unchanged. */
export function longDate(value: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(value.trim());
  if (!m || Number(m[2]) < 1 || Number(m[2]) > 12) return value;
  return `${Number(m[3])} ${MONTHS_LOWER[Number(m[2]) - 1]} ${m[1]}`;
}

export function fieldOf(profile: Profile | null, attr: string): Field {
  const own: Dictionary | undefined = profile ? DICTIONARIES[profile.key] : undefined;
  const generic = DICTIONARIES.generic;
  return { ...(generic[attr] ?? {}), ...(own?.[attr] ?? {}) };
}

export const labelOf = (profile: Profile | null, attr: string) => fieldOf(profile, attr).label ?? attr;

/** A value as its field's format writes it. */
export function formatField(field: Field, raw: string): string {
  const value = raw.trim();
  const n = Number(value);
  switch (field.format) {
    case "money_lei":
      return value !== "" && Number.isFinite(n) ? `${grouped(n, 0)} lei` : value;
    case "money2":
      return value !== "" && Number.isFinite(n) ? grouped(n, 2) : value;
    case "date":
      return longDate(value);
    case "month":
      return Number.isInteger(n) && n >= 1 && n <= 12 && value !== "" ? MONTHS[n - 1] : value;
    case "enum":
      return field.values?.[value] ?? value;
    default:
      return value;
  }
}

const isMoney = (f: Field) => f.format === "money_lei" || f.format === "money2";

// ---- the profile view -------------------------------------------------------------------

export type KvBlock = { kind: "kv"; title: string; rows: { label: string; value: string }[] };
export type TableBlock = { kind: "table"; title: string; columns: { label: string; money: boolean }[]; rows: string[][] };
export type Block = KvBlock | TableBlock;

export function profileBlocks(root: XNode, profile: Profile): Block[] {
  const out: Block[] = [];
  const covered = new Set(profile.sections.map((s) => s.match));
  for (const s of profile.sections) {
    if (s.form === "kv") {
      const el = first(root, s.match);
      if (!el) continue;
      const attrs = new Map(dataAttrs(el));
      const names = s.fields ?? [...attrs.keys()];
      const rows = names.filter((a) => attrs.has(a)).map((a) => ({ label: labelOf(profile, a), value: formatField(fieldOf(profile, a), attrs.get(a)!) }));
      if (rows.length > 0) out.push({ kind: "kv", title: s.title, rows });
    } else {
      const els = elementsNamed(root, s.match);
      if (els.length === 0) continue;
      out.push(tableOf(profile, els, s.title, s.fields));
    }
  }
  // What no section covers, grouped by name, as tables of their own.
  const extra = new Map<string, XNode[]>();
  for (const n of descendants(root)) {
    if (covered.has(n.local) || n.local === profile.root || dataAttrs(n).length === 0) continue;
    extra.set(n.local, [...(extra.get(n.local) ?? []), n]);
  }
  for (const [name, els] of extra) out.push(tableOf(profile, els, name));
  return out;
}

function tableOf(profile: Profile | null, els: XNode[], title: string, fields?: string[]): TableBlock {
  const names: string[] = fields ? [...fields] : [];
  if (!fields) for (const e of els) for (const [a] of dataAttrs(e)) if (!names.includes(a)) names.push(a);
  return {
    kind: "table",
    title: els.length > 1 ? `${title} (${els.length})` : title,
    columns: names.map((a) => ({ label: labelOf(profile, a), money: isMoney(fieldOf(profile, a)) })),
    rows: els.map((e) => {
      const attrs = new Map(dataAttrs(e));
      return names.map((a) => (attrs.has(a) ? formatField(fieldOf(profile, a), attrs.get(a)!) : ""));
    }),
  };
}

// ---- the invoice view ---------------------------------------------------------------------

const UNITS: Record<string, string> = {
  C62: "buc", H87: "buc", PCE: "buc", NAR: "buc", XPP: "buc", SET: "set", HUR: "oră", DAY: "zi", MON: "lună", ANN: "an", KGM: "kg",
  MTR: "m", LTR: "l", MTK: "m²", MTQ: "m³", KWH: "kWh", TNE: "tonă",
};
/** The unit of a UBL line as the screens write it ("kg" for KGM, "buc" for C62); an unknown code as it is. */
export function unitText(code: string | null | undefined): string {
  const c = (code ?? "").trim();
  return UNITS[c.toUpperCase()] ?? c;
}

const TYPES: Record<string, string> = { "380": "Factură", "381": "Notă de credit (storno)", "384": "Factură corectată", "389": "Autofactură" };

export function vatCategoryText(code: string, percent: string): string {
  const p = percent.trim();
  switch (code.trim()) {
    case "S":
      return p ? `${p}%` : "TVA standard";
    case "Z":
      return "0% (cotă zero)";
    case "E":
      return "0% (scutit)";
    case "AE":
      return "0% (taxare inversă)";
    case "K":
      return "0% (intracomunitar)";
    case "G":
      return "0% (export)";
    case "O":
      return "0% (în afara sferei)";
    default:
      return p ? `${p}%` : code;
  }
}

function amount(value: string, currency: string): string {
  const n = Number(value.trim());
  if (value.trim() === "" || !Number.isFinite(n)) return value;
  return `${grouped(n, 2)}${currency ? ` ${currency}` : ""}`;
}

/** A quantity of the file in the Romanian form, every digit it has kept
 * (6.500 gives 6,5; 12345.25 gives 12.345,25); text that is no number as it is. */
export function xmlQuantity(value: string): string {
  const v = value.trim();
  const m = /^(-?)(\d+)(?:\.(\d*))?$/.exec(v);
  if (!m) return v;
  const whole = m[2].replace(/^0+(?=\d)/, "").replace(/\B(?=(\d{3})+(?!\d))/g, ".");
  const fraction = (m[3] ?? "").replace(/0+$/, "");
  return `${m[1]}${whole}${fraction ? `,${fraction}` : ""}`;
}

export type Party = { title: string; name: string; code: string; street: string; place: string };
export type InvoiceView = {
  heading: string;
  parties: Party[];
  facts: { label: string; value: string }[];
  lines: { no: string; name: string; description: string; qty: string; unit: string; price: string; vat: string; net: string }[];
  vat: { rate: string; base: string; vat: string }[];
  totals: { label: string; value: string }[];
  notes: string[];
};

function party(title: string, p: XNode | undefined): Party {
  const name = childText(first(p, "PartyLegalEntity"), "RegistrationName") || childText(first(p, "PartyName"), "Name") || "—";
  const vatId = childText(first(p, "PartyTaxScheme"), "CompanyID");
  const legalId = childText(first(p, "PartyLegalEntity"), "CompanyID");
  const address = first(p, "PostalAddress");
  const place = [childText(address, "CityName"), childText(address, "CountrySubentity"), childText(first(address, "Country"), "IdentificationCode")].filter((x) => x).join(", ");
  return { title, name, code: vatId ? `CIF: ${vatId}` : legalId ? `CUI: ${legalId}` : "", street: childText(address, "StreetName"), place };
}

/** The invoice drawn from a UBL document; null when its root is no invoice or credit note. */
export function invoiceView(root: XNode): InvoiceView | null {
  if (root.local !== "Invoice" && root.local !== "CreditNote") return null;
  const direct = (name: string) => root.children.find((c) => c.local === name);
  const currency = direct("DocumentCurrencyCode")?.text.trim() ?? "";
  const number = direct("ID")?.text.trim() ?? "";
  const typeCode = (direct("InvoiceTypeCode") ?? direct("CreditNoteTypeCode"))?.text.trim() ?? "";
  const lines = root.children
    .filter((c) => c.local === "InvoiceLine" || c.local === "CreditNoteLine")
    .map((l, i) => {
      const item = first(l, "Item");
      const tax = first(item, "ClassifiedTaxCategory");
      const qtyNode = l.children.find((c) => c.local === "InvoicedQuantity" || c.local === "CreditedQuantity");
      const unit = qtyNode?.attrs.find(([a]) => a === "unitCode")?.[1] ?? "";
      const name = childText(item, "Name");
      const description = childText(item, "Description");
      return {
        no: l.children.find((c) => c.local === "ID")?.text.trim() || String(i + 1),
        name,
        description: description && description !== name ? description : "",
        qty: xmlQuantity(qtyNode?.text ?? ""),
        unit: UNITS[unit] ?? unit,
        price: amount(childText(first(l, "Price"), "PriceAmount"), currency),
        vat: vatCategoryText(childText(tax, "ID"), childText(tax, "Percent")),
        net: amount(l.children.find((c) => c.local === "LineExtensionAmount")?.text ?? "", currency),
      };
    });
  const taxTotals = root.children.filter((c) => c.local === "TaxTotal");
  const withSubtotals = taxTotals.find((t) => t.children.some((c) => c.local === "TaxSubtotal")) ?? taxTotals[0];
  const vat = (withSubtotals?.children ?? [])
    .filter((c) => c.local === "TaxSubtotal")
    .map((s) => {
      const cat = first(s, "TaxCategory");
      return {
        rate: vatCategoryText(childText(cat, "ID"), childText(cat, "Percent")),
        base: amount(s.children.find((c) => c.local === "TaxableAmount")?.text ?? "", currency),
        vat: amount(s.children.find((c) => c.local === "TaxAmount")?.text ?? "", currency),
      };
    });
  const money = direct("LegalMonetaryTotal");
  const direct2 = (n: XNode | undefined, name: string) => n?.children.find((c) => c.local === name)?.text.trim() ?? "";
  return {
    heading: `Factură electronică (RO e-Factura)${number ? ` · ${number}` : ""}`,
    parties: [party("VÂNZĂTOR", first(direct("AccountingSupplierParty"), "Party")), party("CUMPĂRĂTOR", first(direct("AccountingCustomerParty"), "Party"))],
    facts: [
      { label: "Nr. factură", value: number || "—" },
      { label: "Tip", value: TYPES[typeCode] ?? (typeCode || "—") },
      { label: "Data emiterii", value: direct("IssueDate") ? longDate(direct("IssueDate")!.text.trim()) : "—" },
      { label: "Data scadenței", value: direct("DueDate") ? longDate(direct("DueDate")!.text.trim()) : "—" },
      { label: "Monedă", value: currency || "—" },
    ],
    lines,
    vat,
    totals: [
      { label: "Total fără TVA", value: amount(direct2(money, "TaxExclusiveAmount") || direct2(money, "LineExtensionAmount"), currency) },
      { label: "TVA", value: amount(direct2(withSubtotals, "TaxAmount"), currency) },
      { label: "Total de plată", value: amount(direct2(money, "PayableAmount") || direct2(money, "TaxInclusiveAmount"), currency) },
    ],
    notes: root.children.filter((c) => c.local === "Note").map((n) => n.text.trim()).filter((n) => n !== ""),
  };
}

// ---- the SAF-T summary ------------------------------------------------------------------

export type SaftView = {
  heading: string;
  company: { name: string; cui: string; vat: string; address: string };
  period: string;
  rows: { label: string; value: string }[];
  ledger: { label: string; value: string }[] | null;
  sections: { name: string; count: string; values: string }[];
  masters: { label: string; count: number }[];
  verdict: "blocking" | "check" | "ready";
};

const two = (v: string) => (Number.isFinite(Number(v)) && v.trim() !== "" ? grouped(Number(v), 2) : v);

export function saftView(root: XNode): SaftView | null {
  if (root.local !== "AuditFile") return null;
  const header = first(root, "Header");
  const comment = childText(header, "HeaderComment");
  const type = comment === "L" ? "D406 lunar/trimestrial" : comment === "A" ? "D406 Active (anual)" : "SAF-T";
  const company = first(header, "Company");
  const address = first(company, "Address");
  const cui = childText(company, "RegistrationNumber");
  const vatNo = childText(first(company, "TaxRegistration"), "TaxRegistrationNumber");
  const selection = first(header, "SelectionCriteria");
  const start = childText(selection, "SelectionStartDate");
  const end = childText(selection, "SelectionEndDate");
  const country = childText(address, "Country") || childText(company, "Country");
  const currency = childText(header, "DefaultCurrencyCode");
  const gl = first(root, "GeneralLedgerEntries");
  const count = (n: XNode | undefined, name: string) => n?.children.find((c) => c.local === name)?.text.trim() ?? "";
  const glCount = count(gl, "NumberOfEntries");
  const debit = count(gl, "TotalDebit");
  const credit = count(gl, "TotalCredit");
  let balanced = true;
  let ledger: SaftView["ledger"] = null;
  if (gl && glCount !== "") {
    const d = Number(debit);
    const c = Number(credit);
    const difference = !Number.isFinite(d) || !Number.isFinite(c) || debit === "" || credit === "" ? "Nevalidă ✗" : Math.abs(d - c) < 0.01 ? "Echilibrat ✓" : `${grouped(d - c, 2)} ✗`;
    balanced = difference === "Echilibrat ✓";
    ledger = [
      { label: "Nr. linii GL", value: glCount },
      { label: "Total debit", value: two(debit) },
      { label: "Total credit", value: two(credit) },
      { label: "Diferență", value: difference },
    ];
  }
  const sections: SaftView["sections"] = [];
  for (const [tag, name] of [["SalesInvoices", "Facturi vânzări"], ["PurchaseInvoices", "Facturi cumpărări"], ["Payments", "Plăți / încasări"]] as const) {
    const s = first(root, tag);
    if (!s || count(s, "NumberOfEntries") === "") continue;
    sections.push({ name, count: count(s, "NumberOfEntries"), values: `Total debit: ${two(count(s, "TotalDebit"))} · Total credit: ${two(count(s, "TotalCredit"))}` });
  }
  const goods = first(root, "MovementOfGoods");
  if (goods && count(goods, "NumberOfMovementLines") !== "")
    sections.push({
      name: "Mișcări de stoc",
      count: count(goods, "NumberOfMovementLines"),
      values: `Cant. intrată: ${formatQuantity(count(goods, "TotalQuantityReceived"))} · Cant. ieșită: ${formatQuantity(count(goods, "TotalQuantityIssued"))}`,
    });
  const assets = first(root, "AssetTransactions");
  if (assets && count(assets, "NumberOfAssetTransactions") !== "") sections.push({ name: "Tranzacții mijloace fixe", count: count(assets, "NumberOfAssetTransactions"), values: "—" });
  const masterFiles = first(root, "MasterFiles");
  const masters = (
    [
      ["Conturi", "Account"],
      ["Clienți", "Customer"],
      ["Furnizori", "Supplier"],
      ["Coduri TVA", "TaxTableEntry"],
      ["Unități de măsură", "UOMTableEntry"],
      ["Produse", "Product"],
      ["Mijloace fixe", "Asset"],
    ] as const
  )
    .map(([label, tag]) => ({ label, count: masterFiles ? elementsNamed(masterFiles, tag).length : 0 }))
    .filter((m) => m.count > 0);
  const taxEntries = masterFiles ? elementsNamed(masterFiles, "TaxTableEntry").length : 0;
  const salesCount = Number(count(first(root, "SalesInvoices"), "NumberOfEntries") || "0");
  const blocking = cui === "" || country !== "RO" || currency !== "RON" || start === "" || end === "" || start > end || (ledger !== null && !balanced);
  const check = comment === "L" && ((ledger !== null && glCount === "0") || (salesCount > 0 && taxEntries === 0));
  return {
    heading: `Rezumat pre-depunere SAF-T (D406) · ${type}`,
    company: { name: childText(company, "Name") || "—", cui: cui || "—", vat: vatNo ? `Cod TVA: ${vatNo}` : "Neplătitor de TVA", address: [childText(address, "StreetName"), childText(address, "City"), childText(address, "PostalCode"), childText(address, "Region")].filter((x) => x).join(", ") },
    period: start || end ? `${longDate(start)} – ${longDate(end)}` : "—",
    rows: [
      { label: "Versiune schemă", value: childText(header, "AuditFileVersion") || "—" },
      { label: "Țară", value: country ? `${country}${country === "RO" ? "" : " ⚠"}` : "—" },
      { label: "Monedă", value: currency ? `${currency}${currency === "RON" ? "" : " ⚠"}` : "—" },
      { label: "Bază contabilă", value: childText(header, "TaxAccountingBasis") || "—" },
      { label: "Generat la", value: childText(header, "AuditFileDateCreated") ? longDate(childText(header, "AuditFileDateCreated")) : "—" },
      { label: "Software", value: [childText(header, "SoftwareID"), childText(header, "SoftwareVersion")].filter((x) => x).join(" ") || "—" },
    ],
    ledger,
    sections,
    masters,
    verdict: blocking ? "blocking" : check ? "check" : "ready",
  };
}

export const VERDICT_TEXT: Record<SaftView["verdict"], string> = {
  blocking: "Blocant — verificați câmpurile marcate",
  check: "De verificat — vezi avertismentele",
  ready: "Gata de depunere",
};
