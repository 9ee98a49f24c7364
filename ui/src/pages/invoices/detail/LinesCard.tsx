// The lines of the invoice with the subtotal, VAT and total under them; a final invoice's
// advances deducted on its draft stand between its lines and its subtotal, as on the document,
// so that the subtotal under a line of 3.000,00 reads 2.000,00 with its reason.

import { useTranslation } from "react-i18next";
import type { Invoice, InvoiceLine } from "../../../lib/api/types";
import { formatMoney, formatPrice, formatQuantity } from "../../../lib/format";
import { useAdvanceSettlements, useInvoiceDetail } from "../../../lib/queries/invoices";
import { DetailCard, numCell } from "../../../components/DocumentParts";
import { DataTable, type Column } from "../../../components/kit";
import type { AdvanceSettlement } from "../AdvanceSettlements";

const footLabel = "px-2 pt-0 pb-2 [border-bottom-style:none] text-[13px] align-top text-right text-(--text-dim)";
const footValue = "px-2 pt-0 pb-2 [border-bottom-style:none] text-[13px] align-top text-right tabular-nums whitespace-nowrap";

/** "-1.000,00" for the advance's "1000.00": the amount the invoice takes off. */
const minus = (amount: string) => formatMoney(amount.startsWith("-") ? amount.slice(1) : `-${amount}`);

function DeductedAdvanceRows({ invoice, settlement }: { invoice: Invoice; settlement: AdvanceSettlement }) {
  const { t } = useTranslation();
  const advance = useInvoiceDetail(invoice.companyId, settlement.advanceInvoiceId);
  const number = advance.data?.invoice.fullNumber ?? "…";
  return (
    <>
      <tr data-testid="detail-deducted-advance">
        <td colSpan={5} className={`${footLabel} pt-2`}>
          {t("advances.editor.totalsBase", { number })}
        </td>
        <td className={`${footValue} pt-2`}>{minus(settlement.advanceBase)}</td>
      </tr>
      <tr>
        <td colSpan={5} className={footLabel}>
          {t("advances.editor.totalsVat", { number })}
        </td>
        <td className={footValue}>{minus(settlement.advanceVat)}</td>
      </tr>
    </>
  );
}


export function LinesCard({ invoice, lines }: { invoice: Invoice; lines: InvoiceLine[] }) {
  const { t } = useTranslation();
  const columns: Column<InvoiceLine>[] = [
    {
      key: "item",
      header: t("invoices.detail.colItem"),
      cell: (line) => (
        <>
          <div className="font-medium">{line.name}</div>
          {line.description && <div className="text-[11.5px] text-(--text-dim)">{line.description}</div>}
        </>
      ),
    },
    { key: "qty", header: t("invoices.detail.colQty"), align: "right", className: numCell, cell: (line) => formatQuantity(line.quantity) },
    { key: "unit", header: t("invoices.detail.colUnit"), cell: (line) => line.unit },
    { key: "price", header: t("invoices.detail.colPrice"), align: "right", className: numCell, cell: (line) => formatPrice(line.unitPrice) },
    {
      key: "vat",
      header: t("invoices.detail.colVat"),
      className: "whitespace-nowrap",
      cellTestId: "detail-line-vat",
      cell: (line) => `${line.vatRate}% · ${line.vatCategory}`,
    },
    { key: "value", header: t("invoices.detail.colValue"), align: "right", className: numCell, cell: (line) => formatMoney(line.subtotalAmount) },
  ];
  const settlements = useAdvanceSettlements<AdvanceSettlement>(invoice.companyId, invoice.id, { enabled: invoice.invoiceKind === "standard" });
  const deducted = (settlements.data ?? []).filter((s) => s.onInvoice === true);
  return (
    <DetailCard title={t("invoices.detail.linesTitle")} extra={<span className="mono text-[12px] text-(--text-dim)">{invoice.currency}</span>} testId="detail-lines">
      {lines.length === 0 ? (
        <p className="m-0 text-(--text-dim) text-[13px]">{t("invoices.detail.noLines")}</p>
      ) : (
        <DataTable
          rows={lines}
          columns={columns}
          rowKey={(line) => line.id}
          rowTestId={() => "detail-line"}
          className="w-full border-collapse"
          foot={
            <>
              {deducted.map((s) => (
                <DeductedAdvanceRows key={s.id} invoice={invoice} settlement={s} />
              ))}
              <tr>
                <td colSpan={5} className="p-2 [border-bottom-style:none] text-[13px] align-top text-right text-(--text-dim)">
                  {t("invoices.detail.subtotal")}
                </td>
                <td className="p-2 [border-bottom-style:none] text-[13px] align-top text-right tabular-nums whitespace-nowrap" data-testid="detail-subtotal">
                  {formatMoney(invoice.subtotalAmount)}
                </td>
              </tr>
              <tr>
                <td colSpan={5} className="px-2 pt-0 pb-2 [border-bottom-style:none] text-[13px] align-top text-right text-(--text-dim)">
                  {t("invoices.detail.vat")}
                </td>
                <td className="px-2 pt-0 pb-2 [border-bottom-style:none] text-[13px] align-top text-right tabular-nums whitespace-nowrap" data-testid="detail-vat">
                  {formatMoney(invoice.vatAmount)}
                </td>
              </tr>
              <tr>
                <td colSpan={5} className="px-2 pt-0 pb-2 [border-bottom-style:none] text-[13px] align-top text-right font-bold">
                  {t("invoices.detail.total")}
                </td>
                <td className="px-2 pt-0 pb-2 [border-bottom-style:none] text-[13px] align-top text-right tabular-nums whitespace-nowrap font-bold" data-testid="detail-total">
                  {formatMoney(invoice.totalAmount)} {invoice.currency}
                </td>
              </tr>
            </>
          }
        />
      )}
    </DetailCard>
  );
}
