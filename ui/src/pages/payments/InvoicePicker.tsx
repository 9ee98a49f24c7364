// The type-ahead with which the payments dialog chooses the invoice a payment is for, when
// it was opened without one: it searches the company's invoices as the user types and shows
// the chosen invoice as a small card.

import { useQuery } from "@tanstack/react-query";
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { Invoice } from "../../lib/api/invoices";
import { formatDate, formatMoney } from "../../lib/format";
import { useDebounced } from "../../lib/useDebounced";

export function InvoicePicker({ companyId, value, onChange }: { companyId: string; value: Invoice | null; onChange: (invoice: Invoice | null) => void }) {
  const { t } = useTranslation();
  const listId = useId();
  const [typed, setTyped] = useState("");
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const query = useDebounced(typed.trim(), 250);

  const search = useQuery({
    queryKey: ["invoices", "payments-picker", companyId, query],
    queryFn: () => api.invoices.list({ companyId, ...(query === "" ? {} : { query }), page: { offset: 0, limit: 30 } }),
    enabled: open,
    staleTime: 30_000,
  });
  const options = search.data?.items ?? [];

  useEffect(() => setHighlight(0), [options.length]);
  useEffect(() => {
    if (!open) return;
    const outside = (event: MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", outside);
    return () => document.removeEventListener("mousedown", outside);
  }, [open]);

  const choose = (invoice: Invoice) => {
    onChange(invoice);
    setTyped("");
    setOpen(false);
    input.current?.blur();
  };

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!open) {
      if (event.key === "ArrowDown" || event.key === "Enter") {
        event.preventDefault();
        setOpen(true);
      }
      return;
    }
    if (event.key === "ArrowDown") {
      event.preventDefault();
      setHighlight((h) => Math.min(h + 1, Math.max(0, options.length - 1)));
    } else if (event.key === "ArrowUp") {
      event.preventDefault();
      setHighlight((h) => Math.max(h - 1, 0));
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (options[highlight]) choose(options[highlight]);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
    }
  };

  if (value) {
    return (
      <div className="card px-3 py-2 gap-2 flex items-center" data-testid="picked-invoice">
        <div className="flex-1 min-w-0">
          <div className="mono font-semibold">{value.fullNumber}</div>
          <div className="text-[12px] text-(--text-dim)">
            {formatDate(value.issueDate)} · {formatMoney(value.totalAmount)} {value.currency || "RON"}
          </div>
        </div>
        <button
          type="button"
          className="icon-btn small"
          aria-label={t("payments.picker.clear")}
          title={t("payments.picker.clear")}
          onClick={() => {
            onChange(null);
            setTyped("");
            setTimeout(() => input.current?.focus(), 0);
          }}
        >
          <Icon name="xMark" size={14} />
        </button>
      </div>
    );
  }

  let dropdown = null;
  if (open) {
    const state = search.isPending ? "searching" : options.length === 0 ? (query === "" ? "none" : "noneFor") : "results";
    dropdown = (
      <div id={listId} role="listbox" className="card absolute left-0 right-0 top-[calc(100%_+_4px)] z-50 p-1 max-h-[240px] overflow-y-auto [box-shadow:var(--shadow-pop)]">
        {state === "searching" && <div className="p-2 text-[13px] text-(--text-dim)">{t("payments.picker.searching")}</div>}
        {state === "none" && <div className="p-2 text-[13px] text-(--text-dim)">{t("payments.picker.none")}</div>}
        {state === "noneFor" && <div className="p-2 text-[13px] text-(--text-dim)">{t("payments.picker.noneFor", { q: query })}</div>}
        {state === "results" &&
          options.map((inv, i) => (
            <div
              key={inv.id}
              role="option"
              aria-selected={i === highlight}
              className={`px-2 py-1.5 rounded-[6px] cursor-pointer ${i === highlight ? "bg-(--accent-soft)" : ""}`}
              onMouseEnter={() => setHighlight(i)}
              onMouseDown={(e) => {
                e.preventDefault();
                choose(inv);
              }}
            >
              <div className="gap-2 flex items-baseline">
                <span className="mono font-semibold flex-1">{inv.fullNumber}</span>
                <span className="tabular-nums text-[12.5px]">
                  {formatMoney(inv.totalAmount)} {inv.currency || "RON"}
                </span>
              </div>
              <div className="text-[11.5px] text-(--text-dim)">{formatDate(inv.issueDate)}</div>
            </div>
          ))}
      </div>
    );
  }

  return (
    <div className="relative" ref={root}>
      <input
        ref={input}
        className="input w-full"
        role="combobox"
        aria-expanded={open}
        aria-controls={listId}
        aria-autocomplete="list"
        autoComplete="off"
        placeholder={t("payments.picker.placeholder")}
        aria-label={t("payments.picker.placeholder")}
        value={typed}
        onFocus={() => setOpen(true)}
        onChange={(e) => {
          setTyped(e.target.value);
          setOpen(true);
        }}
        onKeyDown={onKey}
      />
      {dropdown}
    </div>
  );
}
