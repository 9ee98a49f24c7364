// The lines of the invoice with the subtotal, VAT and total under them.

import { useTranslation } from "react-i18next";
import type { Invoice, InvoiceLine } from "../../../lib/api/types";
import { money } from "../formatting";
import { DetailCard, numCell } from "../ui";

const th = { textAlign: "left", fontWeight: 600, fontSize: 12, color: "var(--text-dim)", padding: "6px 8px", borderBottom: "1px solid var(--border)" } as const;
const td = { padding: "8px", borderBottom: "1px solid var(--border)", fontSize: 13, verticalAlign: "top" } as const;

export function LinesCard({ invoice, lines }: { invoice: Invoice; lines: InvoiceLine[] }) {
  const { t } = useTranslation();
  return (
    <DetailCard title={t("invoices.detail.linesTitle")} extra={<span className="mono" style={{ fontSize: 12, color: "var(--text-dim)" }}>{invoice.currency}</span>} testId="detail-lines">
      {lines.length === 0 ? (
        <p style={{ margin: 0, color: "var(--text-dim)", fontSize: 13 }}>{t("invoices.detail.noLines")}</p>
      ) : (
        <table style={{ width: "100%", borderCollapse: "collapse" }}>
          <thead>
            <tr>
              <th style={th}>{t("invoices.detail.colItem")}</th>
              <th style={{ ...th, textAlign: "right" }}>{t("invoices.detail.colQty")}</th>
              <th style={th}>{t("invoices.detail.colUnit")}</th>
              <th style={{ ...th, textAlign: "right" }}>{t("invoices.detail.colPrice")}</th>
              <th style={th}>{t("invoices.detail.colVat")}</th>
              <th style={{ ...th, textAlign: "right" }}>{t("invoices.detail.colValue")}</th>
            </tr>
          </thead>
          <tbody>
            {lines.map((line) => (
              <tr key={line.id} data-testid="detail-line">
                <td style={td}>
                  <div style={{ fontWeight: 500 }}>{line.name}</div>
                  {line.description && <div style={{ fontSize: 11.5, color: "var(--text-dim)" }}>{line.description}</div>}
                </td>
                <td style={{ ...td, ...numCell }}>{line.quantity}</td>
                <td style={td}>{line.unit}</td>
                <td style={{ ...td, ...numCell }}>{money(line.unitPrice)}</td>
                <td style={{ ...td, whiteSpace: "nowrap" }} data-testid="detail-line-vat">
                  {line.vatRate}% · {line.vatCategory}
                </td>
                <td style={{ ...td, ...numCell }}>{money(line.subtotalAmount)}</td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <td colSpan={5} style={{ ...td, textAlign: "right", color: "var(--text-dim)", borderBottom: 0 }}>
                {t("invoices.detail.subtotal")}
              </td>
              <td style={{ ...td, ...numCell, borderBottom: 0 }} data-testid="detail-subtotal">
                {money(invoice.subtotalAmount)}
              </td>
            </tr>
            <tr>
              <td colSpan={5} style={{ ...td, textAlign: "right", color: "var(--text-dim)", borderBottom: 0, paddingTop: 0 }}>
                {t("invoices.detail.vat")}
              </td>
              <td style={{ ...td, ...numCell, borderBottom: 0, paddingTop: 0 }} data-testid="detail-vat">
                {money(invoice.vatAmount)}
              </td>
            </tr>
            <tr>
              <td colSpan={5} style={{ ...td, textAlign: "right", fontWeight: 700, borderBottom: 0, paddingTop: 0 }}>
                {t("invoices.detail.total")}
              </td>
              <td style={{ ...td, ...numCell, fontWeight: 700, borderBottom: 0, paddingTop: 0 }} data-testid="detail-total">
                {money(invoice.totalAmount)} {invoice.currency}
              </td>
            </tr>
          </tfoot>
        </table>
      )}
    </DetailCard>
  );
}
