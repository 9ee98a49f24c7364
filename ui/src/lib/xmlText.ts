// The XML viewer's text work, without a DOM: the document laid out one element a line,
// indented by depth, and the places where a searched text occurs.

type Token = { kind: "open" | "close" | "empty" | "other" | "text"; text: string; name?: string };

const TOKEN = /<!--[\s\S]*?-->|<!\[CDATA\[[\s\S]*?\]\]>|<\?[\s\S]*?\?>|<![^>]*>|<\/[^>]*>|<[^>]*>|[^<]+|<[^>]*$/g;

function tokens(xml: string): Token[] {
  const out: Token[] = [];
  for (const match of xml.matchAll(TOKEN)) {
    const text = match[0];
    // Text, or a tag that never closes (a cut file), shown as it is.
    if (!text.startsWith("<") || !text.endsWith(">")) out.push({ kind: "text", text });
    else if (text.startsWith("<!--") || text.startsWith("<?") || text.startsWith("<!")) {
      // A CDATA section is content; the rest stands on a line of its own.
      out.push(text.startsWith("<![CDATA[") ? { kind: "text", text } : { kind: "other", text });
    } else if (text.startsWith("</")) out.push({ kind: "close", text, name: text.slice(2, -1).trim() });
    else if (text.endsWith("/>")) out.push({ kind: "empty", text });
    else out.push({ kind: "open", text, name: /^<([^\s/>]+)/.exec(text)?.[1] });
  }
  return out;
}

/**
 * One element a line, two spaces a level. An element that holds only text stays on its
 * line (`<cbc:ID>F-1</cbc:ID>`); whitespace between elements is dropped, the text inside
 * them is kept exactly. A text that is not well formed is laid out as far as it goes.
 */
export function indentXml(xml: string): string {
  const list = tokens(xml.replace(/^\uFEFF/, ""));
  const lines: string[] = [];
  let depth = 0;
  const pad = () => "  ".repeat(Math.max(0, depth));
  for (let i = 0; i < list.length; i++) {
    const token = list[i];
    if (token.kind === "text") {
      if (token.text.trim() === "") continue;
      lines.push(pad() + token.text.trim());
    } else if (token.kind === "open") {
      const next = list[i + 1];
      const after = list[i + 2];
      if (next?.kind === "text" && after?.kind === "close" && after.name === token.name) {
        lines.push(pad() + token.text + next.text + after.text);
        i += 2;
      } else if (next?.kind === "close" && next.name === token.name) {
        lines.push(pad() + token.text + next.text);
        i += 1;
      } else {
        lines.push(pad() + token.text);
        depth += 1;
      }
    } else if (token.kind === "close") {
      depth -= 1;
      lines.push(pad() + token.text);
    } else {
      lines.push(pad() + token.text);
    }
  }
  return lines.join("\n");
}

export type XmlMatch = { line: number; start: number; end: number };

/** Where `query` occurs in the lines, ignoring case and diacritics; an empty query finds nothing. */
export function findInLines(lines: readonly string[], query: string): XmlMatch[] {
  const needle = fold(query);
  if (needle === "") return [];
  const out: XmlMatch[] = [];
  lines.forEach((line, index) => {
    const hay = fold(line);
    let from = 0;
    for (;;) {
      const at = hay.indexOf(needle, from);
      if (at < 0) break;
      out.push({ line: index, start: at, end: at + needle.length });
      from = at + Math.max(1, needle.length);
    }
  });
  return out;
}

/** Lower case without diacritics, one character for one, so positions stay those of the line. */
export function fold(text: string): string {
  return [...text].map((c) => c.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase().slice(0, 1) || c).join("");
}

/** One table of the workbook the viewer exports: a section's fields and their values. */
export type XmlTable = { title: string; columns: string[]; rows: string[][] };

/**
 * The XML as tables: one per element that carries attributes or text-only children (its
 * path as title, "Câmp" and "Valoare" as columns, its attributes then its text children as
 * rows), in document order. A text that is not XML gives no table.
 */
export function xmlToTables(xml: string): XmlTable[] {
  const doc = new DOMParser().parseFromString(xml, "application/xml");
  if (doc.getElementsByTagName("parsererror").length > 0) return [];
  const tables: XmlTable[] = [];
  const walk = (el: Element, path: string) => {
    const title = path ? `${path} / ${el.localName}` : el.localName;
    const rows: string[][] = [];
    for (const a of Array.from(el.attributes)) if (a.name !== "xmlns" && !a.name.startsWith("xmlns:")) rows.push([a.name, a.value]);
    const children = Array.from(el.children);
    for (const c of children) if (c.children.length === 0 && c.attributes.length === 0) rows.push([c.localName, c.textContent ?? ""]);
    if (rows.length > 0) tables.push({ title, columns: ["Câmp", "Valoare"], rows });
    for (const c of children) if (c.children.length > 0 || c.attributes.length > 0) walk(c, title);
  };
  if (doc.documentElement) walk(doc.documentElement, "");
  return tables;
}
