// The product catalogue of the active company: filtered and paged on the client, edited
// in a modal form, deleted after a confirmation, with the stock card of one product below.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { Trash2 } from "lucide-react";
import { useMemo, useState, type CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, ListHead, MessagePage, PageButtons, RefreshButton } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { InitialsBadge } from "../companies/bits";
import { Chip, Tabs, dimText, tableStyle, tdStyle, thStyle } from "../parts";
import { ProductForm } from "./ProductForm";
import {
  filterProducts,
  formatQty,
  hasStock,
  initials,
  isNegativeStock,
  methodOf,
  negativeStock,
  PAGE_SIZE,
  pageView,
  selectedProduct,
  stockAccountOf,
  type Tab,
} from "./productRules";
import { StockCard } from "./StockCard";
import type { Product } from "../../lib/api/types";

type Modal = { kind: "closed" } | { kind: "create" } | { kind: "edit"; product: Product };

const numberCell: CSSProperties = { ...tdStyle, textAlign: "right", fontVariantNumeric: "tabular-nums", whiteSpace: "nowrap" };
const numberHead: CSSProperties = { ...thStyle, textAlign: "right", whiteSpace: "nowrap" };
const headCell: CSSProperties = { ...thStyle, whiteSpace: "nowrap" };

export function ProductsScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return <MessagePage testId="products-page" title={t("products.title")} text={t("products.noCompany")} />;
  }
  return <Catalogue companyId={companyId} />;
}

function Catalogue({ companyId }: { companyId: string }) {
  const { t, i18n } = useTranslation();
  const queryClient = useQueryClient();
  const [search, setSearch] = useState("");
  const [tab, setTab] = useState<Tab>("all");
  const [modal, setModal] = useState<Modal>({ kind: "closed" });
  const [clickedId, setClickedId] = useState<string | null>(null);
  const [page, setPage] = useState(1);

  const listKey = queryKeys.products.list(companyId, null);
  const products = useQuery({ queryKey: listKey, queryFn: () => api.products.list(companyId) });
  const companies = useQuery({ queryKey: queryKeys.companies.list(), queryFn: () => api.companies.list() });
  const groups = useQuery({
    queryKey: queryKeys.productGroups.list(companyId),
    queryFn: () => api.productGroups.list(companyId),
  });
  const refetch = () => void queryClient.invalidateQueries({ queryKey: queryKeys.products.all });

  const remove = useMutation({
    mutationFn: (p: Product) => api.products.delete(p.id, companyId),
    onSuccess: () => {
      notify.success(t("products.toast.deleted"));
      refetch();
    },
    onError: (error) => notify.error(errorText(error, t("products.toast.deleteError"))),
  });

  const all = products.data ?? [];
  const filtered = useMemo(() => filterProducts(all, tab, search), [all, tab, search]);
  const view = pageView(filtered.length, page);
  const rows = filtered.slice((view.page - 1) * PAGE_SIZE, view.page * PAGE_SIZE);
  const selected = selectedProduct(filtered, rows, clickedId);
  const banner = negativeStock(all);
  const company = (companies.data ?? []).find((c) => c.id === companyId);
  const number = (n: number) => new Intl.NumberFormat(i18n.language).format(n);

  const count =
    filtered.length < all.length
      ? t("products.countFiltered", { shown: filtered.length, total: all.length })
      : t("products.count", { count: all.length });
  const subtitle = [count, t("products.valuation"), company?.legalName].filter((part) => part).join(" · ");

  async function askDelete(p: Product) {
    const ok = await confirmAction(t("products.confirmDelete.text", { name: p.name }), {
      title: t("products.confirmDelete.title"),
      kind: "warning",
    });
    if (ok) remove.mutate(p);
  }

  return (
    <section className="page" data-testid="products-page">
      <ListHead
        title={t("products.title")}
        minWidth={0}
        subtitle={
          <p style={dimText} data-testid="products-sub">
            {subtitle}
          </p>
        }
      >
        <RefreshButton label={t("products.refresh")} onClick={() => void products.refetch()} />
        <button type="button" className="btn primary" onClick={() => setModal({ kind: "create" })}>
          <Icon name="plus" size={14} /> {t("products.newProduct")}
        </button>
      </ListHead>

      {banner && (
        <div className="banner warn" role="status" data-testid="negative-stock">
          <Icon name="triangle" />
          <span>
            {t("products.negativeStock", { items: banner.items })}
            {banner.more > 0 && ` ${t("products.andMore", { n: banner.more })}`}. {t("products.negativeStockHint")}
          </span>
        </div>
      )}

      <div style={{ display: "flex", alignItems: "center", gap: 12, flexWrap: "wrap" }}>
        <Tabs<Tab>
          value={tab}
          onChange={(value) => {
            setTab(value);
            setPage(1);
          }}
          options={[
            { value: "all", label: `${t("products.tabs.all")} ${all.length}` },
            { value: "active", label: `${t("products.tabs.active")} ${all.filter((p) => p.active).length}` },
          ]}
        />
        <div className="search-field" style={{ cursor: "text", marginLeft: "auto" }}>
          <Icon name="lens" size={14} />
          <input
            value={search}
            placeholder={t("products.searchPlaceholder")}
            aria-label={t("products.searchPlaceholder")}
            style={{ cursor: "text" }}
            onChange={(e) => {
              setSearch(e.target.value);
              setPage(1);
            }}
          />
        </div>
      </div>

      {products.isPending ? (
        <p style={dimText}>{t("products.loading")}</p>
      ) : products.isError ? (
        <QueryErrorPanel error={products.error} label={t("products.loadLabel")} onRetry={() => void products.refetch()} />
      ) : all.length === 0 ? (
        <div className="card" style={{ textAlign: "center", padding: 32 }}>
          <Icon name="cube" size={28} />
          <p style={{ ...dimText, marginTop: 8 }} data-testid="products-empty">
            {t("products.empty")}
          </p>
        </div>
      ) : filtered.length === 0 ? (
        <p style={{ ...dimText, textAlign: "center", padding: 16 }} data-testid="products-no-results">
          {t("products.noResults")}
        </p>
      ) : (
        <div className="card" style={{ padding: 0, overflow: "auto" }}>
          <table style={tableStyle}>
            <thead>
              <tr>
                <th style={headCell}>{t("products.cols.name")}</th>
                <th style={headCell}>{t("products.cols.code")}</th>
                <th style={headCell}>{t("products.cols.unit")}</th>
                <th style={numberHead}>{t("products.cols.price")}</th>
                <th style={numberHead}>{t("products.cols.vat")}</th>
                <th style={headCell}>{t("products.cols.method")}</th>
                <th style={headCell}>{t("products.cols.stockAccount")}</th>
                <th style={numberHead}>{t("products.cols.stock")}</th>
                <th style={{ ...thStyle, width: 1 }} aria-label={t("products.cols.actions")} />
              </tr>
            </thead>
            <tbody>
              {rows.map((p) => (
                <ProductRow
                  key={p.id}
                  product={p}
                  selected={selected?.id === p.id}
                  onSelect={() => setClickedId(p.id)}
                  onEdit={() => setModal({ kind: "edit", product: p })}
                  onDelete={() => void askDelete(p)}
                  deleting={remove.isPending}
                />
              ))}
            </tbody>
          </table>
          <Pager view={view} total={filtered.length} number={number} onPage={setPage} />
        </div>
      )}

      {selected && <StockCard key={selected.id} product={selected} />}

      {modal.kind !== "closed" && (
        <ProductForm
          companyId={companyId}
          product={modal.kind === "edit" ? modal.product : null}
          groups={groups.data ?? []}
          onClose={() => setModal({ kind: "closed" })}
          onSaved={refetch}
        />
      )}
    </section>
  );
}

