// The reception notes' list: number, day, supplier, location, totals and status.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListBody, ListHead, ListSubtitle, ScrollTable, SearchInput, Toolbar } from "../../components/ListParts";
import { formatDate, formatMoney } from "../../lib/format";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { Chip, Tabs } from "../../components/parts";
import { shownNumber, tabCounts, visibleNotes, type NirDocument, type NirTab } from "./nirRules";
import { StatusChip } from "./nirParts";
import { useNirList } from "../../lib/queries/stock";

export function NirList(props: { companyId: string; companyName: string; onNew: () => void; onOpen: (id: string) => void }) {
  const { t } = useTranslation();
  const [tab, setTab] = useState<NirTab>("all");
  const [search, setSearch] = useState("");
  const list = useNirList<NirDocument>(props.companyId);
  const all = list.data ?? [];
  const counts = tabCounts(all);
  const rows = visibleNotes(all, tab, search);
  const empty = (
    <div className="p-8 gap-1.5 flex flex-col items-center text-center text-[13px]" data-testid="nir-empty">
      <span className="text-(--text-dim)">
        <Icon name="inboxIn" size={28} />
      </span>
      <div className="font-semibold">{t("nir.empty")}</div>
      <div className="text-(--text-dim)">{t("nir.emptyHint")}</div>
    </div>
  );
  return (
    <section className="page" data-testid="nir">
      <ListHead title={t("nir.title")} subtitle={<ListSubtitle text={t("nir.subCode")} companyName={props.companyName} />}>
        <button type="button" className="btn primary" onClick={props.onNew}>
          <Icon name="plus" />
          {t("nir.new")}
        </button>
      </ListHead>
      <div className="card p-0">
        <Toolbar>
          <Tabs
            value={tab}
            onChange={setTab}
            label={t("nir.title")}
            options={[
              { value: "all", label: `${t("nir.tabAll")} (${counts.all})` },
              { value: "draft", label: `${t("nir.tabDraft")} (${counts.draft})` },
              { value: "finalized", label: `${t("nir.tabPosted")} (${counts.finalized})` },
            ]}
          />
          <div className="flex-1" />
          <SearchInput value={search} onChange={setSearch} label={t("nir.search")} width={280} />
        </Toolbar>
        {list.isPending ? (
          <div className="p-8 gap-1.5 flex flex-col items-center text-center text-[13px] text-(--text-dim)">
            <Icon name="inboxIn" size={28} />
            <div>{t("nir.loading")}</div>
          </div>
        ) : (
          <ListBody query={list} loading={t("nir.loading")} errorLabel={t("nir.errorLabel")} empty={null}>
            {rows.length === 0 ? (
              empty
            ) : (
              <ScrollTable className="w-full border-collapse min-w-[760px]" testId="nir-table">
                <thead>
                  <tr>
                    <th className={`${th} w-[150px]`}>{t("nir.colNumber")}</th>
                    <th className={`${th} w-[130px]`}>{t("nir.colDate")}</th>
                    <th className={th}>{t("nir.colSupplier")}</th>
                    <th className={`${thNum} w-[150px]`}>{t("nir.colValue")}</th>
                    <th className={`${th} w-[120px]`}>{t("nir.colStatus")}</th>
                  </tr>
                </thead>
                <tbody>
                  {rows.map((d) => (
                    <tr key={d.id} className="cursor-pointer hover:bg-(--accent-soft)" onClick={() => props.onOpen(d.id)} data-testid="nir-row">
                      <td className={`${td} font-semibold tabular-nums`}>{shownNumber(d)}</td>
                      <td className={`${td} whitespace-nowrap`}>{formatDate(d.nirDate) || d.nirDate}</td>
                      <td className={td}>{d.supplierName ?? "—"}</td>
                      <td className={`${td} ${numCell}`} data-testid="nir-value">
                        {d.retailMode && <Chip kind="sent">{t("nir.colRetail")}</Chip>} {d.valueCost !== undefined ? `${formatMoney(d.valueCost)} lei` : "—"}
                      </td>
                      <td className={td}>
                        <StatusChip status={d.status} />
                      </td>
                    </tr>
                  ))}
                </tbody>
              </ScrollTable>
            )}
          </ListBody>
        )}
      </div>
    </section>
  );
}
