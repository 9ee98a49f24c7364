// The type-ahead field with which a document form chooses one partner of the active
// company: it searches as the user types, shows the first partners found (and says when
// more match: typing on narrows them) and shows the chosen partner as a card.

import type { CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { useContactSearch } from "../lib/queries/contacts";
import { PickerMore } from "./PickerMore";
import { pickerResults, pickerState, showsMore } from "./pickerRules";
import { PickedCard } from "./PickedCard";
import { usePicker } from "./usePicker";
import type { Contact, ContactType } from "../lib/api/types";

/** What the card of the chosen partner needs: a form that knows its partner only by a list's row
 *  (its name and code) shows it without reading the partner. */
export type PickedContact = Pick<Contact, "legalName"> & Partial<Pick<Contact, "cui" | "country">>;

export type ContactPickerProps = {
  value: PickedContact | null | undefined;
  onChange: (contact: Contact | null) => void;
  companyId: string | null | undefined;
  placeholder?: string;
  disabled?: boolean;
  /** Only partners of these types are searched. */
  filterType?: readonly ContactType[];
  /** Only partners that have a fiscal code are searched. */
  withCode?: boolean;
  width?: number | string;
  inputId?: string;
  /** The field's name, for a reader, where no <label> holds the box. */
  label?: string;
  /** The title of the card's change button (the buyer's, when not given). */
  changeTitle?: string;
};

function codeLine(contact: PickedContact): string {
  const code = contact.cui && contact.cui !== "" ? contact.cui : "—";
  return contact.country && contact.country !== "RO" ? `${code} · ${contact.country}` : code;
}

export function ContactPicker({ value, onChange, companyId, placeholder, disabled, filterType, withCode, width = 320, inputId, label, changeTitle }: ContactPickerProps) {
  const { t } = useTranslation();
  // The texts belong to the shared combobox; the partners' own copies stand in until then.
  const text = (key: string, options?: Record<string, unknown>) => t([`shared.combobox.${key}`, `contacts.picker.${key}`], options);
  const picker = usePicker<Contact>({ onPick: onChange, disabled, advance: true });
  const { query, open } = picker;

  const enabled = open && query.length >= 2 && Boolean(companyId);
  const search = useContactSearch(companyId ?? null, query, { enabled, types: filterType, withCode });
  const results = pickerResults(search.data?.items, filterType);
  const state = pickerState({ query, searching: enabled && search.isFetching && !search.data, count: results.length });
  const highlight = picker.highlight(results.length);

  const boxWidth: CSSProperties["width"] = typeof width === "number" ? `${width}px` : width;

  if (value) {
    return (
      <PickedCard
        testId="contact-picker-card"
        name={value.legalName}
        code={codeLine(value)}
        label={label}
        width={boxWidth}
        disabled={disabled}
        clearLabel={text("clearSelection")}
        changeTitle={changeTitle ?? text("changeBuyer")}
        onClear={() => {
          onChange(null);
          picker.reset();
        }}
      />
    );
  }

  return (
    <div ref={picker.root} className="relative max-w-full" style={{ width: boxWidth }}>
      <input
        {...picker.inputProps(results, state === "results")}
        id={inputId}
        aria-label={label}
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
          {showsMore(state, search.data) && <PickerMore text={text("more")} />}
        </div>
      )}
    </div>
  );
}
