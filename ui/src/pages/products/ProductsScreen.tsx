// The product catalogue of the active company: filtered and paged by the backend (a page of
// fifty, whatever the catalogue's size), edited in a modal form, deleted after a confirmation,
// with the stock card of one product below.

import { useSearch } from "@tanstack/react-router";
import { useMutation } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListHead, MessagePage, RefreshButton } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { numberFormat } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useProductGroups, useProductPage, useProductsRefresh } from "../../lib/queries/products";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { DataTable } from "../../components/kit";
import { Tabs, dimText } from "../../components/parts";
import { ProductForm } from "./ProductForm";
import { negativeStock, PAGE_SIZE, pageView, selectedProduct, type Tab } from "./productRules";
import { StockCard } from "./StockCard";
import type { Product } from "../../lib/api/types";
import { Pager, productColumns } from "./ProductRow";
import { useCompanies } from "../../lib/queries/companies";

type Modal = { kind: "closed" } | { kind: "create" } | { kind: "edit"; product: Product };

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
  const refetch = useProductsRefresh();
  // The palette opens the catalogue on an article with its name as the search.
  const asked = (useSearch({ strict: false }) as { q?: string }).q;
  const [search, setSearch] = useState(asked ?? "");
  useEffect(() => {
    if (asked !== undefined) setSearch(asked);
  }, [asked]);
  const [tab, setTab] = useState<Tab>("all");
  const [modal, setModal] = useState<Modal>({ kind: "closed" });
  const [clickedId, setClickedId] = useState<string | null>(null);
  const [page, setPage] = useState(1);

  // The search goes to the backend once typing pauses.
  const [needle, setNeedle] = useState(search);
  useEffect(() => {
    const timer = setTimeout(() => setNeedle(search.trim()), 200);
    return () => clearTimeout(timer);
  }, [search]);
  const pageQuery = { query: needle, tab, page };
  const products = useProductPage(companyId, pageQuery, PAGE_SIZE);
  const companies = useCompanies();
  const groups = useProductGroups(companyId);

  const remove = useMutation({
    mutationFn: (p: Product) => api.products.delete(p.id, companyId),
    onSuccess: () => {
      notify.success(t("products.toast.deleted"));
      refetch();
    },
    onError: (error) => notify.error(errorText(error, t("products.toast.deleteError"))),
  });

  const answer = products.data;
  const allCount = answer?.all ?? 0;
  const matching = answer?.total ?? 0;
  const rows = answer?.items ?? [];
  const view = pageView(matching, page);
  // A page past the last (after a deletion or a narrower search) moves back to the last one.
  useEffect(() => {
    if (answer && view.page !== page) setPage(view.page);
  }, [answer, view.page, page]);
  const selected = selectedProduct(rows, rows, clickedId);
  const banner = answer ? negativeStock(answer.negative, answer.negativeCount) : null;
  const company = (companies.data ?? []).find((c) => c.id === companyId);
  const number = (n: number) => numberFormat(i18n.language).format(n);

  const count =
    matching < allCount ? t("products.countFiltered", { shown: matching, total: allCount }) : t("products.count", { count: allCount });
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
          <p className={dimText} data-testid="products-sub">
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

      <div className="gap-3 flex items-center flex-wrap">
        <Tabs<Tab>
          value={tab}
          onChange={(value) => {
            setTab(value);
            setPage(1);
          }}
          options={[
            { value: "all", label: `${t("products.tabs.all")} ${allCount}` },
            { value: "active", label: `${t("products.tabs.active")} ${answer?.active ?? 0}` },
          ]}
        />
        <div className="search-field ml-auto cursor-text">
          <Icon name="lens" size={14} />
          <input
            value={search}
            placeholder={t("products.searchPlaceholder")}
            aria-label={t("products.searchPlaceholder")}
            className="cursor-text"
            onChange={(e) => {
              setSearch(e.target.value);
              setPage(1);
            }}
          />
        </div>
      </div>

      {products.isPending ? (
        <p className={dimText}>{t("products.loading")}</p>
      ) : products.isError ? (
        <QueryErrorPanel error={products.error} label={t("products.loadLabel")} onRetry={() => void products.refetch()} />
      ) : allCount === 0 ? (
        <div className="card p-8 text-center">
          <Icon name="cube" size={28} />
          <p className="mx-0 mt-2 mb-0 text-(--text-dim) text-[13px]" data-testid="products-empty">
            {t("products.empty")}
          </p>
        </div>
      ) : matching === 0 ? (
        <p className={`${dimText} p-4 text-center`} data-testid="products-no-results">
          {t("products.noResults")}
        </p>
      ) : (
        <div className="card p-0 overflow-auto">
          <DataTable
            rows={rows}
            columns={productColumns({
              t,
              isSelected: (p) => selected?.id === p.id,
              deleting: remove.isPending,
              onSelect: (p) => setClickedId(p.id),
              onEdit: (p) => setModal({ kind: "edit", product: p }),
              onDelete: (p) => void askDelete(p),
            })}
            rowKey={(p) => p.id}
            rowTestId={() => "product-row"}
            rowData={(p) => ({ name: p.name })}
            rowSelected={(p) => selected?.id === p.id}
            onRowOpen={(p) => setClickedId(p.id)}
            rowClassName={(p) => (selected?.id === p.id ? "bg-(--accent-soft)" : undefined)}
          />
          <Pager view={view} total={matching} number={number} onPage={setPage} />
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
