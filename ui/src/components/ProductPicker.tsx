// The catalogue search box that document line editors embed: it searches the company's
// products from two characters on, shows the first found (and says when more match: typing
// on narrows them) and hands the chosen product to its owner. A form that
// keeps one product (a transfer's, a dismantled one) gives it back as `value`: the box is
// then the chosen product's card, and its button gives the search back.

import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "./Icon";
import { PickedCard } from "./PickedCard";
import { PickerMore } from "./PickerMore";
import { pickerState, showsMore } from "./pickerRules";
import { usePicker } from "./usePicker";
import { useFloating } from "../lib/floating";
import { formatPrice } from "../lib/format";
import { formatNumberText } from "../lib/numberText";
import { useProductSearch } from "../lib/queries/products";
import type { Product, ProductSearchKind } from "../lib/api/types";

/** What the card of the chosen product needs: a form that knows it only by a row's name and code shows it as is. */
export type PickedProduct = { name: string; code?: string | null };

export function ProductPicker(props: {
  companyId: string;
  onPick: (product: Product) => void;
  placeholder?: string;
  disabled?: boolean;
  autoFocus?: boolean;
  /** Called after a choice, and by Escape with the list closed (the compact form folds back). */
  onDone?: () => void;
  /** The chosen product, shown as a card in place of the box; `onClear` empties the choice. */
  value?: PickedProduct | null;
  onClear?: () => void;
  /** What the form offers (goods, finished products, components): asked of the search itself, so its
   *  first rows are all of that kind. */
  kind?: ProductSearchKind;
  /** What is offered of the rows found, in its order (a form's own product left out, say). */
  choices?: (found: readonly Product[]) => Product[];
  /** The field's name, for a reader, where no <label> holds the box. */
  label?: string;
  inputId?: string;
}) {
  const { t } = useTranslation();
  const keeps = props.value !== undefined;
  const picker = usePicker<Product>({
    // A form's field: the choice made, the focus goes on to the next field.
    advance: keeps,
    onPick: (product) => {
      props.onPick(product);
      props.onDone?.();
    },
    // Folding the compact picker back is this Escape's whole work: the page does not cancel.
    onEscapeClosed: props.onDone,
    disabled: props.disabled,
  });
  const { query, open: listOpen } = picker;
  const list = useRef<HTMLDivElement>(null);
  // In window coordinates: a line editor's card scrolls its table and would clip the list.
  const listStyle = useFloating(() => picker.root.current, list, listOpen, { matchWidth: true, minWidth: 300, maxHeight: 260 });

  const searching = query.length >= 2;
  const results = useProductSearch(props.companyId, query, { enabled: listOpen && searching && props.companyId !== "", kind: props.kind });
  const found = searching ? (results.data?.items ?? []) : [];
  const items = props.choices ? props.choices(found) : found;
  const state = pickerState({ query, searching: results.isFetching && items.length === 0, count: items.length });
  const highlight = picker.highlight(items.length);

  if (props.value) {
    return (
      <PickedCard
        testId="product-picker-card"
        name={props.value.name}
        code={props.value.code || "—"}
        label={props.label}
        width="100%"
        disabled={props.disabled}
        clearLabel={t("products.picker.clear")}
        changeTitle={t("products.picker.change")}
        onClear={() => {
          props.onClear?.();
          picker.reset();
        }}
      />
    );
  }

  return (
    <div ref={picker.root} className="relative w-full" data-testid="product-picker">
      <div className={`search-field w-full max-w-none cursor-text ${props.disabled ? "opacity-60" : "opacity-100"}`}>
        <Icon name="lens" size={14} />
        <input
          {...picker.inputProps(items, !(searching && results.isFetching && !results.data))}
          autoFocus={props.autoFocus}
          id={props.inputId}
          placeholder={props.placeholder ?? t("products.picker.placeholder")}
          aria-label={props.label ?? props.placeholder ?? t("products.picker.placeholder")}
          className="cursor-text"
        />
      </div>
      {listOpen && (
        <div
          ref={list}
          id={picker.listId}
          role="listbox"
          style={listStyle}
          className="popup p-1 border border-(--border) z-40 max-h-[260px] overflow-y-auto bg-(--popover) rounded-[10px] [box-shadow:var(--shadow-pop)]"
        >
          {state === "minChars" ? (
            <PickerNote>{t("products.picker.minChars")}</PickerNote>
          ) : state === "searching" ? (
            <PickerNote>{t("products.picker.searching")}</PickerNote>
          ) : state === "empty" ? (
            <PickerNote>{t("products.picker.noResults", { q: query })}</PickerNote>
          ) : (
            items.map((p, i) => (
              <div
                key={p.id}
                {...picker.optionProps(p, i, items)}
                data-testid="product-option"
                className={`px-2 py-1.5 rounded-[6px] cursor-pointer ${i === highlight ? "bg-(--accent-soft)" : "bg-none bg-transparent"}`}
              >
                <div className="gap-2 flex text-[13px]">
                  <span className="overflow-hidden flex-1 font-medium text-ellipsis whitespace-nowrap">{p.name}</span>
                  <span className="mono whitespace-nowrap">
                    {formatPrice(p.unitPrice)} RON
                  </span>
                </div>
                <div className="text-[11.5px] text-(--text-dim)">
                  {p.code ? `${p.code} · ` : ""}
                  {p.unit} · {t("products.picker.vat", { rate: p.vatRate })}
                  {p.stockQty !== null && p.stockQty !== undefined ? ` · ${t("products.picker.stock", { n: formatNumberText(p.stockQty) })}` : ""}
                </div>
              </div>
            ))
          )}
          {showsMore(state, results.data) && <PickerMore text={t("products.picker.more")} />}
        </div>
      )}
    </div>
  );
}

function PickerNote({ children }: { children: string }) {
  return <div className="px-2.5 py-2 text-[12.5px] text-(--text-dim)">{children}</div>;
}

/** The compact form on document lines: a cube button that opens the picker in place. */
export function CompactProductPicker(props: { companyId: string; onPick: (product: Product) => void; disabled?: boolean }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  if (!open) {
    return (
      <button
        type="button"
        className="icon-btn small"
        title={t("products.picker.compactTitle")}
        aria-label={t("products.picker.compactTitle")}
        disabled={props.disabled}
        onClick={() => setOpen(true)}
      >
        <Icon name="cube" size={14} />
      </button>
    );
  }
  // Opened, it lies over the line's description (its owner is positioned) instead of
  // squeezing it, and its list floats over the page.
  return (
    <div className="gap-1 flex items-center absolute top-0 right-0 left-0 z-30 bg-(--bg-content) rounded-[9px]">
      <ProductPicker
        companyId={props.companyId}
        onPick={props.onPick}
        placeholder={t("products.picker.compactPlaceholder")}
        autoFocus
        disabled={props.disabled}
        onDone={() => setOpen(false)}
      />
      <button
        type="button"
        className="icon-btn small"
        title={t("products.picker.close")}
        aria-label={t("products.picker.close")}
        onClick={() => setOpen(false)}
      >
        <Icon name="xMark" size={14} />
      </button>
    </div>
  );
}
