// The fixed-asset register of the active company: the summary cards, the three tabs with
// their straight-line estimates, the row menu (edit, revalue, dispose of, delete), the run
// card with the last depreciation run, and the dialogs that start each of them. The two
// tables are AssetTables'.

import { useMutation } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListBody, ListHead, MessagePage, SearchInput } from "../../components/ListParts";
import { Tabs } from "../../components/parts";
import { api } from "../../lib/api";
import { useAssets, useAssetsRefresh } from "../../lib/queries/assets";
import type { DepreciationRunResult, FixedAsset } from "../../lib/api/accounting";
import { formatMoney, localToday, numberFormat } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { AssetFormModal } from "./AssetFormModal";
import { DisposeDialog, RevalueDialog, RunDialog } from "./AssetDialogs";
import { estimateStraightLine, matches, MAX_ROWS, monthName, tabOf, type Tab } from "./assetRules";
import { AssetTable, RunTable } from "./AssetTables";
import { TabLabel, RowMenu } from "./AssetMenu";

export function AssetsPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId)
    return (
      <MessagePage testId="assets" title={t("assets.title")}>
        <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]">{t("assets.selectCompany")}</p>
      </MessagePage>
    );
  return <AssetRegister companyId={companyId} />;
}

type Form = { kind: "new" } | { kind: "edit"; asset: FixedAsset } | null;
type RunShown = { result: DepreciationRunResult; year: number; month: number } | null;

