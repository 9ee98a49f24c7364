// The lines of the invoice with the subtotal, VAT and total under them.

import { useTranslation } from "react-i18next";
import type { Invoice, InvoiceLine } from "../../../lib/api/types";
import { formatMoney, formatPrice, formatQuantity } from "../../../lib/format";
import { DetailCard, numCell } from "../../../components/DocumentParts";
import { DataTable, type Column } from "../../../components/kit";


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
