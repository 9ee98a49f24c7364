// The tables of the VAT summary tab: the month's VAT by rate and category with its bars, and
// the month's issued invoices in lei as the books hold them.

import type { UseQueryResult } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { StatusChip } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import type { VatGroup, VatReport } from "../../lib/api/accounting";
import type { Invoice } from "../../lib/api/types";
import { formatMoney, parseAmount } from "../../lib/format";
import { amountInLei } from "./monthInvoices";
import { barWidth, categoryKey, shortDate } from "./tvaRules";

export function TvaGroups(props: { groups: VatGroup[]; report: UseQueryResult<VatReport>; loading: boolean; title: string; exporting: boolean; onExport: () => void }) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`reportsTabs.tva.${key}`, values);
  const largest = Math.max(0, ...props.groups.map((g) => parseAmount(g.vatAmount)));
  return (
    <div className="gap-4 flex items-start">
      <section className="card p-4 gap-3 flex flex-col flex-1 min-w-0" data-testid="tva-groups">
        <div className="gap-2 flex items-center">
          <h3 className="m-0 text-[14px] font-semibold flex-1">{props.title}</h3>
          <button type="button" className="btn" data-testid="tva-export" disabled={props.exporting || props.loading} onClick={props.onExport}>
            <Icon name="dl" />
            {props.exporting ? k("exporting") : k("exportCsv")}
          </button>
        </div>
        {props.loading ? (
          <p className="m-0 text-[13px] text-(--text-dim)">{k("loading")}</p>
        ) : props.report.isError ? (
          <QueryErrorPanel error={props.report.error} label={k("errorLabel")} onRetry={() => void props.report.refetch()} />
        ) : props.groups.length === 0 ? (
          <p className="m-0 text-[13px] text-(--text-dim)" data-testid="tva-empty">
            {k("empty")}
          </p>
        ) : (
          <table className="w-full border-collapse text-[13px]">
            <thead>
              <tr className="text-left text-(--text-dim)">
                <th className="p-2">{k("colRate")}</th>
                <th className="p-2">{k("colCategory")}</th>
                <th className="p-2 text-right">{k("colBase")}</th>
                <th className="p-2 text-right">{k("colVat")}</th>
                <th className="p-2 text-right">{k("colTotal")}</th>
              </tr>
            </thead>
            <tbody>
              {props.groups.map((g) => {
                const name = categoryKey(g.vatCategory);
                return (
                  <tr key={`${g.rate}-${g.vatCategory}`} className="border-t border-(--border)" data-testid="tva-group">
                    <td className="p-2">{g.rate}%</td>
                    <td className="p-2">{name ? `${g.vatCategory} — ${t(name)}` : g.vatCategory}</td>
                    <td className="p-2 text-right tabular-nums">{formatMoney(g.baseAmount)}</td>
                    <td className="p-2 text-right tabular-nums">{formatMoney(g.vatAmount)}</td>
                    <td className="p-2 text-right tabular-nums font-semibold">{formatMoney(parseAmount(g.baseAmount) + parseAmount(g.vatAmount))}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
        {props.report.data && props.groups.length > 0 ? (
          <p className="m-0 text-[12.5px] text-(--text-dim)" data-testid="tva-foot">
            {k("foot", { base: formatMoney(props.report.data.totalBase), vat: formatMoney(props.report.data.totalVat), total: formatMoney(props.report.data.totalAmount) })}
          </p>
        ) : null}
        {props.report.data && props.report.data.unconverted.length > 0 ? (
          <p className="m-0 text-[12.5px] text-(--amber)" data-testid="tva-unconverted">
            {k("unconverted", { count: props.report.data.unconverted.length, refs: props.report.data.unconverted.join(", ") })}
          </p>
        ) : null}
      </section>
      {props.groups.length > 0 ? (
        <section className="card p-4 gap-2 flex flex-col w-[320px] shrink-0" data-testid="tva-bars">
          <h3 className="m-0 text-[14px] font-semibold">{k("barsTitle")}</h3>
          {props.groups.map((g) => (
            <div key={`${g.rate}-${g.vatCategory}`} className="gap-1 flex flex-col text-[12.5px]">
              <div className="flex justify-between">
                <span>{g.rate}%</span>
                <span className="tabular-nums">{formatMoney(g.vatAmount)}</span>
              </div>
              <div className="h-2 bg-(--accent) rounded" style={{ width: `${barWidth(parseAmount(g.vatAmount), largest, 288)}px` }} />
            </div>
          ))}
        </section>
      ) : null}
    </div>
  );
}

export function TvaInvoices(props: { invoices: Invoice[]; loading: boolean; contactNames: Map<string, string>; title: string; report: VatReport | undefined }) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`reportsTabs.tva.${key}`, values);
  return (
    <section className="card p-4 gap-3 flex flex-col" data-testid="tva-invoices">
      <h3 className="m-0 text-[14px] font-semibold">{props.title}</h3>
      {props.loading ? (
        <p className="m-0 text-[13px] text-(--text-dim)">{k("loading")}</p>
      ) : (
        <table className="w-full border-collapse text-[13px]">
          <thead>
            <tr className="text-left text-(--text-dim)">
              <th className="p-2">{k("colNumber")}</th>
              <th className="p-2">{k("colClient")}</th>
              <th className="p-2">{k("colDate")}</th>
              <th className="p-2">{k("colStatus")}</th>
              <th className="p-2 text-right">{k("colNet")}</th>
              <th className="p-2 text-right">{k("colVatRon")}</th>
              <th className="p-2 text-right">{k("colGross")}</th>
            </tr>
          </thead>
          <tbody>
            {props.invoices.map((i) => {
              // In lei as the books hold it; a draft is not in the books and shows dimmed.
              const lei = (v: string) => amountInLei(v, i.currency, i.exchangeRate);
              const foreign = (i.currency ?? "RON").toUpperCase() !== "RON";
              const cell = (v: string) => {
                const inLei = lei(v);
                return (
                  <>
                    {inLei === null ? "—" : formatMoney(inLei)}
                    {foreign && (
                      <span className="block text-[11px] text-(--text-dim)">
                        {formatMoney(v)} {i.currency}
                      </span>
                    )}
                  </>
                );
              };
              return (
                <tr key={i.id} className={`border-t border-(--border) ${i.status === "DRAFT" ? "text-(--text-dim)" : ""}`} data-testid="tva-invoice">
                  <td className="p-2 mono">{i.fullNumber}</td>
                  <td className="p-2">{props.contactNames.get(i.contactId) ?? "—"}</td>
                  <td className="p-2 whitespace-nowrap">{shortDate(i.issueDate)}</td>
                  <td className="p-2">
                    <StatusChip status={i.status} />
                  </td>
                  <td className="p-2 text-right tabular-nums">{cell(i.subtotalAmount)}</td>
                  <td className="p-2 text-right tabular-nums">{cell(i.vatAmount)}</td>
                  <td className="p-2 text-right tabular-nums">{cell(i.totalAmount)}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      <p className="m-0 text-[12.5px] text-(--text-dim)">
        {k("periodFoot", {
          base: formatMoney(props.report?.totalBase ?? 0),
          vat: formatMoney(props.report?.totalVat ?? 0),
          total: formatMoney(props.report?.totalAmount ?? 0),
        })}
      </p>
    </section>
  );
}