function AssetRegister({ companyId }: { companyId: string }) {
  const { t, i18n } = useTranslation();
  const refreshAssets = useAssetsRefresh(companyId);
  const today = localToday();
  const todayYear = Number(today.slice(0, 4));
  const todayMonth = Number(today.slice(5, 7));
  const [year, setYear] = useState(todayYear);
  const [month, setMonth] = useState(todayMonth);
  const [tab, setTab] = useState<Tab>("active");
  const [search, setSearch] = useState("");
  const [form, setForm] = useState<Form>(null);
  const [disposing, setDisposing] = useState<FixedAsset | null>(null);
  const [revaluing, setRevaluing] = useState<FixedAsset | null>(null);
  const [running, setRunning] = useState(false);
  const [lastRun, setLastRun] = useState<RunShown>(null);
  const [menu, setMenu] = useState<{ asset: FixedAsset; rect: DOMRect } | null>(null);

  const list = useAssets(companyId);
  const assets = list.data ?? [];
  const number = (n: number) => numberFormat(i18n.language).format(n);
  const refresh = () => void refreshAssets.list();

  const rows = useMemo(
    () => assets.map((a) => ({ asset: a, estimate: estimateStraightLine(a, todayYear, todayMonth) })),
    [assets, todayYear, todayMonth],
  );
  const counts = { active: 0, full: 0, disposed: 0 };
  for (const r of rows) counts[tabOf(r.asset, r.estimate)] += 1;
  const inService = rows.filter((r) => r.asset.active);
  const inventory = inService.reduce((s, r) => s + r.estimate.cost, 0);
  const accumulated = inService.reduce((s, r) => s + r.estimate.accumulated, 0);
  const monthly = inService.reduce((s, r) => s + (r.estimate.charged < r.estimate.life ? r.estimate.monthly : 0), 0);
  const matching = rows.filter((r) => tabOf(r.asset, r.estimate) === tab && matches(r.asset, search));
  const shown = matching.slice(0, MAX_ROWS);

  const remove = useMutation({
    mutationFn: (id: string) => api.assets.delete(id, companyId),
    onSuccess: refresh,
    onError: (e) => notify.error(errorText(e, t("assets.notify.deleteError"))),
  });
  const askDelete = async (a: FixedAsset) => {
    const yes = await confirmAction(t("assets.confirm.deleteMsg", { name: a.description }), { kind: "warning" });
    if (yes) remove.mutate(a.id);
  };

  const subtitle = [t("assets.sub.prefix"), t("assets.sub.count", { count: assets.length }), t("assets.sub.suffix")].join(" · ");
  const runPeriod = lastRun ? `${monthName(i18n.language, lastRun.month)} ${lastRun.year}` : `${monthName(i18n.language, month)} ${year}`;
  const sumCard = (label: string, value: number, desc: string, testId: string) => (
    <div className="card p-4 gap-1 flex flex-col" data-testid={testId}>
      <span className="text-[12px] text-(--text-dim)">{label}</span>
      <span className="text-[18px] font-semibold tabular-nums">{formatMoney(value)} RON</span>
      <span className="text-[12px] text-(--text-dim)">{desc}</span>
    </div>
  );

  return (
    <section className="page" data-testid="assets">
      <ListHead title={t("assets.title")} subtitle={<p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)" data-testid="assets-subtitle">{subtitle}</p>}>
        <div className="gap-2 flex items-center">
          <button type="button" className="btn" onClick={() => setForm({ kind: "new" })}>
            <Icon name="plus" />
            {t("assets.head.newAsset")}
          </button>
          <button type="button" className="btn primary" onClick={() => setRunning(true)}>
            <Icon name="calc" />
            {t("assets.head.runDepreciation", { month: monthName(i18n.language, month) })}
          </button>
        </div>
      </ListHead>

      <div className="mb-4 gap-3 grid grid-cols-4">
        {sumCard(t("assets.sum.inventoryValue"), inventory, t("assets.sum.inService", { count: inService.length }), "assets-sum-inventory")}
        {sumCard(t("assets.sum.accumulated"), accumulated, t("assets.sum.accumulatedDesc"), "assets-sum-accumulated")}
        {sumCard(t("assets.sum.remaining"), inventory - accumulated, t("assets.sum.remainingDesc"), "assets-sum-remaining")}
        {sumCard(t("assets.sum.monthly"), monthly, t("assets.sum.monthlyDesc"), "assets-sum-monthly")}
      </div>

      <div className="card p-0 mb-4">
        <div className="px-3 py-2.5 gap-3 flex items-center border-b border-b-(--border)">
          <Tabs
            value={tab}
            onChange={setTab}
            options={[
              { value: "active", label: <TabLabel text={t("assets.tabs.inService")} count={counts.active} /> },
              { value: "full", label: <TabLabel text={t("assets.tabs.fullyAmortized")} count={counts.full} /> },
              { value: "disposed", label: <TabLabel text={t("assets.tabs.disposed")} count={counts.disposed} /> },
            ]}
          />
          <div className="flex-1" />
          <SearchInput value={search} onChange={setSearch} label={t("assets.search")} width={240} />
        </div>
        <ListBody
          query={list}
          loading={t("assets.states.loading")}
          errorLabel={t("assets.states.errorLabel")}
          empty={assets.length === 0 ? t("assets.states.empty") : matching.length === 0 ? t("assets.states.emptyFiltered") : null}
          emptyTestId="assets-empty"
        >
          <AssetTable rows={shown} openMenu={(asset, rect) => setMenu(menu?.asset.id === asset.id ? null : { asset, rect })} />
          {matching.length > MAX_ROWS && (
            <div className="px-3 py-2 text-[12.5px] text-(--text-dim)" data-testid="assets-footer">
              {t("assets.footer.showingFirst", { max: number(MAX_ROWS), total: number(matching.length) })}
            </div>
          )}
        </ListBody>
      </div>

      <div className="card p-0" data-testid="assets-run">
        <div className="px-4 py-3 gap-3 flex items-center border-b border-b-(--border)">
          <h2 className="m-0 text-[14px] font-semibold flex-1">{t("assets.run.title", { period: runPeriod })}</h2>
          <span className="px-2 py-0.5 rounded-full text-[11px] bg-(--accent-soft) text-(--text-dim)">{t("assets.run.chip")}</span>
          <button type="button" className="btn" onClick={() => notify.info(t("assets.soon"))}>
            <Icon name="dl" />
            {t("assets.run.export")}
          </button>
        </div>
        {lastRun && lastRun.result.states.length > 0 ? (
          <RunTable result={lastRun.result} period={runPeriod} />
        ) : (
          <p className="m-0 px-4 py-6 text-center text-[13px] text-(--text-dim)" data-testid="assets-run-empty">
            {lastRun ? t("assets.run.emptyRan") : t("assets.run.emptyIdle")}
          </p>
        )}
      </div>

      {menu && (
        <RowMenu
          rect={menu.rect}
          onClose={() => setMenu(null)}
          label={t("assets.row.actions")}
          items={[
            { label: t("assets.row.history"), icon: "clock", run: () => notify.info(t("assets.soon")) },
            { label: t("assets.row.edit"), icon: "pen", run: () => setForm({ kind: "edit", asset: menu.asset }) },
            ...(menu.asset.active
              ? [
                  { label: t("assets.row.revalue"), icon: "scale", run: () => setRevaluing(menu.asset) },
                  { label: t("assets.row.dispose"), icon: "archive", danger: true, run: () => setDisposing(menu.asset) },
                ]
              : []),
            { label: t("assets.row.delete"), icon: "trash", danger: true, run: () => void askDelete(menu.asset) },
          ]}
        />
      )}
      {form && (
        <AssetFormModal
          companyId={companyId}
          asset={form.kind === "edit" ? form.asset : null}
          onClose={() => setForm(null)}
          onSaved={() => {
            setForm(null);
            refresh();
          }}
        />
      )}
      {running && (
        <RunDialog
          companyId={companyId}
          assets={assets}
          year={year}
          month={month}
          onPeriod={(y, m) => {
            setYear(y);
            setMonth(m);
          }}
          onClose={() => setRunning(false)}
          onDone={(result, y, m) => {
            setLastRun({ result, year: y, month: m });
            setRunning(false);
          }}
        />
      )}
      {disposing && (
        <DisposeDialog
          companyId={companyId}
          asset={disposing}
          year={year}
          month={month}
          onClose={() => setDisposing(null)}
          onDone={() => {
            setDisposing(null);
            refresh();
          }}
        />
      )}
      {revaluing && (
        <RevalueDialog
          companyId={companyId}
          asset={revaluing}
          year={year}
          month={month}
          onClose={() => setRevaluing(null)}
          onDone={() => {
            setRevaluing(null);
            refreshAssets.revalued();
          }}
        />
      )}
    </section>
  );
}
