import { useNavigate } from "@tanstack/react-router";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { DataTable } from "../../components/kit";
import { dimText } from "../../components/parts";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { useAppInfo } from "../../lib/queries/settings";
import { openUrl } from "../../lib/shell";
import { isMacPlatform } from "../../lib/nav";
import { FAQ_IDS, matchingQuestions, shortcutKeys } from "./helpLogic";
import { EFACTURA_DOCS_URL, SUPPORT_EMAIL } from "../../lib/links";

const STEPS = [
  { n: 1, to: "/companies/new", state: "done" },
  { n: 2, to: "/settings", state: "done" },
  { n: 3, to: "/invoices/new", state: "current" },
  { n: 4, to: "/reports", state: "todo" },
] as const;

const SHORTCUTS = [
  ["search", "⌘ K"],
  ["newInvoice", "⌘ N"],
  ["refresh", "F5"],
  ["shortcuts", "⌘ /"],
  ["saveDraft", "⌘ S"],
  ["send", "Ctrl ↵"],
] as const;

/** Getting started, the questions, the shortcuts and the way to support. */
export function HelpPage() {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`help.${key}`, values);
  const navigate = useNavigate();
  const info = useAppInfo();
  const version = info.data?.version;
  const [search, setSearch] = useState("");
  const [openId, setOpenId] = useState<number | null>(1);
  const [preparing, setPreparing] = useState(false);
  const mac = isMacPlatform();

  const entries = FAQ_IDS.map((id) => ({ id, q: k(`faq.q${id}`), a: k(`faq.a${id}`) }));
  const shown = matchingQuestions(entries, search);

  const docs = async () => {
    try {
      await openUrl(EFACTURA_DOCS_URL);
    } catch (error) {
      notify.error(errorText(error, k("notify.docsError")));
    }
  };
  const writeUs = async () => {
    try {
      await openUrl(`mailto:${SUPPORT_EMAIL}`);
    } catch (error) {
      notify.error(errorText(error, k("notify.mailError", { email: SUPPORT_EMAIL })));
    }
  };
  const sendReport = async () => {
    setPreparing(true);
    try {
      const report = await api.feedback.gather();
      const link = await api.feedback.mailto(report, null);
      await openUrl(link);
      notify.success(k("notify.reportReady"));
    } catch (error) {
      notify.error(errorText(error, k("notify.reportError", { email: SUPPORT_EMAIL })));
    } finally {
      setPreparing(false);
    }
  };

  return (
    <section className="page gap-4 flex flex-col" data-testid="help-page">
      <div className="gap-3 flex items-start">
        <div className="flex-1">
          <h2 className="page-title">{k("title")}</h2>
          <p className={dimText}>
            {k("sub")}
            {version && k("subVersion", { v: version })}
          </p>
        </div>
        <button type="button" className="btn" data-testid="help-docs" onClick={() => void docs()}>
          <Icon name="book" />
          {k("docsBtn")}
        </button>
      </div>

      <section className="card p-4 gap-3 flex flex-col" data-testid="help-guide">
        <h3 className="m-0 text-[14px] font-semibold">{k("guide.title")}</h3>
        <div className="gap-3 grid grid-cols-4">
          {STEPS.map((s) => (
            <div
              key={s.n}
              role="button"
              tabIndex={0}
              className="gap-2 flex items-start cursor-pointer"
              data-step-state={s.state}
              onClick={() => void navigate({ to: s.to })}
              onKeyDown={(e) => {
                if (e.key === "Enter" || e.key === " ") {
                  e.preventDefault();
                  void navigate({ to: s.to });
                }
              }}
            >
              <span
                className={`w-6 h-6 rounded-full grid place-items-center shrink-0 border border-(--border) ${s.state === "todo" ? "" : "bg-(--accent) text-white"}`}
              >
                {s.state === "todo" ? s.n : <Icon name="check" size={14} />}
              </span>
              <span>
                <span className="text-[13px] font-medium block">{k(`guide.step${s.n}`)}</span>
                <span className="text-[12px] text-(--text-dim)">{k(`guide.step${s.n}Desc`)}</span>
              </span>
            </div>
          ))}
        </div>
      </section>

      <div className="gap-4 grid grid-cols-[minmax(0,3fr)_minmax(0,2fr)] [align-items:start]">
        <section className="card p-4 gap-2 flex flex-col" data-testid="help-faq">
          <div className="gap-2 flex items-center">
            <h3 className="m-0 text-[14px] font-semibold flex-1">{k("faq.title")}</h3>
            <input
              className="input max-w-[220px]"
              placeholder={k("faq.search")}
              aria-label={k("faq.search")}
              data-testid="help-faq-search"
              value={search}
              onChange={(e) => setSearch(e.target.value)}
            />
          </div>
          {shown.length === 0 ? (
            <p className={dimText} data-testid="help-faq-empty">
              {k("faq.empty", { q: search.trim() })}
            </p>
          ) : (
            shown.map((e) => (
              <div key={e.id} className="border-t border-t-(--border)" data-testid="help-faq-entry">
                <button
                  type="button"
                  className="py-2 gap-2 flex items-center w-full text-left bg-transparent border-none cursor-pointer text-[13px] font-medium"
                  aria-expanded={openId === e.id}
                  onClick={() => setOpenId(openId === e.id ? null : e.id)}
                >
                  <span className="flex-1">{e.q}</span>
                  <Icon name={openId === e.id ? "chevD" : "chevR"} size={14} />
                </button>
                {openId === e.id && <p className="m-0 pb-2 text-[12.5px] text-(--text-dim)">{e.a}</p>}
              </div>
            ))
          )}
        </section>

        <div className="gap-4 flex flex-col min-w-0">
          <section className="card p-4 gap-2 flex flex-col" data-testid="help-shortcuts">
            <h3 className="m-0 text-[14px] font-semibold">{k("shortcuts.title")}</h3>
            <DataTable
              rows={SHORTCUTS}
              noHead
              columns={[
                { key: "action", header: k("shortcuts.title"), cell: ([key]) => k(`shortcuts.${key}`) },
                { key: "keys", header: "", align: "right", cell: ([, keys]) => <kbd className="mono text-[12px]">{shortcutKeys(keys, mac)}</kbd> },
              ]}
              rowKey={([key]) => key}
              className="w-full text-[13px]"
            />
          </section>

          <section className="card p-4 gap-1 flex flex-col" data-testid="help-contact">
            <div className="gap-2 flex items-center">
              <h3 className="m-0 text-[14px] font-semibold flex-1">{k("contact.title")}</h3>
              <span className="gap-1 inline-flex items-center text-[11px] font-semibold text-(--success)">
                <Icon name="check" size={12} />
                {k("contact.systemOk")}
              </span>
            </div>
            <div className="py-2 gap-2 flex items-center border-t border-t-(--border)">
              <div className="flex-1 min-w-0">
                <div className="text-[13px] font-medium">{k("contact.email")}</div>
                <div className="text-[12px] text-(--text-dim)">
                  {SUPPORT_EMAIL} · {k("contact.hours")}
                </div>
              </div>
              <button type="button" className="btn" onClick={() => void writeUs()}>
                <Icon name="mail" />
                {k("contact.writeUs")}
              </button>
            </div>
            <div className="py-2 gap-2 flex items-center border-t border-t-(--border)">
              <div className="flex-1 min-w-0">
                <div className="text-[13px] font-medium">{k("contact.diagnostic")}</div>
                <div className="text-[12px] text-(--text-dim)">{k("contact.diagnosticDesc")}</div>
              </div>
              <button
                type="button"
                className={`btn ${preparing ? "opacity-60" : ""}`}
                data-testid="help-send-report"
                disabled={preparing}
                onClick={() => void sendReport()}
              >
                {preparing ? k("contact.preparing") : k("contact.sendReport")}
              </button>
            </div>
            <div className="py-2 gap-2 flex items-center border-t border-t-(--border)">
              <div className="flex-1 text-[13px] font-medium">{k("contact.appVersion")}</div>
              <span className="mono text-[12px]" data-testid="help-version">
                {version ? `Tavorin v${version}` : "—"}
              </span>
            </div>
          </section>
        </div>
      </div>
    </section>
  );
}