function ProductRow(props: {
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
      style={{ cursor: "pointer", background: props.selected ? "var(--accent-soft)" : undefined }}
    >
      <td style={tdStyle}>
        <span style={{ display: "inline-flex", alignItems: "center", gap: 10, minWidth: 0 }}>
          <InitialsBadge text={initials(p.name)} radius={14} fontSize={11} background="color-mix(in srgb, var(--accent) 14%, transparent)" color="var(--accent)" />
          <span style={{ display: "inline-flex", alignItems: "center", gap: 6, flexWrap: "wrap" }}>
            <span style={{ fontWeight: props.selected ? 650 : 450 }}>{p.name}</span>
            {p.vatCategory === "AE" && (
              <Chip kind="wait">
                {t("products.art331Chip")} · {p.art331Code ?? "22"} {t(`products.art331.${p.art331Code ?? "22"}`, { defaultValue: "" })}
              </Chip>
            )}
            {!p.active && <Chip kind="sent">{t("products.inactive")}</Chip>}
          </span>
        </span>
      </td>
      <td style={{ ...tdStyle, whiteSpace: "nowrap" }} className="mono">
        {p.code ? p.code : "—"}
      </td>
      <td style={tdStyle}>{p.unit}</td>
      <td style={numberCell} className="mono">
        {formatMoney(p.unitPrice)}
      </td>
      <td style={numberCell} className="mono">
        {p.vatRate}%
      </td>
      <td style={tdStyle}>{stocked ? <Chip kind="sent">{methodOf(p)}</Chip> : "—"}</td>
      <td style={tdStyle} className="mono">
        {stocked ? stockAccountOf(p) : "—"}
      </td>
      <td style={numberCell} className="mono">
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
      <td style={{ ...tdStyle, whiteSpace: "nowrap" }} onClick={(e) => e.stopPropagation()}>
        <span style={{ display: "inline-flex", gap: 2 }}>
          <IconButton small label={t("products.actions.edit")} onClick={props.onEdit}>
            <Icon name="pen" size={14} />
          </IconButton>
          <IconButton small label={t("products.actions.stockCard")} onClick={props.onSelect}>
            <Icon name="clipboardList" size={14} />
          </IconButton>
          <IconButton small label={t("products.actions.delete")} disabled={props.deleting} style={{ color: "var(--danger)" }} onClick={props.onDelete}>
            <Trash2 size={14} strokeWidth={1.75} aria-hidden="true" />
          </IconButton>
        </span>
      </td>
    </tr>
  );
}

function Pager(props: { view: ReturnType<typeof pageView>; total: number; number: (n: number) => string; onPage: (n: number) => void }) {
  const { t } = useTranslation();
  const { view } = props;
  return (
    <div style={{ display: "flex", alignItems: "center", gap: 8, padding: "8px 12px", fontSize: 12.5, color: "var(--text-dim)" }} data-testid="pager">
      <span style={{ flex: 1 }}>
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
        buttonStyle={(active) => ({ height: 26, minWidth: 26, padding: "0 8px", fontWeight: active ? 700 : 400, borderColor: active ? "var(--accent)" : undefined })}
      />
    </div>
  );
}
