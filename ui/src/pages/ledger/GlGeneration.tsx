// The head button that writes the month's ledger journals from its documents (or those of
// several months, from its range form), the progress of a run of several months as each
// month is written, what it says when the run ends, and the banner the journal tab shows
// above its table afterwards.

import { useCallback, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { Popover } from "../../components/kit";
import { api } from "../../lib/api";
import type { GlGenerationReply } from "../../lib/api/accounting";
import { errorText, notify } from "../../lib/invoke";
import { monthsOf, runScope, withProgress, type MonthDone } from "../../lib/glProgress";
import { monthBounds } from "../../lib/months";
import { usePopupClose } from "../../lib/usePopupClose";
import { CodeTag } from "./bits";
import { monthKey, type Month } from "./ledgerRules";

// The progress of a run of months lives in lib/, the D406 tab showing it too; the ledger page and its tests take it from here.
export { monthDone, monthsOf, PROGRESS_EVENT, runScope, withProgress, type MonthDone, type RunScope } from "../../lib/glProgress";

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

/** A range of months the form asks for, with the label the banner names it by. */
export type GenerationRange = { periodFrom: string; periodTo: string; label: string };

export type Generation = {
  busy: boolean;
  reply: GlGenerationReply | null;
  /** The label of the range the reply is for; null for the chosen month. */
  replyLabel: string | null;
  /** The last month of the running run written, while there is one. */
  progress: MonthDone | null;
  run: (range?: GenerationRange) => void;
  clear: () => void;
};

/**
 * The generation of the chosen month, or of a range of months: one run at a time; a reply
 * that comes back after the company or the month changed is dropped. When a run fails after
 * some of its months were written, those stay in the books, so the page reads them again.
 */
export function useGeneration(companyId: string, periodFrom: string, periodTo: string, onGenerated: () => void): Generation {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [reply, setReply] = useState<{ reply: GlGenerationReply; label: string | null } | null>(null);
  const [progress, setProgress] = useState<MonthDone | null>(null);
  const running = useRef(false);
  const current = useRef("");
  current.current = `${companyId}|${periodFrom}`;

  const run = (range?: GenerationRange) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setReply(null);
    const key = current.current;
    const from = range?.periodFrom ?? periodFrom;
    const to = range?.periodTo ?? periodTo;
    let written = false;
    const show = (p: MonthDone | null) => {
      if (p !== null) written = true;
      setProgress(p);
    };
    withProgress(runScope(companyId, from, to), () => api.gl.generateEntries(companyId, from, to), show)
      .then((r) => {
        if (key !== current.current) return;
        setReply({ reply: r, label: range?.label ?? null });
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
      .catch((error: unknown) => {
        notify.error(errorText(error, t("glPosting.notify.generateError")));
        // A run of several months refused at a later one keeps the months it wrote, and its
        // answer can come before their progress events: the books are read again for it too.
        if (written || monthsOf(from.slice(0, 7), to.slice(0, 7)) > 1) onGenerated();
      })
      .finally(() => {
        running.current = false;
        setBusy(false);
      });
  };

  return { busy, reply: reply?.reply ?? null, replyLabel: reply?.label ?? null, progress, run, clear: () => setReply(null) };
}

/** "YYYY-MM" of a month of the picker. */
function monthText({ year, month }: Month): string {
  return `${year}-${String(month).padStart(2, "0")}`;
}

/** The month "YYYY-MM" as the picker holds it; null for any other text. */
function parseMonth(text: string): Month | null {
  const m = /^(\d{4})-(\d{2})$/.exec(text);
  if (!m) return null;
  const month = Number(m[2]);
  return month >= 1 && month <= 12 ? { year: Number(m[1]), month } : null;
}

/**
 * The range the form sends for its two months, or null when one is missing or the first
 * comes after the last. `name` gives a month's label ("ianuarie 2026").
 */
export function formRange(fromText: string, toText: string, name: (m: Month) => string): GenerationRange | null {
  const from = parseMonth(fromText);
  const to = parseMonth(toText);
  if (from === null || to === null || fromText > toText) return null;
  const label = fromText === toText ? name(from) : `${name(from)} – ${name(to)}`;
  return { periodFrom: monthBounds(from.year, from.month).dateFrom, periodTo: monthBounds(to.year, to.month).dateTo, label };
}

/** The head's generation: the chosen month's button, the range form beside it and, under them, the running run's progress. */
export function GenerateButton({ generation, month, chosen }: { generation: Generation; month: string; chosen: Month }) {
  const { t } = useTranslation();
  return (
    <div className="gap-1 flex flex-col items-end">
      <div className="gap-2 flex items-start">
        <button type="button" className="btn primary" disabled={generation.busy} onClick={() => generation.run()} data-testid="generate-button">
          <Icon name="sync" size={14} className={generation.busy ? "ic animate-spin" : "ic"} />{" "}
          {generation.busy ? t("gl.head.generating") : t("gl.head.generate", { month })}
        </button>
        <RangeForm generation={generation} chosen={chosen} />
      </div>
      <GenerationProgress progress={generation.progress} />
    </div>
  );
}

/** The running run's last month written; nothing between runs. */
export function GenerationProgress({ progress }: { progress: MonthDone | null }) {
  const { t } = useTranslation();
  return (
    <p role="status" aria-live="polite" className="m-0 min-h-[18px] text-[12.5px] text-(--text-dim) tabular-nums" data-testid="generation-progress">
      {progress !== null && t("glPosting.progress.month", { month: progress.month, done: progress.done, total: progress.total })}
    </p>
  );
}

function RangeForm({ generation, chosen }: { generation: Generation; chosen: Month }) {
  const { t, i18n } = useTranslation();
  const [open, setOpen] = useState(false);
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const close = useCallback(() => setOpen(false), []);
  const box = usePopupClose(open, close);
  const name = (m: Month) => `${monthLabel(t(monthKey(m.month)), i18n.language)} ${m.year}`;
  const range = formRange(from, to, name);
  const title = t("glPosting.range.title");

  return (
    <div className="relative" ref={box}>
      <button
        type="button"
        className="btn"
        aria-haspopup="dialog"
        aria-expanded={open}
        disabled={generation.busy}
        data-testid="generate-range-button"
        onClick={() => {
          // The form opens on the chosen month's year, from January to that month.
          setFrom(monthText({ year: chosen.year, month: 1 }));
          setTo(monthText(chosen));
          setOpen((o) => !o);
        }}
      >
        {t("glPosting.range.open")}
      </button>
      {open && (
        <Popover label={title} className="top-full right-0 z-30 absolute mt-1 p-3 w-[280px] card [box-shadow:var(--shadow-pop)]" testId="generate-range">
          <form
            className="gap-2 flex flex-col"
            onSubmit={(event) => {
              event.preventDefault();
              if (range === null) return;
              setOpen(false);
              generation.run(range);
            }}
          >
            <b className="text-[13px]">{title}</b>
            <MonthFields label={t("glPosting.range.from")} value={from} onChange={setFrom} around={chosen.year} testId="generate-range-from" />
            <MonthFields label={t("glPosting.range.to")} value={to} onChange={setTo} around={chosen.year} testId="generate-range-to" />
            {range === null && (
              <span className="text-[12.5px] text-(--danger)" data-testid="generate-range-invalid">
                {t("glPosting.range.invalid")}
              </span>
            )}
            <button type="submit" className="btn primary justify-center" disabled={range === null} data-testid="generate-range-run">
              {range === null ? t("glPosting.range.run") : t("glPosting.range.runFor", { range: range.label })}
            </button>
          </form>
        </Popover>
      )}
    </div>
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

/** How many years before the chosen one the range form offers: ten years of books. */
const YEARS_BACK = 10;

/**
 * A month of the range form as two lists, its name and its year, so it reads as every screen
 * writes a month whatever the browser's own language (a native month field follows that).
 */
function MonthFields({ label, value, onChange, around, testId }: { label: string; value: string; onChange: (value: string) => void; around: number; testId: string }) {
  const { t } = useTranslation();
  const month = parseMonth(value) ?? { year: around, month: 1 };
  const years = Array.from({ length: YEARS_BACK + 2 }, (_, i) => around - YEARS_BACK + i);
  return (
    <fieldset className="m-0 p-0 border-0 field">
      <legend className="mb-1 p-0">{label}</legend>
      <div className="gap-2 flex">
        <select className="input flex-1" aria-label={label} value={month.month} onChange={(e) => onChange(monthText({ year: month.year, month: Number(e.target.value) }))} data-testid={`${testId}-month`}>
          {Array.from({ length: 12 }, (_, i) => i + 1).map((m) => (
            <option key={m} value={m}>
              {t(monthKey(m))}
            </option>
          ))}
        </select>
        <select className="input w-[84px]" aria-label={`${label} — ${t("glPosting.range.year")}`} value={month.year} onChange={(e) => onChange(monthText({ year: Number(e.target.value), month: month.month }))} data-testid={`${testId}-year`}>
          {years.map((y) => (
            <option key={y} value={y}>
              {y}
            </option>
          ))}
        </select>
      </div>
    </fieldset>
  );
}
