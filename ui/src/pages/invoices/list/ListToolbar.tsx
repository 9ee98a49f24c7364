// The invoice list's toolbar: search, status tabs, the month, the advanced filters,
// refresh, and the export and import menu.

import { useEscapeClose } from "../../../lib/useEscapeClose";
import { NumberInput } from "../../../components/NumberInput";
import { useRef, type Dispatch, type ReactNode, type SetStateAction } from "react";
import { useFloating } from "../../../lib/floating";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { RefreshButton, SearchInput, Toolbar } from "../../../components/ListParts";
import { Tabs } from "../../../components/parts";
import { TABS, type ListFilters, type Tab } from "../listLogic";
import { CountLabel, MenuHeading, MenuItem } from "../../../components/DocumentParts";

export type ListPopup = "period" | "filters" | "export" | null;

type Props = {
  typed: string;
  setTyped: (text: string) => void;
  filters: ListFilters;
  setFilters: Dispatch<SetStateAction<ListFilters>>;
  counts: Record<Tab, number>;
  months: string[];
  activeFilters: number;
  popup: ListPopup;
  setPopup: (popup: ListPopup) => void;
  onRefresh: () => void;
  onSagaCsv: () => void;
  onExportXlsx: () => void;
  onImportXml: () => void;
  onImportCsv: () => void;
};

function monthLabel(month: string, language: string): string {
  const [y, m] = month.split("-").map(Number);
  const text = new Intl.DateTimeFormat(language.startsWith("en") ? "en-GB" : "ro-RO", { month: "long", year: "numeric" }).format(new Date(y, m - 1, 1));
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function ListToolbar({ typed, setTyped, filters, setFilters, counts, months, activeFilters, popup, setPopup, onRefresh, onSagaCsv, onExportXlsx, onImportXml, onImportCsv }: Props) {
  const { t, i18n } = useTranslation();
  return (
    <Toolbar>
      <SearchInput value={typed} onChange={setTyped} label={t("invoices.list.search")} width={250} />
      <Tabs<Tab>
        label={t("invoices.list.col.status")}
        value={filters.tab}
        onChange={(tab) => setFilters((f) => ({ ...f, tab }))}
        options={TABS.map((tab) => ({
          value: tab,
          label: <CountLabel text={t(`invoices.list.tabs.${tab}`)} count={counts[tab]} />,
        }))}
      />
      <div className="flex-1" />
      <div className="relative">
        <button type="button" className="btn" onClick={() => setPopup(popup === "period" ? null : "period")}>
          <Icon name="calendar" />
          {filters.month ? monthLabel(filters.month, i18n.language) : t("invoices.list.allMonths")}
        </button>
        {popup === "period" && (
          <Popup onClose={() => setPopup(null)} label={t("invoices.list.period")}>
            <MenuHeading>{t("invoices.list.period")}</MenuHeading>
            <MenuItem onClick={() => (setFilters((f) => ({ ...f, month: null })), setPopup(null))}>{t("invoices.list.allMonths")}</MenuItem>
            {months.map((m) => (
              <MenuItem key={m} onClick={() => (setFilters((f) => ({ ...f, month: m })), setPopup(null))}>
                {monthLabel(m, i18n.language)}
              </MenuItem>
            ))}
          </Popup>
        )}
      </div>
      <div className="relative">
        <button type="button" className="btn" onClick={() => setPopup(popup === "filters" ? null : "filters")}>
          <Icon name="funnel" />
          {t("invoices.list.filters")}
          {activeFilters > 0 && <span className="badge px-[5px] py-0 text-[10px] rounded-[8px] bg-(--accent) text-(--on-accent)">{activeFilters}</span>}
        </button>
        {popup === "filters" && (
          <Popup onClose={() => setPopup(null)} label={t("invoices.list.advancedFilters")}>
            <MenuHeading>{t("invoices.list.advancedFilters")}</MenuHeading>
            <label className="px-2 py-1.5 gap-2 flex items-center text-[13px]">
              <input
                type="checkbox"
                checked={filters.errorsOnly}
                onChange={(e) => setFilters((f) => ({ ...f, errorsOnly: e.target.checked, tab: e.target.checked ? "all" : f.tab }))}
              />
              {t("invoices.list.errorsOnly")}
            </label>
            <div className="px-2 py-1 text-[12px] text-(--text-dim)">{t("invoices.list.totalRange")}</div>
            <div className="px-2 pt-0 pb-1.5 gap-1.5 flex w-[260px]">
              <NumberInput className="input min-w-0 flex-1" minDecimals={2} placeholder={t("invoices.list.min")} aria-label={t("invoices.list.min")} value={filters.min} onChange={(value) => setFilters((f) => ({ ...f, min: value ?? "" }))} />
              <NumberInput className="input min-w-0 flex-1" minDecimals={2} placeholder={t("invoices.list.max")} aria-label={t("invoices.list.max")} value={filters.max} onChange={(value) => setFilters((f) => ({ ...f, max: value ?? "" }))} />
            </div>
            {activeFilters > 0 && (
              <MenuItem icon="rotL" onClick={() => setFilters((f) => ({ ...f, errorsOnly: false, min: "", max: "" }))}>
                {t("invoices.list.resetFilters")}
              </MenuItem>
            )}
          </Popup>
        )}
      </div>
      <RefreshButton label={t("invoices.list.refresh")} onClick={onRefresh} />
      <div className="relative">
        <button type="button" className="btn" onClick={() => setPopup(popup === "export" ? null : "export")}>
          <Icon name="dl" />
          {t("invoices.list.export")}
        </button>
        {popup === "export" && (
          <Popup onClose={() => setPopup(null)} label={t("invoices.list.export")}>
            <MenuItem icon="docDown" later="export_saga_csv" onClick={onSagaCsv}>{t("invoices.list.sagaCsv")}</MenuItem>
            <MenuItem icon="docDown" later="export_invoices_xlsx" onClick={onExportXlsx}>{t("invoices.list.exportXlsx")}</MenuItem>
            <MenuHeading>{t("invoices.list.import")}</MenuHeading>
            <MenuItem icon="docUp" later="import_invoice_xml_from_file" onClick={onImportXml}>{t("invoices.list.importXml")}</MenuItem>
            <MenuItem icon="docUp" later="import_invoices_csv" onClick={onImportCsv}>{t("invoices.list.importCsv")}</MenuItem>
          </Popup>
        )}
      </div>
    </Toolbar>
  );
}

/** A menu under its button (the element it is rendered in), kept inside the window. */
function Popup(props: { children: ReactNode; onClose: () => void; label: string }) {
  useEscapeClose(props.onClose);
  const menu = useRef<HTMLDivElement>(null);
  const style = useFloating(() => menu.current?.parentElement?.querySelector("button"), menu, true, { align: "auto", maxHeight: 360 });
  return (
    <>
      <div className="inset-0 fixed z-40" onMouseDown={props.onClose} />
      <div
        ref={menu}
        role="menu"
        aria-label={props.label}
        style={style}
        className="card p-1.5 gap-0.5 z-41 min-w-[220px] max-h-[360px] overflow-y-auto flex flex-col [box-shadow:var(--shadow-pop)]"
      >
        {props.children}
      </div>
    </>
  );
}

