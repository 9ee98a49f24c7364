// The disassemblies of the active company: the list with its tabs and search, the row menu
// (details, posting a draft), the dialog of a new draft with its GL preview by the products'
// stock accounts, and the detail of a document with its components.

import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { EmptyState, ListScreen, RowMenu, useRowMenu, type Column } from "../../components/kit";
import { Banner } from "../../components/Banner";
import { CountLabel, MenuItem } from "../../components/DocumentParts";
import { ListSubtitle } from "../../components/ListParts";
import { Chip } from "../../components/parts";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { fetchDezmembrare, useDezmembrari, useDezmembrariRefresh } from "../../lib/queries/avize";
import { useCompanyName } from "../../lib/queries/companies";
import { useAppStore } from "../../lib/store";
import { shortDate } from "../../lib/format";
import { ron, tabCounts, TABS, visibleRows, type Dezmembrare, type DezmembrareWithLines, type Tab } from "./dezmembrareRules";
import { CreateDialog, DetailDialog } from "./DezmembrareDialogs";


export function DezmembrariScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <div className="p-6" data-testid="dezmembrari-page">
        <Banner>{t("dezmembrari.selectCompany")}</Banner>
      </div>
    );
  }
  return <DezmembrariList key={companyId} companyId={companyId} />;
}

function DezmembrariList({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [tab, setTab] = useState<Tab>("all");
  const [search, setSearch] = useState("");
  const [creating, setCreating] = useState(false);
  const menu = useRowMenu();
  const [detail, setDetail] = useState<DezmembrareWithLines | null>(null);

  const list = useDezmembrari<Dezmembrare>(companyId);
  const refresh = useDezmembrariRefresh();
  const companyName = useCompanyName(companyId) ?? "";

  const rows = list.data ?? [];
  // The dismantled product as the list's rows name it; the dialogs read the catalogue when they open.
  const names = new Map(rows.map((r) => [r.dismantledProductId, r.dismantledProductName ?? ""]));
  const productName = (id: string) => names.get(id) || id;
  const counts = tabCounts(rows);
  const shown = visibleRows(rows, tab, search, productName);

  const post = useMutation({
    mutationFn: (id: string) => api.dezmembrari.post(companyId, id),
    onSuccess: () => {
      refresh();
      notify.success(t("dezmembrari.notify.posted"));
    },
    onError: (e) => notify.error(`${t("dezmembrari.notify.postError")} ${errorText(e)}`),
    onSettled: menu.close,
  });
  const open = async (id: string) => {
    menu.close();
    try {
      setDetail(await fetchDezmembrare<DezmembrareWithLines>(queryClient, companyId, id));
    } catch (e) {
      notify.error(errorText(e));
    }
  };
  const menuRow = menu.open ? rows.find((r) => r.id === menu.open?.id) : undefined;
  const title = t("dezmembrari.title");
  const columns: Column<Dezmembrare>[] = [
    { key: "date", header: t("dezmembrari.table.date"), headClassName: "w-[130px]", className: "whitespace-nowrap", cell: (row) => shortDate(row.dezmembrareDate), sortValue: (row) => row.dezmembrareDate },
    { key: "product", header: t("dezmembrari.table.product"), cell: (row) => productName(row.dismantledProductId), sortValue: (row) => productName(row.dismantledProductId) },
    { key: "qty", header: t("dezmembrari.table.qty"), align: "right", headClassName: "w-[130px]", className: "mono", cell: (row) => row.dismantledQty, sortValue: (row) => Number(row.dismantledQty) },
    {
      key: "cost",
      header: t("dezmembrari.table.carryingCost"),
      align: "right",
      headClassName: "w-[150px]",
      className: "mono",
      cell: (row) => (row.status === "POSTED" ? ron(row.dismantledCarryingCost) : "—"),
    },
    {
      key: "status",
      header: t("dezmembrari.table.status"),
      headClassName: "w-[120px]",
      cellTestId: "dezmembrare-status",
      cell: (row) => <Chip kind={row.status === "POSTED" ? "paid" : "sent"}>{t(`dezmembrari.status.${row.status}`, { defaultValue: row.status })}</Chip>,
    },
    menu.column<Dezmembrare>(t("dezmembrari.actions.menu")),
  ];

  return (
    <ListScreen<Dezmembrare, Tab>
      testId="dezmembrari-page"
      title={title}
      subtitle={<ListSubtitle testId="dezmembrari-subtitle" text={`${rows.length} ${title.toLowerCase()}`} companyName={companyName} />}
      newLabel={t("dezmembrari.head.new")}
      onNew={() => setCreating(true)}
      tabs={{ label: t("dezmembrari.tabs.label"), value: tab, onChange: setTab, options: TABS.map((value) => ({ value, label: <CountLabel text={t(`dezmembrari.tabs.${value}`)} count={counts[value]} /> })) }}
      search={{ value: search, onChange: setSearch, label: t("dezmembrari.search") }}
      table={{
        rows: shown,
        columns,
        rowKey: (row) => row.id,
        rowTestId: () => "dezmembrare-row",
        query: list,
        loading: t("dezmembrari.states.loading"),
        errorLabel: t("dezmembrari.states.errorLabel"),
        empty: <EmptyState icon="scissors" title={t("dezmembrari.states.emptyNone")} hint={t("dezmembrari.states.emptyHint")} testId="dezmembrari-empty" />,
        testId: "dezmembrari-table",
      }}
    >
      {menu.open && menuRow && (
        <RowMenu label={t("dezmembrari.actions.menu")} testId="dezmembrari-menu" at={menu.open} onClose={menu.close}>
          <MenuItem onClick={() => void open(menuRow.id)}>{t("dezmembrari.actions.details")}</MenuItem>
          {menuRow.status === "DRAFT" && <MenuItem onClick={() => post.mutate(menuRow.id)}>{t("dezmembrari.actions.post")}</MenuItem>}
        </RowMenu>
      )}
      {creating && <CreateDialog companyId={companyId} onClose={() => setCreating(false)} />}
      {detail && <DetailDialog companyId={companyId} detail={detail} dismantledName={productName(detail.dezmembrare.dismantledProductId)} onClose={() => setDetail(null)} />}
    </ListScreen>
  );
}
