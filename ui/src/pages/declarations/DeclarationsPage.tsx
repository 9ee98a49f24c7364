// The Declarations page: the reporting month of the active company, the D300 computed on the
// spot with its detail and manual figures, its informative extract, its official file through
// the D300 dialog (the validator's verdict, "export anyway"), its preview in the XML viewer,
// the pre-filing checks, the Intrastat position, the history of filed declarations and the
// cards that lead to the other declarations on the reports page.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { localToday, romaniaDay } from "../../lib/format";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "@tanstack/react-router";
import { Icon } from "../../components/Icon";
import { MessagePage } from "../../components/ListParts";
import { MonthPopover } from "../../components/MonthPopover";
import { tableClass, tdClass, thClass } from "../../components/parts";
import { api } from "../../lib/api";
import { MONTH_KEYS } from "../../lib/months";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { confirmAction, openPath, saveDialog } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { showXmlText } from "../../lib/xmlViewer";
import type { ReportView } from "../../routes";
import { D300Detail, D300Dialog } from "./D300Parts";
import { ReportCards } from "./ReportCards";
import {
  Card,
  Chip,
  IssuesPanel,
  Kv,
  XML_FILTER,
  money,
  type CompanyWithRep,
  type D300Result,
  type ExportResult,
  type Filing,
  type Intrastat,
  type Issue,
  type Submission,
} from "./declarationParts";
import {
  adjustmentFigure,
  balance,
  collectedVat,
  declaredRange,
  dukVerdict,
  openPeriodQuestion,
  dueD300,
  formatDue,
  intrastatLevel,
  monthRange,
  officialFileName,
  roundedText,
} from "../../lib/declarationRules";


export function DeclarationsPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId)
    return (
      <MessagePage testId="declarations" title={t("declarations.title")}>
        <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]">{t("declarations.noCompany")}</p>
      </MessagePage>
    );
  return <DeclarationsScreen companyId={companyId} />;
}

