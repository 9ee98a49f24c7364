// The head button that writes the month's ledger journals from its documents, what it says
// when the run ends, and the banner the journal tab shows above its table afterwards.

import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { GlGenerationReply } from "../../lib/api/accounting";
import { errorText, notify } from "../../lib/invoke";
import { CodeTag } from "./bits";

/** How many references a toast or the banner names before " …". */
export const SHOWN_REFS = 5;

/** The first references joined by ", ", with " …" when there are more than shown. */
export function refsText(refs: readonly string[], count: number): string {
  return refs.slice(0, SHOWN_REFS).join(", ") + (count > SHOWN_REFS ? " …" : "");
}

/** The month name as the head and the banners write it: lower case in Romanian. */
export function monthLabel(name: string, language: string): string {
  return language.startsWith("ro") ? name.toLocaleLowerCase("ro-RO") : name;
}

export type Generation = {
  busy: boolean;
  reply: GlGenerationReply | null;
  run: () => void;
  clear: () => void;
};

/**
 * The generation of the chosen month: one run at a time; a reply that comes back after the
 * company or the month changed is dropped.
 */
export function useGeneration(companyId: string, periodFrom: string, periodTo: string, onGenerated: () => void): Generation {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [reply, setReply] = useState<GlGenerationReply | null>(null);
  const running = useRef(false);
  const current = useRef("");
  current.current = `${companyId}|${periodFrom}`;

  const run = () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setReply(null);
    const key = current.current;
    api.gl
      .generateEntries(companyId, periodFrom, periodTo)
      .then((r) => {
        if (key !== current.current) return;
        setReply(r);
        if (r.journalsInserted === 0) {
          notify.info(t("glPosting.notify.generateNone"));
        } else {
          const replaced = r.journalsReplaced > 0 ? t("glPosting.notify.generateReplaced", { n: r.journalsReplaced }) : "";
          notify.success(t("glPosting.notify.generateOk", { journals: r.journalsInserted, entries: r.entriesInserted }) + replaced);
        }
        if (r.skippedReceived > 0)
          notify.warn(t("glPosting.notify.skippedReceived", { count: r.skippedReceived, refs: refsText(r.skippedReceivedRefs, r.skippedReceived) }));
        const noRate = r.skippedNoRate ?? 0;
        if (noRate > 0) notify.warn(t("glPosting.notify.skippedNoRate", { count: noRate, refs: refsText(r.skippedNoRateRefs ?? [], noRate) }));
        onGenerated();
      })
      .catch((error: unknown) => notify.error(errorText(error, t("glPosting.notify.generateError"))))
      .finally(() => {
        running.current = false;
        setBusy(false);
      });
  };

  return { busy, reply, run, clear: () => setReply(null) };
}

export function GenerateButton({ generation, month }: { generation: Generation; month: string }) {
  const { t } = useTranslation();
  return (
    <button type="button" className="btn primary" disabled={generation.busy} onClick={generation.run} data-testid="generate-button">
      <Icon name="sync" size={14} className={generation.busy ? "ic animate-spin" : "ic"} />{" "}
      {generation.busy ? t("gl.head.generating") : t("gl.head.generate", { month })}
    </button>
  );
}

function Refs({ refs, count }: { refs: readonly string[]; count: number }) {
  const shown = refs.slice(0, SHOWN_REFS);
  return (
    <>
      {shown.map((ref, i) => (
        <span key={`${i}-${ref}`}>
          {i > 0 && ", "}
          <CodeTag>{ref}</CodeTag>
        </span>
      ))}
      {count > SHOWN_REFS && " …"}
    </>
  );
}

/** What the last generation of this month did, above the journal's table. */
export function GenerationBanner({ reply, month }: { reply: GlGenerationReply; month: string }) {
  const { t } = useTranslation();
  const noRate = reply.skippedNoRate ?? 0;
  const removed = reply.journalsRemoved ?? 0;
  const warn = reply.skippedReceived > 0 || noRate > 0;
  return (
    <div role="status" className={`banner ${warn ? "warn" : "ok"}`} data-testid="generation-banner">
      <Icon name={warn ? "triangle" : "checkC"} size={20} />
      <div className="banner-body">
        <b>{t("glPosting.banner.generatedFor", { month })}</b> {t("glPosting.banner.stats", { journals: reply.journalsInserted, entries: reply.entriesInserted })}
        {reply.journalsReplaced > 0 && ` · ${t("glPosting.banner.regenerated", { n: reply.journalsReplaced })}`}
        {removed > 0 && ` · ${t("glPosting.banner.removed", { count: removed })}`}.
        {reply.skippedReceived > 0 && (
          <span data-testid="banner-skipped-received">
            {" "}
            <b className="text-(--danger)">{t("glPosting.banner.skipped", { count: reply.skippedReceived })}</b> {t("glPosting.banner.noBreakdown")}{" "}
            <Refs refs={reply.skippedReceivedRefs} count={reply.skippedReceived} /> {t("glPosting.banner.skippedAction")}
          </span>
        )}
        {noRate > 0 && (
          <span data-testid="banner-skipped-norate">
            {" "}
            <b className="text-(--danger)">{t("glPosting.banner.skippedNoRate", { count: noRate })}</b> {t("glPosting.banner.noRate")}{" "}
            <Refs refs={reply.skippedNoRateRefs ?? []} count={noRate} /> {t("glPosting.banner.noRateAction")}
          </span>
        )}
      </div>
    </div>
  );
}
