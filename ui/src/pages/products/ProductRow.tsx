// The catalogue's columns and the list's pager.

import { Trash2 } from "lucide-react";
import type { TFunction } from "i18next";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, PageButtons } from "../../components/ListParts";
import { formatPrice } from "../../lib/format";
import { InitialsBadge } from "../../components/Badges";
import type { Column } from "../../components/kit";
import { Chip } from "../../components/parts";
import { formatQty, hasStock, initials, isNegativeStock, pageView, stockCells } from "./productRules";
import type { Product } from "../../lib/api/types";

/** The catalogue's columns; the row's own buttons stop the click that selects it. */
export function productColumns(props: {
  t: TFunction;
  isSelected: (p: Product) => boolean;
  deleting: boolean;
  onSelect: (p: Product) => void;
  onEdit: (p: Product) => void;
  onDelete: (p: Product) => void;
}): Column<Product>[] {
  const { t } = props;
  return [
    {
      key: "name",
      header: t("products.cols.name"),
      headClassName: "whitespace-nowrap",
      cell: (p) => (
        <span className="gap-2.5 inline-flex items-center min-w-0">
          <InitialsBadge text={initials(p.name)} radius={14} fontSize={11} background="color-mix(in srgb, var(--accent) 14%, transparent)" color="var(--accent)" />
          <span className="gap-1.5 inline-flex items-center flex-wrap">
            <span className={props.isSelected(p) ? "font-[650]" : "font-[450]"}>{p.name}</span>
            {p.vatCategory === "AE" && (
              <Chip kind="wait">
                {t("products.art331Chip")} · {p.art331Code ?? "22"} {t(`products.art331.${p.art331Code ?? "22"}`, { defaultValue: "" })}
              </Chip>
            )}
            {!p.active && <Chip kind="sent">{t("products.inactive")}</Chip>}
          </span>
        </span>
      ),
    },
    { key: "code", header: t("products.cols.code"), headClassName: "whitespace-nowrap", className: "mono whitespace-nowrap", cell: (p) => (p.code ? p.code : "—") },
    { key: "unit", header: t("products.cols.unit"), headClassName: "whitespace-nowrap", cell: (p) => p.unit },
    { key: "price", header: t("products.cols.price"), align: "right", className: "mono whitespace-nowrap", cell: (p) => formatPrice(p.unitPrice) },
    { key: "vat", header: t("products.cols.vat"), align: "right", className: "mono whitespace-nowrap", cell: (p) => `${p.vatRate}%` },
    { key: "method", header: t("products.cols.method"), headClassName: "whitespace-nowrap", cell: (p) => {
        const { method } = stockCells(p);
        return method === "—" ? method : <Chip kind="sent">{method}</Chip>;
      } },
    { key: "account", header: t("products.cols.stockAccount"), headClassName: "whitespace-nowrap", className: "mono", cell: (p) => stockCells(p).account },
    {
      key: "stock",
      header: t("products.cols.stock"),
      align: "right",
      className: "mono whitespace-nowrap",
      cell: (p) =>
        !hasStock(p) ? (
          "—"
        ) : isNegativeStock(p) ? (
          <Chip kind="late">
            <Icon name="triangle" size={12} /> {formatQty(p.stockQty)}
          </Chip>
        ) : (
          formatQty(p.stockQty)
        ),
    },
    {
      key: "actions",
      header: null,
      headLabel: t("products.cols.actions"),
      headClassName: "w-[1px]",
      className: "whitespace-nowrap",
      cell: (p) => (
        <span className="gap-0.5 inline-flex" onClick={(e) => e.stopPropagation()}>
          <IconButton small label={t("products.actions.edit")} onClick={() => props.onEdit(p)}>
            <Icon name="pen" size={14} />
          </IconButton>
          <IconButton small label={t("products.actions.stockCard")} onClick={() => props.onSelect(p)}>
            <Icon name="clipboardList" size={14} />
          </IconButton>
          <IconButton small label={t("products.actions.delete")} disabled={props.deleting} className="text-(--danger)" onClick={() => props.onDelete(p)}>
            <Trash2 size={14} strokeWidth={1.75} aria-hidden="true" />
          </IconButton>
        </span>
      ),
    },
  ];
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
