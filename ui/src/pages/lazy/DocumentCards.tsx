// The documents page's cards: the archive check's banner, the invoice template and the
// recurring invoices.

import { Link, useNavigate } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { dimText } from "../../components/parts";
import { useRecurringTemplates } from "../../lib/queries/sales";
import { useSetting } from "../../lib/queries/settings";

export function IntegrityBanner({ result, onRecheck }: { result: { ok: boolean; checked: number; missing: string[]; missingUnderRetention: number }; onRecheck: () => void }) {
  const { t, i18n } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`documents.${key}`, values);
  const checked = result.checked.toLocaleString(i18n.language === "en" ? "en-GB" : "ro-RO");
  const recheck = (
    <button type="button" className="btn small" data-testid="documents-reverify" onClick={onRecheck}>
      {k("reverify")}
    </button>
  );
  if (result.ok)
    return (
      <div className="banner gap-2 flex items-center text-[13px]" data-testid="integrity-ok">
        <Icon name="checkC" />
        <span className="flex-1">
          <b>{k("integrityOk.title")}</b> {k("integrityOk.body", { n: checked })}
        </span>
        {recheck}
      </div>
    );
  return (
    <div className="banner danger gap-2 flex items-center text-[13px]" data-testid="integrity-warn">
      <Icon name="triangle" />
      <span className="flex-1">
        <b>{k("integrityWarn.missing", { count: result.missing.length })}</b> {k("integrityWarn.checked", { n: checked })}
        {result.missingUnderRetention > 0 && (
          <>
            {k("integrityWarn.ofWhich")} <b>{result.missingUnderRetention}</b> {k("integrityWarn.underRetention")} <b>{k("integrityWarn.fiveYears")}</b>{" "}
            {k("integrityWarn.redownload")}
          </>
        )}
      </span>
      {recheck}
    </div>
  );
}

export function TemplateCard() {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`documents.${key}`, values);
  const navigate = useNavigate();
  const preset = useSetting("invoice_template_preset").data || "clasic";
  const accent = useSetting("invoice_template_accent").data || "#000000";
  const words = useSetting("invoice_template_show_words").data !== "0";
  const known = PRESETS.includes(preset);
  return (
    <section className="card p-4 gap-2 flex flex-col" data-testid="documents-template">
      <div className="gap-2 flex items-center">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{k("templates.invoiceTpl")}</h3>
        <span className="text-[11px] font-semibold">{known ? k(`preset.${preset}`) : preset}</span>
      </div>
      <div className="text-[13px]">{k("templates.presetAccent")}</div>
      <div className="text-[12px] text-(--text-dim)">
        {known ? k(`preset.${preset}Desc`) : preset} · {k("templates.accentWord")} {accent} · {k("templates.amountInWords")} {words ? "ON" : "OFF"}
      </div>
      <button type="button" className="btn self-start" onClick={() => void navigate({ to: "/settings" })}>
        {k("templates.editInSettings")}
      </button>
    </section>
  );
}

export function RecurringCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`documents.${key}`, values);
  const list = useRecurringTemplates(companyId);
  const templates = list.data ?? [];
  return (
    <section className="card p-4 gap-2 flex flex-col" data-testid="documents-recurring">
      <div className="gap-2 flex items-center">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{k("templates.recurringTpl")}</h3>
        <Link to="/recurring" className="link text-[12.5px]">
          {k("templates.seeAll")}
        </Link>
      </div>
      {templates.length === 0 ? (
        <p className={dimText}>{k("templates.noRecurring")}</p>
      ) : (
        <>
          {templates.slice(0, 3).map((r) => (
            <div key={r.id} className="gap-2 flex items-center text-[13px]">
              <span className="flex-1 min-w-0">
                <b>{r.templateName}</b>
                <span className="text-(--text-dim)">
                  {" "}
                  · {r.clientName || "—"} · {FREQUENCIES.includes(r.frequency) ? k(`freq.${r.frequency}`) : r.frequency}
                </span>
              </span>
              <span className="text-[11px] font-semibold">{r.active ? k("templates.active") : k("templates.inactive")}</span>
            </div>
          ))}
          {templates.length > 3 && (
            <div className="text-[12px] text-(--text-dim)">
              {k("templates.more", { count: templates.length - 3 })} · {k("templates.moreActive", { n: templates.filter((r) => r.active).length })}
            </div>
          )}
        </>
      )}
    </section>
  );
}

export const PRESETS = ["clasic", "modern", "minimal"];

export const FREQUENCIES = ["monthly", "quarterly", "annual"];
