// The lines of the invoice with the subtotal, VAT and total under them.

import { useTranslation } from "react-i18next";
import type { Invoice, InvoiceLine } from "../../../lib/api/types";
import { formatMoney, formatPrice, formatQuantity } from "../../../lib/format";
import { DetailCard, numCell } from "../../../components/DocumentParts";

const th = "px-2 py-1.5 border-b border-b-(--border) text-left font-semibold text-[12px] text-(--text-dim)";
const td = "p-2 border-b border-b-(--border) text-[13px] align-top";

export function LinesCard({ invoice, lines }: { invoice: Invoice; lines: InvoiceLine[] }) {
  const { t } = useTranslation();
  return (
    <DetailCard title={t("invoices.detail.linesTitle")} extra={<span className="mono text-[12px] text-(--text-dim)">{invoice.currency}</span>} testId="detail-lines">
      {lines.length === 0 ? (
        <p className="m-0 text-(--text-dim) text-[13px]">{t("invoices.detail.noLines")}</p>
      ) : (
        <table className="w-full border-collapse">
          <thead>
            <tr>
              <th className={th}>{t("invoices.detail.colItem")}</th>
              <th className="px-2 py-1.5 border-b border-b-(--border) text-right font-semibold text-[12px] text-(--text-dim)">{t("invoices.detail.colQty")}</th>
              <th className={th}>{t("invoices.detail.colUnit")}</th>
              <th className="px-2 py-1.5 border-b border-b-(--border) text-right font-semibold text-[12px] text-(--text-dim)">{t("invoices.detail.colPrice")}</th>
              <th className={th}>{t("invoices.detail.colVat")}</th>
              <th className="px-2 py-1.5 border-b border-b-(--border) text-right font-semibold text-[12px] text-(--text-dim)">{t("invoices.detail.colValue")}</th>
            </tr>
          </thead>
          <tbody>
            {lines.map((line) => (
              <tr key={line.id} data-testid="detail-line">
                <td className={td}>
                  <div className="font-medium">{line.name}</div>
                  {line.description && <div className="text-[11.5px] text-(--text-dim)">{line.description}</div>}
                </td>
                <td className={`${td} ${numCell}`}>{formatQuantity(line.quantity)}</td>
                <td className={td}>{line.unit}</td>
                <td className={`${td} ${numCell}`}>{formatPrice(line.unitPrice)}</td>
                <td className={`${td} whitespace-nowrap`} data-testid="detail-line-vat">
                  {line.vatRate}% · {line.vatCategory}
                </td>
                <td className={`${td} ${numCell}`}>{formatMoney(line.subtotalAmount)}</td>
              </tr>
            ))}
          </tbody>
          <tfoot>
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
          </tfoot>
        </table>
      )}
    </DetailCard>
  );
}
