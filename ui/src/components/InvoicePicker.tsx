// The type-ahead field with which a form links one issued invoice of the active company (a
// receipt, a payment): it searches by number or client as the user types and shows the chosen
// invoice as a card with its day and total.

import { useTranslation } from "react-i18next";
import { useInvoicePicker } from "../lib/queries/invoices";
import type { Invoice } from "../lib/api/invoices";
import { formatDate, formatMoney } from "../lib/format";
import { knownStatus } from "../lib/invoiceStatus";
import { Icon } from "./Icon";
import { usePicker } from "./usePicker";

export type InvoicePickerProps = {
  companyId: string | null | undefined;
  value: Invoice | null;
  onChange: (invoice: Invoice | null) => void;
  inputId?: string;
  /** The test id of the chosen invoice's card. */
  cardTestId?: string;
};

const LIMIT = 30;

export function InvoicePicker({ companyId, value, onChange, inputId, cardTestId = "invoice-picker-card" }: InvoicePickerProps) {
  const { t } = useTranslation();
  const picker = usePicker<Invoice>({ onPick: onChange, advance: true });
  const { query, open } = picker;

  const enabled = open && Boolean(companyId);
  const search = useInvoicePicker(companyId ?? null, query, LIMIT, { enabled });
  const results = search.data?.items ?? [];
  const searching = enabled && search.isFetching && !search.data;

  if (value) {
    return (
      <div
        data-testid={cardTestId}
        className="px-2.5 py-1.5 gap-2 border border-(--input-border) w-full flex items-center rounded-[8px] bg-(--input-bg) box-border"
      >
        <div className="flex-1 min-w-0">
          <div className="mono overflow-hidden text-[13px] font-semibold text-ellipsis whitespace-nowrap">{value.fullNumber}</div>
          <div className="text-[11.5px] text-(--text-muted)">
            {formatDate(value.issueDate) || "—"} · {formatMoney(value.totalAmount)} {value.currency || "RON"}
          </div>
        </div>
        <button
          type="button"
          className="icon-btn small"
          aria-label={t("shared.invoicePicker.remove")}
          title={t("shared.invoicePicker.remove")}
          onClick={() => {
            onChange(null);
            picker.reset();
          }}
        >
          <Icon name="xMark" />
        </button>
      </div>
    );
  }

  return (
    <div ref={picker.root} className="relative w-full">
      <input
        {...picker.inputProps(results, !searching)}
        id={inputId}
        className="input"
        placeholder={t("shared.invoicePicker.placeholder")}
        aria-label={t("shared.invoicePicker.placeholder")}
      />
      {open && companyId && (
        <div id={picker.listId} role="listbox" className="popup p-1 top-9.5 right-0 left-0 min-w-0 max-h-[240px] overflow-y-auto z-50">
          {searching && <div className="dim px-2.5 py-2 text-[12.5px]">{t("shared.invoicePicker.searching")}</div>}
          {!searching && results.length === 0 && (
            <div className="dim px-2.5 py-2 text-[12.5px]">
              {query ? t("shared.invoicePicker.emptyQuery", { q: query }) : t("shared.invoicePicker.empty")}
            </div>
          )}
          {!searching &&
            results.map((invoice, index) => (
              <div
                key={invoice.id}
                {...picker.optionProps(invoice, index, results)}
                className={`px-2.5 py-1.5 rounded-[6px] cursor-pointer ${index === picker.highlight(results.length) ? "bg-(--accent-soft)" : ""}`}
              >
                <div className="gap-2 flex items-baseline justify-between">
                  <span className="mono text-[13px] font-medium">{invoice.fullNumber}</span>
                  <span className="text-[12.5px] tabular-nums">
                    {formatMoney(invoice.totalAmount)} {invoice.currency || "RON"}
                  </span>
                </div>
                <div className="text-[11.5px] text-(--text-muted)">
                  {formatDate(invoice.issueDate) || "—"} · {t(`invoices.status.${knownStatus(invoice.status)}`)}
                </div>
              </div>
            ))}
        </div>
      )}
    </div>
  );
}
