// The type-ahead field with which a document form chooses one partner of the active
// company: it searches as the user types and shows the chosen partner as a card.

import type { CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { useContactSearch } from "../lib/queries/contacts";
import { pickerResults, pickerState } from "./pickerRules";
import { Icon } from "./Icon";
import { usePicker } from "./usePicker";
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

function codeLine(contact: Contact): string {
  const code = contact.cui && contact.cui !== "" ? contact.cui : "—";
  return contact.country && contact.country !== "RO" ? `${code} · ${contact.country}` : code;
}

export function ContactPicker({ value, onChange, companyId, placeholder, disabled, filterType, width = 320, inputId }: ContactPickerProps) {
  const { t } = useTranslation();
  // The texts belong to the shared combobox; the partners' own copies stand in until then.
  const text = (key: string, options?: Record<string, unknown>) => t([`shared.combobox.${key}`, `contacts.picker.${key}`], options);
  const picker = usePicker<Contact>({ onPick: onChange, disabled, advance: true });
  const { query, open } = picker;

  const enabled = open && query.length >= 2 && Boolean(companyId);
  const search = useContactSearch(companyId ?? null, query, { enabled });
  const results = pickerResults(search.data, filterType);
  const state = pickerState({ query, searching: enabled && search.isFetching && !search.data, count: results.length });
  const highlight = picker.highlight(results.length);

  const boxWidth: CSSProperties["width"] = typeof width === "number" ? `${width}px` : width;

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
              picker.reset();
            }}
          >
            <Icon name="xMark" />
          </button>
        )}
      </div>
    );
  }

  return (
    <div ref={picker.root} className="relative max-w-full" style={{ width: boxWidth }}>
      <input
        {...picker.inputProps(results, state === "results")}
        id={inputId}
        className="input"
        placeholder={placeholder ?? text("contactPlaceholder")}
      />
      {open && (
        <div
          id={picker.listId}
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
                {...picker.optionProps(contact, index, results)}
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
