// One row of the catalogue and the list's pager.

import { Trash2 } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, PageButtons } from "../../components/ListParts";
import { formatPrice } from "../../lib/format";
import { InitialsBadge } from "../../components/Badges";
import { Chip, tdClass } from "../../components/parts";
import { formatQty, hasStock, initials, isNegativeStock, methodOf, pageView, stockAccountOf } from "./productRules";
import type { Product } from "../../lib/api/types";
import { numberCell } from "./productCells";

export function ProductRow(props: {
  product: Product;
  selected: boolean;
  deleting: boolean;
  onSelect: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const { t } = useTranslation();
  const p = props.product;
  const stocked = hasStock(p);
  const negative = isNegativeStock(p);
  return (
    <tr
      data-testid="product-row"
      data-name={p.name}
      aria-selected={props.selected}
      onClick={props.onSelect}
      className={`cursor-pointer ${props.selected ? "bg-(--accent-soft)" : ""}`}
    >
      <td className={tdClass}>
        <span className="gap-2.5 inline-flex items-center min-w-0">
          <InitialsBadge text={initials(p.name)} radius={14} fontSize={11} background="color-mix(in srgb, var(--accent) 14%, transparent)" color="var(--accent)" />
          <span className="gap-1.5 inline-flex items-center flex-wrap">
            <span className={props.selected ? "font-[650]" : "font-[450]"}>{p.name}</span>
            {p.vatCategory === "AE" && (
              <Chip kind="wait">
                {t("products.art331Chip")} · {p.art331Code ?? "22"} {t(`products.art331.${p.art331Code ?? "22"}`, { defaultValue: "" })}
              </Chip>
            )}
            {!p.active && <Chip kind="sent">{t("products.inactive")}</Chip>}
          </span>
        </span>
      </td>
      <td className={`mono ${tdClass} whitespace-nowrap`}>
        {p.code ? p.code : "—"}
      </td>
      <td className={tdClass}>{p.unit}</td>
      <td className={`mono ${numberCell}`}>
        {formatPrice(p.unitPrice)}
      </td>
      <td className={`mono ${numberCell}`}>
        {p.vatRate}%
      </td>
      <td className={tdClass}>{stocked ? <Chip kind="sent">{methodOf(p)}</Chip> : "—"}</td>
      <td className={`mono ${tdClass}`}>
        {stocked ? stockAccountOf(p) : "—"}
      </td>
      <td className={`mono ${numberCell}`}>
        {!stocked ? (
          "—"
        ) : negative ? (
          <Chip kind="late">
            <Icon name="triangle" size={12} /> {formatQty(p.stockQty)}
          </Chip>
        ) : (
          formatQty(p.stockQty)
        )}
      </td>
      <td className={`${tdClass} whitespace-nowrap`} onClick={(e) => e.stopPropagation()}>
        <span className="gap-0.5 inline-flex">
          <IconButton small label={t("products.actions.edit")} onClick={props.onEdit}>
            <Icon name="pen" size={14} />
          </IconButton>
          <IconButton small label={t("products.actions.stockCard")} onClick={props.onSelect}>
            <Icon name="clipboardList" size={14} />
          </IconButton>
          <IconButton small label={t("products.actions.delete")} disabled={props.deleting} className="text-(--danger)" onClick={props.onDelete}>
            <Trash2 size={14} strokeWidth={1.75} aria-hidden="true" />
          </IconButton>
        </span>
      </td>
    </tr>
  );
}

export function Pager(props: { view: ReturnType<typeof pageView>; total: number; number: (n: number) => string; onPage: (n: number) => void }) {
  const { t } = useTranslation();
  const { view } = props;
  return (
    <div className="px-3 py-2 gap-2 flex items-center text-[12.5px] text-(--text-dim)" data-testid="pager">
      <span className="flex-1">
        {t("products.pager.showing")} {props.number(view.first)}–{props.number(view.last)} {t("products.pager.of")} {props.number(props.total)}{" "}
        {t("products.pager.items")}
      </span>
      <PageButtons
        current={view.page}
        pages={view.pages}
        buttons={view.buttons}
        onPage={props.onPage}
        prevLabel={t("products.pager.prev")}
        nextLabel={t("products.pager.next")}
        iconSize={14}
        buttonClass={(active) => `px-2 py-0 h-[26px] min-w-[26px] ${active ? "border-(--accent) font-bold" : "font-normal"}`}
      />
    </div>
  );
}