function DeclarationsScreen({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const navigate = useNavigate();
  const now = romaniaDay();
  const [year, setYear] = useState(now.year);
  const [month, setMonth] = useState(now.month);
  const [result, setResult] = useState<D300Result | null>(null);
  const [manualDeductible, setManualDeductible] = useState("0.00");
  const [reg, setReg] = useState({ cb: "0", cv: "0", db: "0", dv: "0" });
  const [dukIssues, setDukIssues] = useState<Issue[] | null>(null);
  const [lastSubmission, setLastSubmission] = useState<Submission | null>(null);
  const [busy, setBusy] = useState({ computing: false, extract: false, official: false, previewing: false });
  const [dialog, setDialog] = useState<null | "export" | "preview">(null);
  const [periodOpen, setPeriodOpen] = useState(false);

  const range = monthRange(year, month);
  const monthLabel = `${t(`declarations.months.${MONTH_KEYS[month - 1]}`)} ${year}`;
  const today = localToday();

  const company = useQuery({ queryKey: queryKeys.companies.detail(companyId), queryFn: () => api.companies.get(companyId) });
  const preflight = useQuery({
    queryKey: ["preflight", "d300", companyId, range.from, range.to],
    queryFn: async () => (await api.declarations.preflight(companyId, "D300", range.from, range.to)) as Issue[],
    staleTime: 30_000,
  });
  const intrastat = useQuery({
    queryKey: ["intrastatStatus", companyId, now.year],
    queryFn: async () => (await api.declarations.intrastatStatus(companyId, today)) as Intrastat,
    staleTime: 300_000,
  });
  const filings = useQuery({
    queryKey: ["declaration-filings", companyId],
    queryFn: async () => (await api.declarations.listFilings(companyId)) as Filing[],
    staleTime: 60_000,
  });

  // The period the user agreed to file before it ended ("from/to").
  const openConfirmed = useRef<string | null>(null);
  const setFlag = (patch: Partial<typeof busy>) => setBusy((b) => ({ ...b, ...patch }));
  const clearResult = () => {
    setResult(null);
    setDukIssues(null);
    setLastSubmission(null);
  };
  useEffect(() => {
    if (!result) return;
    setManualDeductible(result.totalDeductibleVat);
    setReg({
      cb: roundedText(result.regColectataBaza),
      cv: roundedText(result.regColectataTva),
      db: roundedText(result.regDedusaBaza),
      dv: roundedText(result.regDedusaTva),
    });
  }, [result]);

  const compute = async () => {
    setFlag({ computing: true });
    clearResult();
    try {
      const answer = (await api.declarations.compute(companyId, range.from, range.to)) as D300Result;
      if (answer.invoiceCount === 0) notify.info(t("declarations.notify.noData"));
      setResult(answer);
    } catch (e) {
      notify.error(errorText(e, t("declarations.notify.computeD300Failed")));
    } finally {
      setFlag({ computing: false });
    }
  };
  const recalcAll = async () => {
    await compute();
    void intrastat.refetch();
  };

  const hasData = !!result && (result.invoiceCount > 0 || result.purchaseInvoiceCount > 0);
  const bal = result ? balance(collectedVat(result), manualDeductible) : 0;
  const preflightIssues = preflight.data ?? [];
  const preflightErrors = preflightIssues.filter((i) => i.severity === "error").length;

  const exportExtract = async () => {
    if (!hasData) {
      notify.info(t("declarations.notify.noExportData"));
      return;
    }
    const dest = await saveDialog({ title: t("declarations.dialogs.saveD300"), defaultPath: `d300-${range.from}-${range.to}.xml`, filters: XML_FILTER });
    if (!dest) return;
    setFlag({ extract: true });
    try {
      const path = (await api.declarations.export(companyId, range.from, range.to, dest, manualDeductible)) as string;
      notify.success(t("declarations.notify.d300Saved", { path }));
      openPath(path).catch(() => undefined);
    } catch (e) {
      notify.error(errorText(e, t("declarations.notify.exportD300Failed")));
    } finally {
      setFlag({ extract: false });
    }
  };

  const withAdjustments = (s: Submission) => ({
    ...s,
    regColectataBaza: adjustmentFigure(reg.cb),
    regColectataTva: adjustmentFigure(reg.cv),
    regDedusaBaza: adjustmentFigure(reg.db),
    regDedusaTva: adjustmentFigure(reg.dv),
  });

  const exportOfficial = async (s: Submission, skipDukOverride: boolean) => {
    setLastSubmission(s);
    const period = declaredRange(s.tipDecont, year, month);
    const dest = await saveDialog({ title: t("declarations.dialogs.saveD300Official"), defaultPath: officialFileName(period), filters: XML_FILTER });
    if (!dest) return;
    // An export anyway after the validator's refusal keeps the user's yes to a period not over yet.
    await exportOfficialTo(dest, s, skipDukOverride, openConfirmed.current === `${period.from}/${period.to}`);
  };

  const exportOfficialTo = async (dest: string, s: Submission, skipDukOverride: boolean, confirmOpenPeriod: boolean) => {
    const period = declaredRange(s.tipDecont, year, month);
    setFlag({ official: true });
    try {
      const r = (await api.declarations.exportD300Official(
        companyId,
        period.from,
        period.to,
        dest,
        withAdjustments(s),
        skipDukOverride,
        confirmOpenPeriod,
      )) as ExportResult;
      if (!r.written) {
        // A period not over yet: the export asks before it files and locks it.
        const question = openPeriodQuestion(r.issues);
        if (question !== null) {
          setFlag({ official: false });
          if (await confirmAction(question, { title: t("declarations.dialogs.openPeriodTitle") })) {
            openConfirmed.current = `${period.from}/${period.to}`;
            await exportOfficialTo(dest, s, skipDukOverride, true);
          }
          return;
        }
        setDukIssues(r.issues);
        notify.error(t("declarations.notify.dukErrors"));
        return;
      }
      setDukIssues(null);
      const verdict = dukVerdict(r);
      notify.success(
        t(
          verdict === "valid"
            ? "declarations.notify.d300OfficialSavedDuk"
            : verdict === "errors"
              ? "declarations.notify.d300OfficialSavedDukErrors"
              : "declarations.notify.d300OfficialSavedNoDuk",
          { path: r.path },
        ),
      );
      openPath(r.path).catch(() => undefined);
    } catch (e) {
      notify.error(errorText(e, t("declarations.notify.exportD300OfficialFailed")));
    } finally {
      setFlag({ official: false });
    }
  };

  const preview = async (s: Submission) => {
    setLastSubmission(s);
    setFlag({ previewing: true });
    const period = declaredRange(s.tipDecont, year, month);
    try {
      const xml = (await api.declarations.previewD300Xml(companyId, period.from, period.to, withAdjustments(s))) as string;
      showXmlText(xml, officialFileName(period), { declKind: "D300" });
    } catch (e) {
      notify.error(errorText(e, t("declarations.cards.d300.previewFailed")));
    } finally {
      setFlag({ previewing: false });
    }
  };

  const deleteFiling = async (id: string) => {
    if (!(await confirmAction(t("declarations.filings.confirmDelete")))) return;
    try {
      await api.declarations.deleteFiling(id, companyId);
    } catch {
      notify.error(t("declarations.filings.deleteFailed"));
    }
    void qc.invalidateQueries({ queryKey: ["declaration-filings", companyId] });
  };

  const checkIntrastat = async () => {
    const r = await intrastat.refetch();
    if (r.isError) notify.error(errorText(r.error, t("declarations.notify.intrastatUpdated")));
    else notify.success(t("declarations.notify.intrastatUpdated"));
  };

  const toReports = (view: ReportView) => void navigate({ to: "/reports", search: { view } });
  const level = intrastatLevel(intrastat.data?.arrivals.level, intrastat.data?.dispatches.level);
  const closePeriod = useCallback(() => setPeriodOpen(false), []);
  const pickPeriod = (y: number, m: number | null) => {
    setYear(y);
    if (m !== null) {
      setMonth(m);
      setPeriodOpen(false);
    }
    clearResult();
  };

  const d300Chip = dukIssues ? (
    <Chip tone="red" testId="d300-chip">⚠ {t("declarations.chips.dukErrors")}</Chip>
  ) : result ? (
    <Chip tone="amber" testId="d300-chip">{t("declarations.chips.toFile")}</Chip>
  ) : (
    <Chip tone="neutral" testId="d300-chip">{t("declarations.chips.notComputed")}</Chip>
  );

  return (
    <section className="page flex flex-col gap-4" data-testid="declarations">
      <div className="flex items-start gap-3 flex-wrap">
        <div className="flex-1 min-w-[280px]">
          <h2 className="page-title">{t("declarations.title")}</h2>
          <p className="m-0 text-[12.5px] text-(--text-dim)">{t("declarations.subtitle", { period: monthLabel })}</p>
        </div>
        <div className="relative">
          <button type="button" className="btn" onClick={() => setPeriodOpen((o) => !o)} data-testid="period-button">
            <Icon name="calendar" /> {monthLabel} ▾
          </button>
          {periodOpen ? (
            <MonthPopover
              testId="period-pop"
              year={year}
              month={month}
              monthNames={MONTH_KEYS.map((k) => t(`declarations.months.${k}`))}
              prevYearLabel={t("declarations.periodPop.prevYear")}
              nextYearLabel={t("declarations.periodPop.nextYear")}
              onYear={(y) => pickPeriod(y, null)}
              onMonth={pickPeriod}
              onClose={closePeriod}
            />
          ) : null}
        </div>
        <button type="button" className="btn" onClick={() => notify.info(t("declarations.common.comingSoon"))}>
          {t("declarations.head.deadlinesCalendar")}
        </button>
        <button type="button" className="btn primary" disabled={busy.computing} onClick={() => void recalcAll()}>
          {busy.computing ? t("declarations.head.recalcing") : t("declarations.head.recalcAll")}
        </button>
      </div>

      <div className="grid gap-3 [grid-template-columns:repeat(auto-fill,minmax(300px,1fr))]">
        <Card
          badge="D300"
          title={t("declarations.cards.d300.title")}
          desc={
            <>
              {t("declarations.cards.d300.desc1")} <b>{t("declarations.cards.d300.descBold")}</b> {t("declarations.cards.d300.desc2")}
            </>
          }
          chip={d300Chip}
          testId="card-d300"
          actions={
            <>
              <button type="button" className="btn primary" disabled={busy.computing} onClick={() => void compute()} data-testid="d300-compute">
                {busy.computing ? t("declarations.common.calcing") : t("declarations.common.calc")}
              </button>
              <button type="button" className="btn" title={t("declarations.cards.d300.extractTitle")} disabled={busy.extract || !hasData} onClick={() => void exportExtract()} data-testid="d300-extract">
                {busy.extract ? t("declarations.common.exporting") : t("declarations.common.extractXml")}
              </button>
              <button type="button" className="btn" disabled={busy.previewing || !hasData || !company.data} onClick={() => setDialog("preview")} data-testid="d300-preview">
                {busy.previewing ? t("declarations.cards.d300.previewing") : t("declarations.cards.d300.previewXml")}
              </button>
              <button type="button" className="btn" title={t("declarations.cards.d300.officialTitle")} disabled={busy.official || !hasData || !company.data} onClick={() => setDialog("export")} data-testid="d300-official">
                {busy.official ? t("declarations.common.exporting") : t("declarations.cards.d300.exportOfficial")}
              </button>
            </>
          }
        >
          <Kv k={t("declarations.kv.period")}>{monthLabel}</Kv>
          <Kv k={t("declarations.kv.due")}>{formatDue(dueD300(year, month))}</Kv>
          <Kv k={result && bal < 0 ? t("declarations.kv.vatRecover") : t("declarations.kv.vatPay")}>
            <span data-testid="d300-balance">{result ? `${money(Math.abs(bal))} RON` : "—"}</span>
          </Kv>
          <Kv k={t("declarations.kv.preflight")}>
            <span data-testid="d300-preflight" className={preflightIssues.length === 0 ? "text-(--green)" : preflightErrors > 0 ? "text-(--red)" : "text-(--green)"}>
              {preflightIssues.length === 0
                ? t("declarations.kv.noIssues")
                : preflightErrors > 0
                  ? t("declarations.kv.errors", { count: preflightErrors })
                  : t("declarations.kv.warnings", { count: preflightIssues.length })}
            </span>
          </Kv>
        </Card>
        <ReportCards year={year} month={month} monthLabel={monthLabel} toReports={toReports} />
        <Card
          badge="INTRASTAT"
          title={t("declarations.cards.intrastat.title")}
          desc={t("declarations.cards.intrastat.desc")}
          chip={
            level === "exceeded" ? (
              <Chip tone="red" testId="intrastat-chip">{t("declarations.chips.overThreshold")}</Chip>
            ) : level === "approaching" ? (
              <Chip tone="amber" testId="intrastat-chip">{t("declarations.chips.nearThreshold")}</Chip>
            ) : (
              <Chip tone="green" testId="intrastat-chip">{t("declarations.chips.underThreshold")}</Chip>
            )
          }
          testId="card-intrastat"
          actions={
            <>
              <button type="button" className="btn" disabled={intrastat.isFetching} onClick={() => void checkIntrastat()} data-testid="intrastat-check">
                {intrastat.isFetching ? t("declarations.cards.intrastat.checking") : t("declarations.cards.intrastat.check")}
              </button>
              <button type="button" className="btn" disabled>
                {level === "exceeded" ? t("declarations.cards.intrastat.exportSoon") : t("declarations.cards.intrastat.exportNa")}
              </button>
            </>
          }
        >
          <Kv k={`${t("declarations.cards.intrastat.arrivals")} ${now.year}`}>
            <span data-testid="intrastat-arrivals">{intrastat.data ? `${money(intrastat.data.arrivals.ytdRon)} lei` : "—"}</span>
          </Kv>
          <Kv k={`${t("declarations.cards.intrastat.dispatches")} ${now.year}`}>
            <span data-testid="intrastat-dispatches">{intrastat.data ? `${money(intrastat.data.dispatches.ytdRon)} lei` : "—"}</span>
          </Kv>
          <Kv k={t("declarations.cards.intrastat.threshold")}>{intrastat.data ? `${money(intrastat.data.thresholdRon)} lei` : "1.000.000,00 lei"}</Kv>
          {intrastat.isError ? <p className="m-0 text-[12px] text-(--red)">{t("declarations.cards.intrastat.failed")}</p> : null}
        </Card>
        {(["d301", "d700", "d710"] as const).map((k) => (
          <Card
            key={k}
            badge={k.toUpperCase()}
            title={t(`declarations.${k}.title`)}
            desc={
              <>
                {t(`declarations.${k}.desc`)}
                <span className="block mt-1 text-(--amber)">⚠ {t(`declarations.${k}.dukWarning`)}</span>
              </>
            }
            testId={`card-${k}`}
            actions={
              <button type="button" className="btn" onClick={() => toReports(k.toUpperCase() as "D301" | "D700" | "D710")}>
                {t(`declarations.${k}.previewXml`)}
              </button>
            }
          />
        ))}
      </div>

      {preflightIssues.length > 0 ? <IssuesPanel issues={preflightIssues} testId="preflight-panel" /> : null}
      {dukIssues ? (
        <IssuesPanel issues={dukIssues} testId="duk-panel">
          <button
            type="button"
            className="btn btn-danger self-start"
            disabled={busy.official || !lastSubmission}
            onClick={() => lastSubmission && void exportOfficial(lastSubmission, true)}
            data-testid="export-anyway"
          >
            {t("declarations.common.exportAnyway")}
          </button>
        </IssuesPanel>
      ) : null}

      {busy.computing || result ? (
        <D300Detail
          result={result}
          computing={busy.computing}
          monthLabel={monthLabel}
          manualDeductible={manualDeductible}
          setManualDeductible={setManualDeductible}
          reg={reg}
          setReg={setReg}
          balance={bal}
        />
      ) : null}

      <div className="card p-4" data-testid="filings">
        <strong className="block mb-2">{t("declarations.filings.title")}</strong>
        {(filings.data ?? []).length === 0 ? (
          <p className="m-0 text-[12.5px] text-(--text-dim)">{t("declarations.filings.empty")}</p>
        ) : (
          <table className={tableClass}>
            <thead>
              <tr>
                <th className={thClass}>{t("declarations.filings.colKind")}</th>
                <th className={thClass}>{t("declarations.filings.colPeriod")}</th>
                <th className={thClass}>{t("declarations.filings.colRectificative")}</th>
                <th className={thClass}>{t("declarations.filings.colStatus")}</th>
                <th className={thClass}>{t("declarations.filings.colFiledAt")}</th>
                <th className={thClass} />
              </tr>
            </thead>
            <tbody>
              {(filings.data ?? []).map((f) => (
                <tr key={f.id} data-testid="filing-row">
                  <td className={tdClass}>{f.kind}</td>
                  <td className={tdClass}>{f.period}</td>
                  <td className={tdClass}>{f.isRectificative ? t("declarations.filings.rectificativeBadge") : "—"}</td>
                  <td className={tdClass}>{f.anafStatus}</td>
                  <td className={tdClass}>{new Date(f.filedAt * 1000).toLocaleString("ro-RO")}</td>
                  <td className={tdClass}>
                    <button type="button" className="btn" onClick={() => void deleteFiling(f.id)}>
                      {t("declarations.filings.delete")}
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </div>

      {dialog && company.data ? (
        <D300Dialog
          mode={dialog}
          company={company.data as CompanyWithRep}
          year={year}
          month={month}
          initial={lastSubmission}
          onClose={() => setDialog(null)}
          onExport={(s) => {
            setDialog(null);
            void exportOfficial(s, false);
          }}
          onPreview={(s) => {
            setDialog(null);
            void preview(s);
          }}
        />
      ) : null}
    </section>
  );
}
