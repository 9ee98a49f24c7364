// The type-ahead field with which a document form chooses one partner of the active
// company: it searches as the user types and shows the chosen partner as a card.

import { useQuery } from "@tanstack/react-query";
import { useEffect, useId, useRef, useState, type CSSProperties, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../lib/api";
import { queryKeys } from "../lib/queryKeys";
import { pickerResults, pickerState } from "../pages/contacts/pickerRules";
import { Icon } from "./Icon";
import type { Contact, ContactType } from "../lib/api/types";

export type ContactPickerProps = {
  value: Contact | null | undefined;
  onChange: (contact: Contact | null) => void;
  companyId: string | null | undefined;
  placeholder?: string;
  disabled?: boolean;
  filterType?: readonly ContactType[];
  width?: number | string;
  inputId?: string;
};

const DEBOUNCE_MS = 250;

function codeLine(contact: Contact): string {
  const code = contact.cui && contact.cui !== "" ? contact.cui : "—";
  return contact.country && contact.country !== "RO" ? `${code} · ${contact.country}` : code;
}

export function ContactPicker({ value, onChange, companyId, placeholder, disabled, filterType, width = 320, inputId }: ContactPickerProps) {
  const { t } = useTranslation();
  // The texts belong to the shared combobox; the partners' own copies stand in until then.
  const text = (key: string, options?: Record<string, unknown>) => t([`shared.combobox.${key}`, `contacts.picker.${key}`], options);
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

  const enabled = open && query.length >= 2 && Boolean(companyId);
  const search = useQuery({
    queryKey: queryKeys.contacts.search(companyId ?? null, query),
    queryFn: () => api.contacts.search(query, companyId!),
    enabled,
    staleTime: 30_000,
  });
  const results = pickerResults(search.data, filterType);
  const state = pickerState({ query, searching: enabled && search.isFetching && !search.data, count: results.length });

  // The highlight goes back to the first row whenever the number of rows changes.
  useEffect(() => setHighlight(0), [results.length]);

  const boxWidth: CSSProperties["width"] = typeof width === "number" ? `${width}px` : width;

  function pick(contact: Contact) {
    onChange(contact);
    setTyped("");
    setOpen(false);
    input.current?.blur();
  }

  // A key the picker uses goes no further: an Escape that closes the list does not also
  // close the dialog around it, an Enter that picks a row does not submit the form.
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
    } else if (event.key === "Enter" && state === "results" && results[highlight]) {
      consume(event);
      pick(results[highlight]);
    }
  }

  if (value) {
    return (
      <div
        data-testid="contact-picker-card"
        className="px-2.5 py-1.5 gap-2 border border-(--input-border) max-w-full flex items-center rounded-[8px] bg-(--input-bg) box-border" style={{ width: boxWidth }}
      >
        <div className="flex-1 min-w-0">
          <div className="overflow-hidden text-[13px] font-semibold text-ellipsis whitespace-nowrap">{value.legalName}</div>
          <div className="mono text-[11.5px] text-(--text-muted)">
            {codeLine(value)}
          </div>
        </div>
        {!disabled && (
          <button
            type="button"
            className="icon-btn small"
            aria-label={text("clearSelection")}
            title={text("changeBuyer")}
            onClick={() => {
              onChange(null);
              setTyped("");
              setQuery("");
              requestAnimationFrame(() => input.current?.focus());
            }}
          >
            <Icon name="xMark" />
          </button>
        )}
      </div>
    );
  }

  return (
    <div ref={root} className="relative max-w-full" style={{ width: boxWidth }}>
      <input
        ref={input}
        id={inputId}
        className="input"
        role="combobox"
        aria-autocomplete="list"
        aria-expanded={open}
        aria-controls={listId}
        autoComplete="off"
        disabled={disabled}
        placeholder={placeholder ?? text("contactPlaceholder")}
        value={typed}
        onChange={(e) => {
          setTyped(e.target.value);
          setOpen(true);
        }}
        onFocus={() => setOpen(true)}
        onKeyDown={onKeyDown}
      />
      {open && !disabled && (
        <div
          id={listId}
          role="listbox"
          className="popup p-1 top-9.5 right-0 left-0 min-w-0 max-h-[260px] overflow-y-auto"
        >
          {state === "minChars" && <div className="dim px-2.5 py-2 text-[12.5px]">{text("minChars")}</div>}
          {state === "searching" && <div className="dim px-2.5 py-2 text-[12.5px]">{text("searching")}</div>}
          {state === "empty" && <div className="dim px-2.5 py-2 text-[12.5px]">{text("noResults", { q: query })}</div>}
          {state === "results" &&
            results.map((contact, index) => (
              <div
                key={contact.id}
                role="option"
                aria-selected={index === highlight}
                onMouseEnter={() => setHighlight(index)}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => pick(contact)}
                className={`px-2.5 py-1.5 rounded-[6px] cursor-pointer ${index === highlight ? "bg-(--accent-soft)" : ""}`}
              >
                <div className="text-[13px] font-medium">{contact.legalName}</div>
                <div className="mono text-[11.5px] text-(--text-muted)">
                  {codeLine(contact)}
                </div>
              </div>
            ))}
        </div>
      )}
    </div>
  );
}
