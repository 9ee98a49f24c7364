// The XML viewer's readable document: a declaration as its labelled sections and tables, an
// e-invoice as an invoice, a SAF-T file as its pre-filing summary, any other XML as a tree.

import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { dataAttrs, invoiceView, profileBlocks, saftView, VERDICT_TEXT, type Block, type Profile, type XNode } from "../lib/xmlDocument";

const th = "px-2 py-1.5 text-left text-[11.5px] font-semibold text-(--text-dim) border-b border-(--border)";
const td = "px-2 py-1.5 text-[12.5px] border-b border-(--border) align-top";

function Kv({ title, rows }: { title: string; rows: { label: string; value: ReactNode }[] }) {
  return (
    <section className="xml-block gap-1 flex flex-col">
      <h3 className="m-0 text-[13.5px] font-semibold">{title}</h3>
      <table className="w-full border-collapse">
        <tbody>
          {rows.map((r, i) => (
            <tr key={i}>
              <td className={`${td} w-[45%] text-(--text-dim)`}>{r.label}</td>
              <td className={`${td} font-medium`}>{r.value}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

function Table({ title, columns, rows }: { title: string; columns: { label: string; money?: boolean }[]; rows: ReactNode[][] }) {
  return (
    <section className="xml-block gap-1 flex flex-col">
      <h3 className="m-0 text-[13.5px] font-semibold">{title}</h3>
      <div className="overflow-x-auto">
        <table className="w-full border-collapse">
          <thead>
            <tr>
              {columns.map((c, i) => (
                <th key={i} className={`${th} ${c.money ? "text-right" : ""}`}>
                  {c.label}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((r, i) => (
              <tr key={i}>
                {r.map((cell, j) => (
                  <td key={j} className={`${td} ${columns[j]?.money ? "text-right tabular-nums whitespace-nowrap" : ""}`}>
                    {cell}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}

function BlockView({ block }: { block: Block }) {
  return block.kind === "kv" ? <Kv title={block.title} rows={block.rows} /> : <Table title={block.title} columns={block.columns} rows={block.rows} />;
}

function Tree({ node, depth = 0 }: { node: XNode; depth?: number }) {
  const { t } = useTranslation();
  const groups = new Map<string, XNode[]>();
  for (const c of node.children) groups.set(c.name, [...(groups.get(c.name) ?? []), c]);
  const attrs = dataAttrs(node);
  return (
    <div className="gap-1.5 flex flex-col" style={{ marginLeft: depth > 0 ? 14 : 0 }}>
      <strong className="mono text-[12.5px]">{node.name}</strong>
      {(attrs.length > 0 || (node.children.length === 0 && node.text.trim() !== "")) && (
        <table className="border-collapse">
          <tbody>
            {attrs.map(([k, v]) => (
              <tr key={k}>
                <td className={`${td} mono text-(--text-dim)`}>{k}</td>
                <td className={td}>{v}</td>
              </tr>
            ))}
            {node.children.length === 0 && node.text.trim() !== "" && (
              <tr>
                <td className={`${td} text-(--text-dim)`}>{t("shared.xmlViewer.valueCol")}</td>
                <td className={td}>{node.text.trim()}</td>
              </tr>
            )}
          </tbody>
        </table>
      )}
      {[...groups.entries()].map(([name, members]) =>
        members.every((m) => m.children.length === 0) ? (
          <TreeLeaves key={name} name={name} members={members} />
        ) : (
          members.map((m, i) => <Tree key={`${name}-${i}`} node={m} depth={depth + 1} />)
        ),
      )}
    </div>
  );
}

function TreeLeaves({ name, members }: { name: string; members: XNode[] }) {
  const { t } = useTranslation();
  const columns: string[] = [];
  for (const m of members) for (const [k] of dataAttrs(m)) if (!columns.includes(k)) columns.push(k);
  const withText = members.some((m) => dataAttrs(m).length === 0 && m.text.trim() !== "");
  return (
    <div style={{ marginLeft: 14 }}>
      <Table
        title={members.length > 1 ? `${name} × ${members.length}` : name}
        columns={[...columns.map((c) => ({ label: c })), ...(withText ? [{ label: t("shared.xmlViewer.valueCol") }] : [])]}
        rows={members.map((m) => {
          const a = new Map(dataAttrs(m));
          return [...columns.map((c) => a.get(c) ?? ""), ...(withText ? [m.text.trim()] : [])];
        })}
      />
    </div>
  );
}

/** The document as the viewer draws it, for a parsed root and the profile chosen for it. */
export function XmlDocumentView({ root, profile }: { root: XNode; profile: Profile | null }) {
  if (profile?.key === "INVOICE") {
    const v = invoiceView(root);
    if (v)
      return (
        <article className="xml-doc gap-4 flex flex-col" data-testid="xml-doc-invoice">
          <h2 className="m-0 text-[16px]">{v.heading}</h2>
          <div className="gap-4 grid grid-cols-2">
            {v.parties.map((p) => (
              <section key={p.title} className="xml-block gap-0.5 flex flex-col text-[12.5px]">
                <span className="text-[11px] font-semibold text-(--text-dim)">{p.title}</span>
                <strong className="text-[13.5px]">{p.name}</strong>
                {p.code && <span className="mono">{p.code}</span>}
                {p.street && <span>{p.street}</span>}
                {p.place && <span>{p.place}</span>}
              </section>
            ))}
          </div>
          <Kv title="Factură" rows={v.facts} />
          <Table
            title="Linii factură"
            columns={[{ label: "Nr." }, { label: "Denumire" }, { label: "Cant.", money: true }, { label: "UM" }, { label: "Preț unitar", money: true }, { label: "Cotă TVA" }, { label: "Valoare netă", money: true }]}
            rows={v.lines.map((l) => [
              l.no,
              <>
                {l.name}
                {l.description && <span className="block text-[11.5px] text-(--text-dim)">{l.description}</span>}
              </>,
              l.qty,
              l.unit,
              l.price,
              l.vat,
              l.net,
            ])}
          />
          <Table title="Detalierea TVA" columns={[{ label: "Cotă" }, { label: "Bază", money: true }, { label: "TVA", money: true }]} rows={v.vat.map((x) => [x.rate, x.base, x.vat])} />
          <Kv title="Totaluri" rows={v.totals} />
          {v.notes.length > 0 && <Kv title="Mențiuni" rows={v.notes.map((n, i) => ({ label: String(i + 1), value: n }))} />}
        </article>
      );
  }
  if (profile?.key === "D406") {
    const v = saftView(root);
    if (v)
      return (
        <article className="xml-doc gap-4 flex flex-col" data-testid="xml-doc-saft">
          <h2 className="m-0 text-[16px]">{v.heading}</h2>
          <p
            className={`m-0 p-2.5 rounded-[8px] text-[13px] font-semibold ${v.verdict === "ready" ? "bg-(--green-bg,#dcfce7)" : v.verdict === "check" ? "bg-(--amber-bg)" : "bg-(--red-bg,#fee2e2)"}`}
            data-testid="saft-verdict"
          >
            {VERDICT_TEXT[v.verdict]}
          </p>
          <div className="gap-4 grid grid-cols-2">
            <Kv title="FIRMĂ" rows={[{ label: "Denumire", value: v.company.name }, { label: "CUI", value: v.company.cui }, { label: "TVA", value: v.company.vat }, { label: "Adresă", value: v.company.address || "—" }]} />
            <Kv title="PERIOADĂ" rows={[{ label: "Perioadă", value: v.period }, ...v.rows]} />
          </div>
          {v.ledger ? <Kv title="Balansare registru jurnal (GL)" rows={v.ledger} /> : <p className="m-0 text-[12.5px]">Nu se aplică (declarație anuală — fără jurnal GL).</p>}
          {v.sections.length > 0 && (
            <Table title="Totaluri de control pe secțiuni" columns={[{ label: "Secțiune" }, { label: "Nr.", money: true }, { label: "Valori" }]} rows={v.sections.map((s) => [s.name, s.count, s.values])} />
          )}
          {v.masters.length > 0 && <Kv title="Nomenclatoare" rows={v.masters.map((m) => ({ label: m.label, value: String(m.count) }))} />}
        </article>
      );
  }
  if (profile && profile.key !== "INVOICE" && profile.key !== "D406")
    return (
      <article className="xml-doc gap-4 flex flex-col" data-testid={`xml-doc-${profile.key.toLowerCase()}`}>
        <h2 className="m-0 text-[16px]">{profile.title}</h2>
        {profileBlocks(root, profile).map((b, i) => (
          <BlockView key={i} block={b} />
        ))}
      </article>
    );
  return (
    <article className="xml-doc" data-testid="xml-doc-tree">
      <Tree node={root} />
    </article>
  );
}
