// A declaration's official file as its tab exports it: where to save it, a period not over yet
// asked about first (the yes kept for an "export anyway" after the validator's refusal), the
// validator's refusal handed back to the tab, and the saved file opened.

import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { dukVerdict, openPeriodQuestion, type Range } from "./declarationRules";
import { errorText, notify } from "./invoke";
import { confirmAction, openPath, saveDialog } from "./shell";

type Issue = { code: string; message: string; hint: string };
export type OfficialExportResult<I extends Issue> = { path: string; written: boolean; dukAvailable: boolean; dukPassed: boolean; issues: I[] };

const XML_FILTER = [{ name: "XML", extensions: ["xml"] }];

export function useOfficialExport<S, I extends Issue>(o: {
  /** The period a submission declares. */
  period: (s: S) => Range;
  saveTitle: string;
  fileName: (period: Range) => string;
  send: (period: Range, dest: string, s: S, skipDukOverride: boolean, confirmOpenPeriod: boolean) => Promise<OfficialExportResult<I>>;
  setBusy: (busy: boolean) => void;
  /** The validator's refusal to show, or null once a file is written. */
  showIssues: (issues: I[] | null) => void;
  written?: (r: OfficialExportResult<I>) => void;
  /** Translation keys: the refusal, the saved file by the validator's verdict (with {{path}}), a failure. */
  keys: { refused: string; valid: string; errors: string; absent: string; failed: string };
}) {
  const { t } = useTranslation();
  // The period the user agreed to file before it ended ("from/to").
  const openConfirmed = useRef<string | null>(null);

  const exportTo = async (dest: string, period: Range, s: S, skipDukOverride: boolean, confirmOpenPeriod: boolean) => {
    o.setBusy(true);
    try {
      const r = await o.send(period, dest, s, skipDukOverride, confirmOpenPeriod);
      if (!r.written) {
        // A period not over yet: the export asks before it files and locks it.
        const question = openPeriodQuestion(r.issues);
        if (question !== null) {
          o.setBusy(false);
          if (await confirmAction(question, { title: t("declarations.dialogs.openPeriodTitle") })) {
            openConfirmed.current = `${period.from}/${period.to}`;
            await exportTo(dest, period, s, skipDukOverride, true);
          }
          return;
        }
        o.showIssues(r.issues);
        notify.error(t(o.keys.refused));
        return;
      }
      o.showIssues(null);
      o.written?.(r);
      notify.success(t(o.keys[dukVerdict(r)], { path: r.path }));
      openPath(r.path).catch(() => undefined);
    } catch (e) {
      notify.error(errorText(e, t(o.keys.failed)));
    } finally {
      o.setBusy(false);
    }
  };

  /** Asks where to save the official file of `s`, then exports it there. */
  return async (s: S, skipDukOverride: boolean) => {
    const period = o.period(s);
    const dest = await saveDialog({ title: o.saveTitle, defaultPath: o.fileName(period), filters: XML_FILTER });
    if (!dest) return;
    // An export anyway after the validator's refusal keeps the user's yes to a period not over yet.
    await exportTo(dest, period, s, skipDukOverride, openConfirmed.current === `${period.from}/${period.to}`);
  };
}
