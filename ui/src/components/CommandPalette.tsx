import { foundEntries, PALETTE_SEARCH_MIN } from "./paletteSearch";
import { useDebounced } from "../lib/useDebounced";
import { goHint } from "../lib/shortcuts";
import { Modal } from "./kit/Modal";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useInvoiceList } from "../lib/queries/invoices";
import { usePaletteSearch } from "../lib/queries/shell";
import { isMacPlatform, platformKeys } from "../lib/nav";
import { useAppStore } from "../lib/store";
import { Icon } from "./Icon";
import { fold } from "../lib/xmlText";

export type PaletteEntry = {
  id: string;
  label: string;
  hint?: string;
  icon: string;
  section: string;
  action: () => void;
};

/** Entries whose label or section contains the typed text (spaces included; letter case and diacritics do not count). */
export function visibleEntries<E extends { label: string; section: string }>(entries: E[], query: string): E[] {
  if (query.trim() === "") return entries;
  const needle = fold(query);
  return entries.filter((e) => fold(e.label).includes(needle) || fold(e.section).includes(needle));
}

export function CommandPalette() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const open = useAppStore((s) => s.commandOpen);
  const setOpen = useAppStore((s) => s.setCommandOpen);
  const theme = useAppStore((s) => s.theme);
  const setTheme = useAppStore((s) => s.setTheme);
  const companyId = useAppStore((s) => s.activeCompanyId);
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const mac = isMacPlatform();

  const filter = { companyId, page: { offset: 0, limit: 5 } };
  const recent = useInvoiceList(filter, { enabled: open });

  // The records are searched once the typing settles, through the screens' own commands.
  const term = useDebounced(query.trim(), 200);
  const searching = open && companyId !== null && term.length >= PALETTE_SEARCH_MIN;
  const found = usePaletteSearch(companyId, term, { enabled: searching });

  useEffect(() => {
    if (!open) return;
    setQuery("");
    setSelected(0);
    const timer = setTimeout(() => input.current?.focus(), 10);
    return () => clearTimeout(timer);
  }, [open]);

  const close = () => {
    setOpen(false);
    setQuery("");
    setSelected(0);
  };

  const entries = useMemo<PaletteEntry[]>(() => {
    const go = (to: string, params?: { id: string }) => () => {
      void navigate(params ? { to, params } : { to });
    };
    const nav = t("shell.palette.sections.navigate");
    const act = t("shell.palette.sections.actions");
    const rec = t("shell.palette.sections.recent");
    const recentEntries: PaletteEntry[] =
      companyId !== null && !recent.isError
        ? (recent.data?.items ?? []).map((inv) => ({
            id: `inv-${inv.id}`,
            label: t("shell.palette.invoiceItem", { n: inv.fullNumber }),
            hint: inv.issueDate,
            icon: "docUp",
            section: rec,
            action: go("/invoices/$id", { id: inv.id }),
          }))
        : [];
    return [
      ...recentEntries,
      { id: "nav-dashboard", label: t("shell.palette.dashboard"), hint: goHint("/"), icon: "grid", section: nav, action: go("/") },
      { id: "nav-invoices", label: t("shell.nav.invoicesIssued"), hint: goHint("/invoices"), icon: "docUp", section: nav, action: go("/invoices") },
      { id: "nav-received", label: t("shell.nav.invoicesReceived"), hint: goHint("/received"), icon: "docDown", section: nav, action: go("/received") },
      { id: "nav-contacts", label: t("shell.nav.contacts"), hint: goHint("/contacts"), icon: "users", section: nav, action: go("/contacts") },
      { id: "nav-companies", label: t("shell.nav.companies"), icon: "building", section: nav, action: go("/companies") },
      { id: "nav-reports", label: t("shell.nav.reports"), icon: "chart", section: nav, action: go("/reports") },
      { id: "nav-notifications", label: t("shell.palette.anafNotifications"), icon: "bell", section: nav, action: go("/notifications") },
      { id: "nav-settings", label: t("shell.profile.settings"), icon: "cog", section: nav, action: go("/settings") },
      { id: "act-new-invoice", label: t("shell.topbar.newInvoice"), hint: platformKeys("Ctrl+N", mac), icon: "plus", section: act, action: go("/invoices/new") },
      { id: "act-new-contact", label: t("shell.palette.openContacts"), icon: "users", section: act, action: go("/contacts") },
      { id: "act-new-company", label: t("shell.palette.newCompany"), icon: "building", section: act, action: go("/companies/new") },
      {
        id: "act-toggle-theme",
        label: t(theme === "dark" ? "shell.palette.toggleThemeLight" : "shell.palette.toggleThemeDark"),
        hint: platformKeys("Ctrl+Shift+D", mac),
        icon: "eye",
        section: act,
        action: () => setTheme(theme === "dark" ? "light" : "dark"),
      },
    ];
  }, [t, navigate, companyId, recent.data, recent.isError, theme, setTheme, mac]);

  const foundRows = useMemo<PaletteEntry[]>(() => {
    if (!searching || !found.data) return [];
    return foundEntries(found.data).map((f) => ({
      id: f.id,
      label: f.label,
      hint: f.hint,
      icon: f.icon,
      section: t(`shell.palette.sections.${f.kind}`),
      action: () => {
        if (f.params) void navigate({ to: f.to, params: f.params });
        else void navigate({ to: f.to, search: f.search });
      },
    }));
  }, [searching, found.data, t, navigate]);

  if (!open) return null;
  // What the records answered stands beside the pages and actions whose name matches.
  const matched = visibleEntries(entries, query);
  const visible = [...matched.filter((e) => !foundRows.some((f) => f.id === e.id)), ...foundRows];
  const waiting = searching && (found.isPending || term !== query.trim());
  const run = (entry: PaletteEntry | undefined) => {
    if (!entry) return;
    entry.action();
    close();
  };
  const sections: string[] = [];
  for (const e of visible) if (!sections.includes(e.section)) sections.push(e.section);

  return (
    <Modal instant head={false} portal={false} label={t("shell.palette.placeholder")} width={600} className="palette" backdropClassName="items-start pt-[12vh]" onClose={close} bodyClassName="contents">
        <div className="palette-search">
          <Icon name="lens" />
          <input
            ref={input}
            value={query}
            autoComplete="off"
            placeholder={t("shell.palette.placeholder")}
            onChange={(e) => {
              setQuery(e.target.value);
              setSelected(0);
            }}
            onKeyDown={(e) => {
              if (e.key === "ArrowDown") {
                e.preventDefault();
                setSelected((s) => Math.min(s + 1, Math.max(visible.length - 1, 0)));
              } else if (e.key === "ArrowUp") {
                e.preventDefault();
                setSelected((s) => Math.max(s - 1, 0));
              } else if (e.key === "Enter") {
                e.preventDefault();
                run(visible[selected]);
              } else if (e.key === "Escape") {
                e.preventDefault();
                close();
              }
            }}
          />
          {query !== "" && (
            <button type="button" className="icon-btn small" aria-label={t("shared.common.close")} onClick={() => setQuery("")}>
              <Icon name="xMark" />
            </button>
          )}
        </div>
        <div className="palette-list" role="listbox">
          {visible.length === 0 && waiting && <div className="dim palette-empty">{t("shell.palette.searching")}</div>}
          {visible.length === 0 && !waiting && <div className="dim palette-empty">{t("shell.palette.noResults", { query })}</div>}
          {sections.map((section) => (
            <div key={section}>
              <div className="palette-heading">{section}</div>
              {visible
                .filter((e) => e.section === section)
                .map((entry) => {
                  const index = visible.indexOf(entry);
                  return (
                    <div
                      key={entry.id}
                      role="option"
                      aria-selected={index === selected}
                      className={`palette-item${index === selected ? " active" : ""}`}
                      onMouseEnter={() => setSelected(index)}
                      onClick={() => run(entry)}
                    >
                      <Icon name={entry.icon} />
                      <span className="grow">{entry.label}</span>
                      {entry.hint && <kbd>{entry.hint}</kbd>}
                    </div>
                  );
                })}
            </div>
          ))}
        </div>
        <div className="palette-foot dim">
          <span>
            <kbd>↑↓</kbd> {t("shell.palette.footNavigate")}
          </span>
          <span>
            <kbd>↵</kbd> {t("shell.palette.footRun")}
          </span>
          <span>
            <kbd>Esc</kbd> {t("shell.palette.footClose")}
          </span>
        </div>
    </Modal>
  );
}
