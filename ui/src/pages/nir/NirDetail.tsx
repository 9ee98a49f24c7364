// One reception note: its header, its lines with their costs and margins, printing and posting.

import { useMutation } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { useNir, useNirRefresh } from "../../lib/queries/stock";
import { formatDateDots, formatMoney, formatNumber, formatQuantity } from "../../lib/format";
import { listNumber } from "../../lib/receivedNumber";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { listTd as td, numCell } from "../../components/DocumentParts";
import { Chip } from "../../components/parts";
import { finalizeSummary, lineTotals, receivedAgain, shownNumber, type Gestiune, type NirDetail } from "./nirRules";
import { StatusChip } from "./nirParts";
import { useReceivedForNote } from "../../lib/queries/received";

export function NirDetailView(props: { companyId: string; id: string; locations: Gestiune[]; onBack: () => void }) {
  const { t } = useTranslation();
  const refreshNir = useNirRefresh(props.companyId);
  const detail = useNir<NirDetail>(props.companyId, props.id);
  // The received invoice the note was made from, shown by its supplier's number and day.
  const invoiceId = detail.data?.document.receivedInvoiceId ?? null;
  const invoice = useReceivedForNote(props.companyId, invoiceId);
  const finalize = useMutation({
    mutationFn: (again: boolean) => api.nir.finalize(props.companyId, props.id, again || null),
    onSuccess: () => {
      notify.success(t("nir.finalized"));
      refreshNir.changed(props.id);
    },
    onError: async (e, again) => {
      const text = errorText(e, t("nir.finalizeError"));
      // Goods an earlier note of the invoice already received: received again only when the user says so.
      if (!again && receivedAgain(text)) {
        if (await confirmAction(`${text}\n\n${t("nir.confirmReceivedAgain")}`, { kind: "warning" })) finalize.mutate(true);
        return;
      }
      notify.error(text);
    },
  });
  const back = (
    <button type="button" className="btn print:hidden" onClick={props.onBack}>
      <Icon name="chevL" />
      {t("nir.backToList")}
    </button>
  );
  if (detail.isPending) {
    return (
      <section className="page" data-testid="nir-detail">
        <p className="m-0 text-(--text-dim)">{t("nir.loading")}</p>
      </section>
    );
  }
  if (detail.isError || !detail.data) {
    return (
      <section className="page gap-3 flex flex-col" data-testid="nir-detail">
        <QueryErrorPanel error={detail.error} label={t("nir.errorLabel")} onRetry={() => void detail.refetch()} />
        <div>{back}</div>
      </section>
    );
  }
  const { document: d, lines } = detail.data;
  const totals = lineTotals(lines);
  const location = props.locations.find((g) => g.id === d.gestiuneId);
  // The question names what the note posts: the stock it brings in, where, and the accounts beside it.
  const askFinalize = async () => {
    const s = finalizeSummary(d, lines);
    const question = t("nir.confirmFinalize", {
      number: shownNumber(d),
      location: location ? `${location.cod} — ${location.denumire}` : "—",
      value: formatMoney(s.bani / 100),
      count: s.count,
      owed: s.owedOn408 ? t("nir.confirmFinalizeOwed") : "",
      retail: s.retail ? t("nir.confirmFinalizeRetail") : "",
      interpolation: { escapeValue: false },
    });
    if (await confirmAction(question, { kind: "warning", title: t("nir.confirmFinalizeTitle"), confirmLabel: t("nir.finalize") })) finalize.mutate(false);
  };
  const cell = `${td} border border-(--border)`;
  // The form's headers wrap: in retail mode eleven columns share the page width.
  const headBase = "px-2 py-1.5 border border-(--border) bg-(--accent-soft) font-semibold text-[12px] text-(--text-dim)";
  const head = `${headBase} text-left`;
  const headNum = `${headBase} text-right`;
  return (
    <section className="page gap-4 flex flex-col" data-testid="nir-detail">
      <div className="gap-3 flex items-start flex-wrap">
        <div className="flex-1 min-w-[320px]">
          <h2 className="page-title" data-testid="nir-print-title">
            {t("nir.printTitle", { number: shownNumber(d) })}
          </h2>
          <p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)">Formular 14-3-1A (OMFP 2634/2015) · {formatDateDots(d.nirDate)}</p>
        </div>
        <div className="gap-2 flex print:hidden">
          {back}
          {d.status === "draft" && (
            <button type="button" className="btn primary" disabled={finalize.isPending} onClick={() => void askFinalize()}>
              <Icon name="check" />
              {finalize.isPending ? t("nir.finalizing") : t("nir.finalize")}
            </button>
          )}
          <button type="button" className="btn" onClick={() => window.print()}>
            <Icon name="printer" />
            {t("nir.print")}
          </button>
        </div>
      </div>
      <div className="card p-4 gap-4 flex flex-col">
        <table className="w-full border-collapse text-[13px]" data-testid="nir-head">
          <tbody>
            <tr>
              <th className={`${head} w-[200px]`}>{t("nir.printSupplier")}</th>
              <td className={cell}>
                {d.supplierName ?? "—"}
                {d.supplierCui ? ` (${d.supplierCui})` : ""}
              </td>
            </tr>
            <tr>
              <th className={head}>{t("nir.fieldGestiune")}</th>
              <td className={cell}>{location ? `${location.cod} — ${location.denumire}` : "—"}</td>
            </tr>
            {d.receivedInvoiceId && (
              <tr>
                <th className={head}>{t("nir.printFactura")}</th>
                <td className={cell} data-testid="nir-invoice-ref">
                  {invoice.data ? `${listNumber(invoice.data)} / ${formatDateDots(invoice.data.issueDate)}` : invoice.isError ? "—" : "…"}
                </td>
              </tr>
            )}
            {d.comisieReceptie && (
              <tr>
                <th className={head}>{t("nir.printComisie")}</th>
                <td className={cell}>{d.comisieReceptie}</td>
              </tr>
            )}
            <tr>
              <th className={head}>{t("nir.colStatus")}</th>
              <td className={cell}>
                <span className="gap-1.5 inline-flex">
                  <StatusChip status={d.status} />
                  {d.retailMode && <Chip kind="sent">{t("nir.colRetail")}</Chip>}
                </span>
              </td>
            </tr>
          </tbody>
        </table>
        <div className="overflow-x-auto">
          <table className="w-full border-collapse text-[13px]" data-testid="nir-print-lines">
            <thead>
              <tr>
                <th className={head}>{t("nir.lineNo")}</th>
                <th className={head}>{t("nir.lineDenumire")}</th>
                <th className={head}>{t("nir.lineUm")}</th>
                <th className={headNum}>{t("nir.lineQtyRec")}</th>
                <th className={headNum}>{t("nir.lineUnitCost")}</th>
                <th className={headNum}>{t("nir.lineValueCost")}</th>
                <th className={headNum}>{t("nir.lineVatRate")}</th>
                {d.retailMode && (
                  <>
                    <th className={headNum}>{t("nir.lineAdaosPct")}</th>
                    <th className={headNum}>{t("nir.lineValueAdaos")}</th>
                    <th className={headNum}>{t("nir.lineTvaNeex")}</th>
                    <th className={headNum}>{t("nir.linePretAmanunt")}</th>
                  </>
                )}
              </tr>
            </thead>
            <tbody>
              {lines.map((l) => (
                <tr key={l.id}>
                  <td className={`${cell} tabular-nums`}>{l.lineNo}</td>
                  <td className={cell}>
                    {l.denumire}
                  </td>
                  <td className={cell}>{l.um ?? ""}</td>
                  <td className={`${cell} ${numCell}`}>{formatQuantity(l.qty)}</td>
                  <td className={`${cell} ${numCell}`}>{formatMoney(l.unitCost)}</td>
                  <td className={`${cell} ${numCell}`}>{formatMoney(l.valueCost)}</td>
                  <td className={`${cell} ${numCell}`}>{l.vatRate}%</td>
                  {d.retailMode && (
                    <>
                      <td className={`${cell} ${numCell}`}>{l.adaosPct ? `${l.adaosPct}%` : "—"}</td>
                      <td className={`${cell} ${numCell}`}>{formatMoney(l.valueAdaos)}</td>
                      <td className={`${cell} ${numCell}`}>{formatMoney(l.valueTvaNeex)}</td>
                      <td className={`${cell} ${numCell}`}>{formatMoney(l.pretAmanunt)}</td>
                    </>
                  )}
                </tr>
              ))}
            </tbody>
            <tfoot>
              <tr className="font-semibold">
                <td className={cell} colSpan={5}>
                  TOTAL
                </td>
                <td className={`${cell} ${numCell}`} data-testid="nir-total-cost">
                  {formatNumber(totals.cost, 2)}
                </td>
                <td className={cell} />
                {d.retailMode && (
                  <>
                    <td className={cell} />
                    <td className={`${cell} ${numCell}`}>{formatNumber(totals.adaos, 2)}</td>
                    <td className={`${cell} ${numCell}`}>{formatNumber(totals.tvaNeex, 2)}</td>
                    <td className={`${cell} ${numCell}`} data-testid="nir-total-retail">
                      {formatNumber(totals.amanunt, 2)}
                    </td>
                  </>
                )}
              </tr>
            </tfoot>
          </table>
        </div>
        <div className="gap-4 grid grid-cols-3 text-[13px]">
          <div className="gap-1 flex flex-col">
            <b>{t("nir.printComisie")}</b>
            {d.comisieReceptie && <span>{d.comisieReceptie}</span>}
          </div>
          <div className="gap-1 flex flex-col">
            <b>{t("nir.printGestionar")}</b>
          </div>
          <div className="gap-1 flex flex-col">
            <b>{t("nir.printSemnatura")}</b>
            <span>
              {t("nir.printData")}: {formatDateDots(d.nirDate)}
            </span>
          </div>
        </div>
        {d.observatii && (
          <p className="m-0 text-[13px]">
            <b>{t("nir.fieldObservatii")}:</b> {d.observatii}
          </p>
        )}
      </div>
    </section>
  );
}
