// Small pieces of the ledger page: amount cells, account-code tags inside texts, the cards
// of the closings tab and the loading query of a tab.

import type { ReactNode } from "react";
import { formatMoney } from "../../lib/format";
import { isNil, type Month } from "./ledgerRules";

export const th = "px-2 py-2 border-b border-b-(--border) text-left font-semibold text-[12px] text-(--text-dim) whitespace-nowrap";
export const thNum = `${th} text-right`;
export const td = "px-2 py-1.5 border-b border-b-(--border) align-top text-[12.5px]";
export const tdNum = `${td} text-right tabular-nums whitespace-nowrap`;
export const table = "w-full border-collapse";
// The trial balance's eight amount columns sit closer together.
export const thTight = "px-1 py-2 border-b border-b-(--border) text-right font-semibold text-[12px] text-(--text-dim) whitespace-nowrap last:pr-3";
export const tdTight = "px-1 py-1.5 border-b border-b-(--border) align-top text-[11.5px] text-right tabular-nums whitespace-nowrap last:pr-3";

/** An amount of a register or ledger row; below half a ban a muted dash. */
export function Amount({ value, strong }: { value: string; strong?: boolean }) {
  if (isNil(value)) return <span className="text-(--text-dim)">—</span>;
  return <span className={strong ? "font-semibold" : undefined}>{formatMoney(value)}</span>;
}

/** An account code shown as a tag. */
export function CodeTag({ children }: { children: ReactNode }) {
  return <code className="mono px-1.5 py-[1px] rounded-[4px] bg-(--accent-soft) text-[11.5px] whitespace-nowrap">{children}</code>;
}

/** A text whose account codes stand between <doc> and </doc>, with the codes as tags. */
export function WithCodes({ text }: { text: string }) {
  const parts = text.split(/<doc>(.*?)<\/doc>/g);
  return (
    <>
      {parts.map((part, i) => (i % 2 === 1 ? <CodeTag key={i}>{part}</CodeTag> : <span key={i}>{part}</span>))}
    </>
  );
}

/** A muted dash for an empty value. */
export function Dash() {
  return <span className="text-(--text-dim)">—</span>;
}

/** The loading query of a tab, now the ledger's queries' own; the tabs not yet asking through a named hook still reach it here. */
export { useLedgerTab as useTabQuery } from "../../lib/queries/ledger";

/** A card with its title, a chip at the right and its rows. */
export function GlCard(props: { title: ReactNode; chip?: ReactNode; testId?: string; children: ReactNode; muted?: boolean }) {
  return (
    <section className={`card p-4 gap-2.5 flex flex-col min-w-0 ${props.muted ? "opacity-70" : ""}`} data-testid={props.testId}>
      <div className="gap-2 flex items-center">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{props.title}</h3>
        {props.chip}
      </div>
      {props.children}
    </section>
  );
}

/** One row of a closings card: label with its accounts and note, the amount at the right. */
export function CardRow(props: { label: ReactNode; note?: ReactNode; value: ReactNode; strong?: boolean; testId?: string }) {
  return (
    <div className="py-1.5 gap-3 border-t border-t-(--border) flex items-baseline text-[13px]" data-testid={props.testId}>
      <div className="flex-1 min-w-0">
        <span className={props.strong ? "font-semibold" : undefined}>{props.label}</span>
        {props.note && <span className="ml-1.5 text-[12px] text-(--text-dim)">{props.note}</span>}
      </div>
      <div className={`mono tabular-nums whitespace-nowrap ${props.strong ? "font-bold" : ""}`}>{props.value}</div>
    </div>
  );
}

/** What every tab is given: the company, the month and its range, and the page's refresh. */
export type TabProps = {
  companyId: string;
  month: Month;
  periodFrom: string;
  periodTo: string;
  /** The month's name and year, "Martie 2025". */
  period: string;
  /** Part of every query key: raised after a posting so that each tab loads again. */
  refresh: number;
  onPosted: () => void;
  /** The register's search and page, and the partner chosen: page state that outlives a tab. */
  view: LedgerView;
  setView: (change: Partial<LedgerView>) => void;
};

/** What a tab keeps while the page stays open: the journal's search and page, the partner chosen (by its code,
 *  with its name for the card). */
export type LedgerView = { search: string; page: number; partnerCui: string; partnerName?: string };


