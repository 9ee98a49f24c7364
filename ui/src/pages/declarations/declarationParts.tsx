// The building blocks of the Declarations page: the answers' shapes, the card, chips and
// key-value rows, the issues panel and the table of VAT groups.

import type { ReactNode } from "react";
import { Link } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { DataTable } from "../../components/kit";
import { tdClass } from "../../components/parts";
import type { Company } from "../../lib/api/companies";
import { formatMoney } from "../../lib/format";
import type { ReturnType } from "../../lib/declarationRules";

export type Group = { vatRate: string; vatCategory: string; base: string; vat: string; intraEuKind: string | null };
export type D300Result = {
  companyCui: string;
  periodFrom: string;
  periodTo: string;
  groups: Group[];
  totalBase: string;
  /** The sales groups' VAT. */
  salesVat: string;
  /** The return's collected VAT: the sales' and the self-assessed. */
  totalVat: string;
  invoiceCount: number;
  purchaseGroups: Group[];
  totalDeductibleBase: string;
  totalDeductibleVat: string;
  purchaseInvoiceCount: number;
  purchaseUnparsedCount: number;
  /** The VAT the company owes as buyer on its reverse-charge purchases, collected VAT as much as the sales'. */
  selfAssessedVat: string;
  /** Present when the period's return was filed: the figures it was filed with, and when (Unix seconds). */
  filedAt?: number;
  /** With `filedAt`: the filed return's result in whole lei, the VAT to pay (row 41) and the negative VAT left (row 42). */
  filedResult?: { payable: number; recoverable: number };
  /** The negative VAT the last return filed here carried forward (row 38); absent when none was. */
  carriedNegativeVat?: number;
  regColectataBaza: string;
  regColectataTva: string;
  regDedusaBaza: string;
  regDedusaTva: string;
};
export type Issue = { severity: string; code: string; message: string; hint: string; link?: string };
export type ExportResult = { path: string; written: boolean; dukAvailable: boolean; dukPassed: boolean; issues: Issue[] };
export type { Filing, Flow, Intrastat } from "../../lib/api/declarations";
export type CompanyWithRep = Company & { legalRepLastName?: string | null; legalRepFirstName?: string | null; legalRepFunction?: string | null };

export type Submission = {
  numeDeclar: string;
  prenumeDeclar: string;
  functieDeclar: string;
  caen: string;
  banca: string;
  cont: string;
  tipDecont: ReturnType;
  temei: number;
  depusReprezentant: boolean;
  bifaInterne: boolean;
  bifaCereale: boolean;
  bifaMob: boolean;
  bifaDisp: boolean;
  bifaCons: boolean;
  solicitRamb: boolean;
  nrEvid: string;
  proRata: number;
  /** Whole lei the books do not hold: rows 35, 36 and 39; row 38 only when no earlier return was filed here. */
  r35?: number | null;
  r36?: number | null;
  r38?: number | null;
  r39?: number | null;
};

export const money = (v: unknown) => formatMoney(v);
export const XML_FILTER = [{ name: "XML", extensions: ["xml"] }];

export function Chip({ tone, children, testId }: { tone: "red" | "amber" | "green" | "neutral"; children: ReactNode; testId?: string }) {
  const colours = {
    red: "bg-(--red-bg) text-(--red)",
    amber: "bg-(--amber-bg) text-(--amber)",
    green: "bg-(--green-bg) text-(--green)",
    neutral: "bg-(--accent-soft) text-(--text-dim)",
  }[tone];
  return (
    <span className={`px-2 py-0.5 rounded-full text-[11.5px] font-semibold ${colours}`} data-testid={testId}>
      {children}
    </span>
  );
}

export function Kv({ k, children }: { k: string; children: ReactNode }) {
  return (
    <div className="flex justify-between gap-3 text-[12.5px] py-0.5">
      <span className="text-(--text-dim)">{k}</span>
      <span className="text-right tabular-nums">{children}</span>
    </div>
  );
}

export function Card(props: { badge: string; title: string; desc: ReactNode; chip?: ReactNode; children?: ReactNode; actions: ReactNode; testId: string }) {
  return (
    <div className="card p-4 flex flex-col gap-2" data-testid={props.testId}>
      <div className="flex items-center gap-2">
        <span className="mono text-[11px] font-bold px-1.5 py-0.5 rounded bg-(--accent-soft)">{props.badge}</span>
        <strong className="flex-1 text-[14px]">{props.title}</strong>
        {props.chip}
      </div>
      <p className="m-0 text-[12.5px] text-(--text-dim)">{props.desc}</p>
      <div>{props.children}</div>
      <div className="flex flex-wrap gap-1.5 mt-auto">{props.actions}</div>
    </div>
  );
}

export function IssuesPanel({ issues, testId, children }: { issues: Issue[]; testId: string; children?: ReactNode }) {
  const { t } = useTranslation();
  return (
    <div className="card p-4 flex flex-col gap-2" data-testid={testId}>
      <strong>{t("shared.preflight.title")}</strong>
      {issues.map((issue, i) => (
        <div
          key={`${issue.code}-${i}`}
          className={`p-2.5 rounded-[8px] text-[12.5px] ${issue.severity === "error" ? "bg-(--red-bg) text-(--red)" : "bg-(--amber-bg) text-(--amber)"}`}
          data-code={issue.code}
        >
          <b>{issue.message}</b>
          {issue.hint ? <div className="mt-1">{issue.hint}</div> : null}
          {issue.link ? (
            <Link to={issue.link} className="mt-1 inline-block text-inherit font-semibold">
              {t("shared.preflight.openDocument")}
            </Link>
          ) : null}
        </div>
      ))}
      {children}
    </div>
  );
}


export const CATS: Record<string, string> = { S: "s", Z: "z", E: "e", AE: "ae", K: "k", G: "g", O: "o" };

export function GroupTable({ groups, totalBase, totalVat, totalLabel }: { groups: Group[]; totalBase: string; totalVat: string; totalLabel: string }) {
  const { t } = useTranslation();
  return (
    <DataTable
      rows={groups}
      rowKey={(_, i) => String(i)}
      columns={[
        { key: "rate", header: t("declarations.detail.table.rate"), cell: (g) => `${g.vatRate}%` },
        {
          key: "cat",
          header: t("declarations.detail.table.cat"),
          cell: (g) => <span title={CATS[g.vatCategory] ? t(`declarations.vatCat.${CATS[g.vatCategory]}`) : undefined}>{g.vatCategory}</span>,
        },
        { key: "base", header: t("declarations.detail.table.base"), align: "right", cell: (g) => money(g.base) },
        { key: "vat", header: t("declarations.detail.table.vat"), align: "right", cell: (g) => money(g.vat) },
      ]}
      // The totals are the declaration's own; their label spans the first two columns.
      foot={
        <tr>
          <td className={tdClass} colSpan={2}>
            <b>{totalLabel}</b>
          </td>
          <td className={`${tdClass} text-right tabular-nums`}>
            <b>{money(totalBase)}</b>
          </td>
          <td className={`${tdClass} text-right tabular-nums`}>
            <b>
              {t("declarations.common.vat")} {money(totalVat)}
            </b>
          </td>
        </tr>
      }
    />
  );
}
