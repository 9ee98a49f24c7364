// The company's SPV space at a glance: receipts, notifications, decisions and summonses
// of the last days, listed only when asked for. Nothing is imported from here.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { SpvInboxItem } from "../../lib/api/anaf";
import { errorText } from "../../lib/invoke";
import { Chip } from "../../components/parts";
import { categoryKey, categoryTone, SPV_DAY_OPTIONS, summonsCount } from "./spvInbox";

export function SpvInboxCard({ companyId }: { companyId: string | null }) {
  const { t } = useTranslation();
  const [days, setDays] = useState<number>(30);
  const load = useMutation({
    mutationFn: async (): Promise<SpvInboxItem[]> => {
      if (companyId === null) throw new Error(t("shared.spvInbox.noCompany"));
      return api.anaf.listSpvInbox(companyId, days);
    },
  });
  const items = load.data ?? null;
  const summonses = items ? summonsCount(items) : 0;
  return (
    <section className="card p-4 gap-3 flex flex-col" data-testid="spv-inbox">
      <div className="gap-2 flex items-center flex-wrap">
        <Icon name="inboxIn" />
        <h3 className="m-0 text-[14px] font-semibold flex-1">{t("shared.spvInbox.title")}</h3>
        <select className="input w-auto" aria-label={t("shared.spvInbox.title")} value={days} onChange={(e) => setDays(Number(e.target.value))}>
          {SPV_DAY_OPTIONS.map((n) => (
            <option key={n} value={n}>
              {t("shared.spvInbox.days", { n })}
            </option>
          ))}
        </select>
        <button type="button" className="btn" data-testid="spv-inbox-load" disabled={load.isPending || companyId === null} onClick={() => load.mutate()}>
          <Icon name="sync" />
          {load.isPending ? t("shared.spvInbox.loading") : t("shared.spvInbox.loadBtn")}
        </button>
      </div>
      <div className="banner">
        <Icon name="info" />
        <div className="banner-body">
          {t("shared.spvInbox.infoPre")} <b>{t("shared.spvInbox.infoBold")}</b> {t("shared.spvInbox.infoPost")}
        </div>
      </div>
      {summonses > 0 && (
        <div className="banner warn" data-testid="spv-inbox-summons">
          <Icon name="triangle" />
          <div className="banner-body">
            <b>{summonses}</b> {t("shared.spvInbox.somatii", { count: summonses })}
          </div>
        </div>
      )}
      {load.isError && (
        <div className="banner danger" role="alert">
          <Icon name="triangle" />
          <div className="banner-body">{errorText(load.error, t("shared.spvInbox.loadError"))}</div>
        </div>
      )}
      {items !== null && items.length === 0 && <p className="m-0 text-[13px] text-(--text-dim)">{t("shared.spvInbox.empty")}</p>}
      {items !== null && items.length > 0 && (
        <div className="gap-1.5 flex flex-col" data-testid="spv-inbox-items">
          {items.map((item) => {
            const key = categoryKey(item.category);
            return (
              <div key={item.id} className="gap-3 py-1.5 flex items-start border-b border-(--border)" data-testid="spv-inbox-item">
                <div className="flex-1 min-w-0">
                  <div className="text-[13px] font-medium">{item.tip}</div>
                  <div className="text-[12px] text-(--text-dim)">{item.detalii ?? "—"}</div>
                </div>
                <span className="mono text-[11.5px] text-(--text-dim) whitespace-nowrap">{item.dataCreare}</span>
                <Chip kind={categoryTone(item.category)}>{key ? t(key) : item.category}</Chip>
              </div>
            );
          })}
        </div>
      )}
    </section>
  );
}
