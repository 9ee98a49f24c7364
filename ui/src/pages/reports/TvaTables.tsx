// The tables of the VAT summary tab: the month's VAT by rate and category with its bars, and
// the month's issued invoices in lei as the books hold them.

import type { UseQueryResult } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { StatusChip } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { DataTable } from "../../components/kit";
import { CompactPageButtons } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import type { VatGroup, VatReport } from "../../lib/api/accounting";
import type { Invoice } from "../../lib/api/types";
import { add, decToText, parseDec } from "../../lib/decimal";
import { formatDate, formatMoney, parseAmount, percentText } from "../../lib/format";
import { amountInLei, tablePageView } from "./monthInvoices";
import { barWidth, categoryKey } from "./tvaRules";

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
          <DataTable
            rows={props.groups}
            rowKey={(g) => `${g.rate}-${g.vatCategory}`}
            rowTestId={() => "tva-group"}
            columns={[
              { key: "rate", header: k("colRate"), cell: (g) => `${percentText(g.rate)}%` },
              {
                key: "category",
                header: k("colCategory"),
                cell: (g) => {
                  const name = categoryKey(g.vatCategory);
                  return name ? `${g.vatCategory} — ${t(name)}` : g.vatCategory;
                },
              },
              { key: "base", header: k("colBase"), align: "right", cell: (g) => formatMoney(g.baseAmount) },
              { key: "vat", header: k("colVat"), align: "right", cell: (g) => formatMoney(g.vatAmount) },
              // Base and VAT added exactly, as decimals: a float sum can miss a ban.
              { key: "total", header: k("colTotal"), align: "right", className: "font-semibold", cell: (g) => formatMoney(decToText(add(parseDec(g.baseAmount), parseDec(g.vatAmount)))) },
            ]}
          />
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
                <span>{percentText(g.rate)}%</span>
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

/** The month's invoices, one page of them read at a time: `invoices` are those of `page`, `total` the month's. */
export function TvaInvoices(props: {
  invoices: Invoice[];
  total: number;
  page: number;
  pageSize: number;
  onPage: (page: number) => void;
  loading: boolean;
  title: string;
  report: VatReport | undefined;
}) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`reportsTabs.tva.${key}`, values);
  const view = tablePageView(props.total, props.page, props.pageSize);
  return (
    <section className="card p-4 gap-3 flex flex-col" data-testid="tva-invoices">
      <h3 className="m-0 text-[14px] font-semibold">{props.title}</h3>
      {props.loading ? (
        <p className="m-0 text-[13px] text-(--text-dim)">{k("loading")}</p>
      ) : (
        <DataTable
          rows={props.invoices}
          rowKey={(i) => i.id}
          rowTestId={() => "tva-invoice"}
          // A draft is not in the books and shows dimmed.
          rowClassName={(i) => (i.status === "DRAFT" ? "text-(--text-dim)" : undefined)}
          columns={[
            { key: "number", header: k("colNumber"), className: "mono", cell: (i) => i.fullNumber },
            { key: "client", header: k("colClient"), cell: (i) => i.contactName || "—" },
            { key: "date", header: k("colDate"), className: "whitespace-nowrap", cell: (i) => formatDate(i.issueDate) || "—" },
            { key: "status", header: k("colStatus"), cell: (i) => <StatusChip status={i.status} /> },
            { key: "net", header: k("colNet"), align: "right", cell: (i) => <InLei invoice={i} amount={i.subtotalAmount} /> },
            { key: "vatRon", header: k("colVatRon"), align: "right", cell: (i) => <InLei invoice={i} amount={i.vatAmount} /> },
            { key: "gross", header: k("colGross"), align: "right", cell: (i) => <InLei invoice={i} amount={i.totalAmount} /> },
          ]}
        />
      )}
      {view.pages > 1 ? (
        <div className="gap-2 flex items-center justify-between text-[12.5px] text-(--text-dim)" data-testid="tva-invoices-pager">
          <span>{k("invoicesPager", { first: view.first, last: view.last, total: props.total })}</span>
          <CompactPageButtons view={view} onPage={props.onPage} prevLabel={k("prevPage")} nextLabel={k("nextPage")} />
        </div>
      ) : null}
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

/** An amount in lei as the books hold it, with the invoice's own currency under it when foreign. */
function InLei({ invoice, amount }: { invoice: Invoice; amount: string }) {
  const inLei = amountInLei(amount, invoice.currency, invoice.exchangeRate);
  const foreign = (invoice.currency ?? "RON").toUpperCase() !== "RON";
  return (
    <>
      {inLei === null ? "—" : formatMoney(inLei)}
      {foreign && (
        <span className="block text-[11px] text-(--text-dim)">
          {formatMoney(amount)} {invoice.currency}
        </span>
      )}
    </>
  );
}
