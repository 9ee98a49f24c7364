// The printable delivery note, form 14-3-6A (OMFP 2634/2015): sender and recipient, transport,
// the lines, the totals and the three signatures. The browser's print dialog prints it.

import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { Modal } from "../../components/kit";
import { formatMoney, shortDate } from "../../lib/format";
import { displayNumber, type AvizWithLines } from "./avizRules";

export function AvizPrint(props: { detail: AvizWithLines; companyName: string; clientName: string; onClose: () => void }) {
  const { t } = useTranslation();
  const { aviz, lines } = props.detail;
  const number = displayNumber(aviz);
  const money = (v: string) => (aviz.currency === "RON" ? formatMoney(v) : `${formatMoney(v)} ${aviz.currency}`);
  const transport = [
    [t("avize.print.transportMeans"), aviz.transportMeans],
    [t("avize.print.driver"), aviz.driverName],
    [t("avize.print.plate"), aviz.vehiclePlate],
  ].filter(([, v]) => Boolean(v));
  const cell = "px-2 py-1.5 border border-(--border) text-[12.5px]";
  return (
    <Modal
      title={t("avize.print.title", { number })}
      label={t("avize.print.title", { number })}
      closeLabel={t("avize.modal.close")}
      testId="aviz-print"
      width={900}
      className="lg max-h-[90vh] overflow-y-auto print:max-h-none print:shadow-none"
      backdropClassName="print:static print:bg-transparent"
      headClassName="print:hidden"
      headExtra={
        <button type="button" className="btn" onClick={() => window.print()}>
          <Icon name="printer" /> {t("avize.actions.print")}
        </button>
      }
      onClose={props.onClose}
      bodyClassName="modal-body gap-4 flex flex-col"
    >
          <div className="text-center">
            <div className="text-[11px] text-(--text-dim) tracking-wide">{t("avize.print.formCode")}</div>
            <h1 className="my-1 text-[18px]">{t("avize.print.title", { number })}</h1>
            <div className="text-[13px]">{shortDate(aviz.avizDate)}</div>
          </div>
          <div className="gap-3 grid grid-cols-2">
            <div className="p-3 border border-(--border) rounded-[8px]">
              <div className="text-[11px] text-(--text-dim) uppercase">{t("avize.print.company")}</div>
              <div className="font-semibold">{props.companyName}</div>
            </div>
            <div className="p-3 border border-(--border) rounded-[8px]">
              <div className="text-[11px] text-(--text-dim) uppercase">{t("avize.print.contact")}</div>
              <div className="font-semibold">{props.clientName}</div>
              {aviz.destination && <div className="text-[12.5px]">{aviz.destination}</div>}
            </div>
          </div>
          {transport.length > 0 && (
            <div className="gap-4 flex text-[12.5px]">
              {transport.map(([k, v]) => (
                <span key={k}>
                  {k}: <b>{v}</b>
                </span>
              ))}
            </div>
          )}
          <table className="w-full border-collapse">
            <thead>
              <tr className="text-left">
                <th className={cell}>{t("avize.print.tablePos")}</th>
                <th className={cell}>{t("avize.print.tableName")}</th>
                <th className={cell}>{t("avize.print.tableUnit")}</th>
                <th className={`${cell} text-right`}>{t("avize.print.tableQty")}</th>
                <th className={`${cell} text-right`}>{t("avize.print.tablePrice")}</th>
                <th className={`${cell} text-right`}>{t("avize.print.tableVat")}</th>
                <th className={`${cell} text-right`}>{t("avize.print.tableTotal")}</th>
              </tr>
            </thead>
            <tbody>
              {lines.map((l, i) => (
                <tr key={l.id}>
                  <td className={cell}>{i + 1}</td>
                  <td className={cell}>
                    {l.name}
                    {l.description && <div className="text-[11.5px] text-(--text-dim)">{l.description}</div>}
                  </td>
                  <td className={cell}>{l.unit}</td>
                  <td className={`${cell} text-right mono`}>{l.quantity}</td>
                  <td className={`${cell} text-right mono`}>{formatMoney(l.unitPrice)}</td>
                  <td className={`${cell} text-right mono`}>{l.vatRate}%</td>
                  <td className={`${cell} text-right mono`}>{formatMoney(l.totalAmount)}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <div className="ml-auto w-[280px] gap-1 flex flex-col text-[13px]" data-testid="aviz-print-totals">
            <div className="flex justify-between">
              <span>{t("avize.print.subtotal")}</span>
              <span className="mono">{money(aviz.subtotalAmount)}</span>
            </div>
            <div className="flex justify-between">
              <span>{t("avize.print.vat")}</span>
              <span className="mono">{money(aviz.vatAmount)}</span>
            </div>
            <div className="pt-1 border-t border-t-(--border) flex justify-between font-bold">
              <span>{t("avize.print.total")}</span>
              <span className="mono">{money(aviz.totalAmount)}</span>
            </div>
          </div>
          <div className="gap-3 grid grid-cols-3">
            {(["signExpeditor", "signTransportator", "signDestinatar"] as const).map((k) => (
              <div key={k} className="p-3 h-[80px] border border-(--border) rounded-[8px] text-[11.5px] text-(--text-dim)">
                {t(`avize.print.${k}`)}
              </div>
            ))}
          </div>
          {aviz.notes && <p className="m-0 text-[12.5px] text-(--text-dim)">{aviz.notes}</p>}
    </Modal>
  );
}
