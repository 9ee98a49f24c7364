// The type-ahead field with which a form links one issued invoice of the active company:
// it searches by number or client as the user types and shows the chosen invoice as a card.

import { useQuery } from "@tanstack/react-query";
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../lib/api";
import type { Invoice } from "../lib/api/invoices";
import { formatMoney } from "../lib/format";
import { receiptDate } from "../pages/receipts/receiptRules";
import { Icon } from "./Icon";

export type InvoicePickerProps = {
  companyId: string | null | undefined;
  value: Invoice | null;
  onChange: (invoice: Invoice | null) => void;
  inputId?: string;
};

const DEBOUNCE_MS = 250;
const LIMIT = 30;

export function InvoicePicker({ companyId, value, onChange, inputId }: InvoicePickerProps) {
  const { t } = useTranslation();
  const [typed, setTyped] = useState("");
  const [query, setQuery] = useState("");
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const listId = useId();

  useEffect(() => {
    const timer = setTimeout(() => setQuery(typed.trim()), DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [typed]);

  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open]);

  const enabled = open && Boolean(companyId);
  const search = useQuery({
    queryKey: ["invoices", "picker", companyId ?? null, query],
    queryFn: () => api.invoices.list({ companyId: companyId!, query: query || undefined, page: { offset: 0, limit: LIMIT } }),
    enabled,
    staleTime: 30_000,
  });
  const results = search.data?.items ?? [];
  const searching = enabled && search.isFetching && !search.data;

  useEffect(() => setHighlight(0), [results.length]);

  function pick(invoice: Invoice) {
    onChange(invoice);
    setTyped("");
    setOpen(false);
    input.current?.blur();
  }

  // A key the picker uses goes no further: Escape closes the list only, so the dialog around
  // it stays; an Enter that picks a row does not submit the form.
  function consume(event: KeyboardEvent<HTMLInputElement>) {
    event.preventDefault();
    event.stopPropagation();
  }

  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (!open) {
      if (event.key === "ArrowDown" || event.key === "Enter") {
        consume(event);
        setOpen(true);
      }
      return;
    }
    if (event.key === "ArrowDown") {
      consume(event);
      setHighlight((h) => Math.min(h + 1, Math.max(0, results.length - 1)));
    } else if (event.key === "ArrowUp") {
      consume(event);
      setHighlight((h) => Math.max(h - 1, 0));
    } else if (event.key === "Escape") {
      consume(event);
      setOpen(false);
    } else if (event.key === "Enter") {
      consume(event);
      if (results[highlight]) pick(results[highlight]);
    }
  }

  if (value) {
    return (
      <div
        data-testid="invoice-picker-card"
        className="px-2.5 py-1.5 gap-2 border border-(--input-border) w-full flex items-center rounded-[8px] bg-(--input-bg) box-border"
      >
        <div className="flex-1 min-w-0">
          <div className="mono overflow-hidden text-[13px] font-semibold text-ellipsis whitespace-nowrap">{value.fullNumber}</div>
          <div className="text-[11.5px] text-(--text-muted)">{receiptDate(value.issueDate)}</div>
        </div>
        <button
          type="button"
          className="icon-btn small"
          aria-label={t("receipts.combobox.remove")}
          title={t("receipts.combobox.remove")}
          onClick={() => {
            onChange(null);
            setTyped("");
            setQuery("");
            requestAnimationFrame(() => input.current?.focus());
          }}
        >
          <Icon name="xMark" />
        </button>
      </div>
    );
  }

  return (
    <div ref={root} className="relative w-full">
      <input
        ref={input}
        id={inputId}
        className="input"
        role="combobox"
        aria-autocomplete="list"
        aria-expanded={open}
        aria-controls={listId}
        autoComplete="off"
        placeholder={t("receipts.combobox.placeholder")}
        value={typed}
        onChange={(e) => {
          setTyped(e.target.value);
          setOpen(true);
        }}
        onFocus={() => setOpen(true)}
        onKeyDown={onKeyDown}
      />
      {open && companyId && (
        <div id={listId} role="listbox" className="popup p-1 top-9.5 right-0 left-0 min-w-0 max-h-[240px] overflow-y-auto z-50">
          {searching && <div className="dim px-2.5 py-2 text-[12.5px]">{t("receipts.combobox.searching")}</div>}
          {!searching && results.length === 0 && (
            <div className="dim px-2.5 py-2 text-[12.5px]">
              {query ? t("receipts.combobox.emptyQuery", { q: query }) : t("receipts.combobox.empty")}
            </div>
          )}
          {!searching &&
            results.map((invoice, index) => (
              <div
                key={invoice.id}
                role="option"
                aria-selected={index === highlight}
                onMouseEnter={() => setHighlight(index)}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => pick(invoice)}
                className={`px-2.5 py-1.5 rounded-[6px] cursor-pointer ${index === highlight ? "bg-(--accent-soft)" : ""}`}
              >
                <div className="gap-2 flex items-baseline justify-between">
                  <span className="mono text-[13px] font-medium">{invoice.fullNumber}</span>
                  <span className="text-[12.5px] tabular-nums">
                    {formatMoney(invoice.totalAmount)} {invoice.currency}
                  </span>
                </div>
                <div className="text-[11.5px] text-(--text-muted)">
                  {receiptDate(invoice.issueDate)} · {invoice.status}
                </div>
              </div>
            ))}
        </div>
      )}
    </div>
  );
}
