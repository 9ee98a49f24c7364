// The Declarations page: the reporting month of the active company, the D300 computed on the
// spot with its detail and manual figures, its informative extract, its official file through
// the D300 dialog (the validator's verdict, "export anyway"), its preview in the XML viewer,
// the pre-filing checks, the Intrastat position, the history of filed declarations and the
// cards that lead to the other declarations on the reports page. The D300's files are made by
// useD300Files; the Intrastat card and the filings' register are their own files.

import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "@tanstack/react-router";
import { Icon } from "../../components/Icon";
import { MessagePage } from "../../components/ListParts";
import { MonthPopover } from "../../components/MonthPopover";
import { api } from "../../lib/api";
import { monthInSentence, romaniaDay } from "../../lib/format";
import { MONTH_KEYS } from "../../lib/months";
import { errorText, notify } from "../../lib/invoke";
import { useCompany } from "../../lib/queries/companies";
import { useFiledD300, useFilings, usePreflight, useDeclarationsRefresh } from "../../lib/queries/declarations";
import { useAppStore } from "../../lib/store";
import type { ReportView } from "../../routes";
import { D300Detail } from "./D300Parts";
import { D300Dialog } from "./D300Dialog";
import { FilingsCard } from "./FilingsCard";
import { IntrastatCard } from "./IntrastatCard";
import { ReportCards } from "./ReportCards";
import { useD300Files, type Busy } from "./useD300Files";
import { Card, Chip, IssuesPanel, Kv, money, type CompanyWithRep, type D300Result, type Issue, type Submission } from "./declarationParts";
import { balance, dueD300, filedBalance, formatDue, monthRange, returnState, roundedText } from "../../lib/declarationRules";
import { ReturnChip, ReturnWhy } from "./ReturnState";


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
  const refresh = useDeclarationsRefresh(companyId);
  const navigate = useNavigate();
  const now = romaniaDay();
  const [year, setYear] = useState(now.year);
  const [month, setMonth] = useState(now.month);
  const [result, setResult] = useState<D300Result | null>(null);
  const [manualDeductible, setManualDeductible] = useState("0.00");
  const [reg, setReg] = useState({ cb: "0", cv: "0", db: "0", dv: "0" });
  const [dukIssues, setDukIssues] = useState<Issue[] | null>(null);
  const [lastSubmission, setLastSubmission] = useState<Submission | null>(null);
  const [busy, setBusy] = useState<Busy>({ computing: false, extract: false, official: false, previewing: false });
  const [dialog, setDialog] = useState<null | "export" | "preview">(null);
  const [periodOpen, setPeriodOpen] = useState(false);
  // Why the month's D300 could not be computed, when the last try failed.
  const [failure, setFailure] = useState<string | null>(null);

  const range = monthRange(year, month);
  const monthName = t(`declarations.months.${MONTH_KEYS[month - 1]}`);
  const monthLabel = `${monthName} ${year}`;
  // Inside a sentence or after a dash the month is written in small letters.
  const periodInText = `${monthInSentence(monthName)} ${year}`;

  const company = useCompany(companyId);
  const preflight = usePreflight("D300", companyId, range.from, range.to);
  const filings = useFilings(companyId);

  const setFlag = (patch: Partial<typeof busy>) => setBusy((b) => ({ ...b, ...patch }));
  const clearResult = () => {
    setResult(null);
    setDukIssues(null);
    setLastSubmission(null);
    setFailure(null);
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
      const why = errorText(e, t("declarations.notify.computeD300Failed"));
      setFailure(why);
      notify.error(why);
    } finally {
      setFlag({ computing: false });
    }
  };
  const recalcAll = async () => {
    await compute();
    refresh.intrastat();
  };

  const hasData = !!result && (result.invoiceCount > 0 || result.purchaseInvoiceCount > 0);
  const bal = result ? balance(result.totalVat, manualDeductible) : 0;
  const preflightIssues = preflight.data ?? [];
  const preflightErrors = preflightIssues.filter((i) => i.severity === "error").length;

  const { exportExtract, exportOfficial, preview } = useD300Files({ companyId, year, month, range, manualDeductible, reg, hasData, setFlag, setDukIssues, setLastSubmission });

  const toReports = (view: ReportView) => void navigate({ to: "/reports", search: { view } });
  const closePeriod = useCallback(() => setPeriodOpen(false), []);
  const pickPeriod = (y: number, m: number | null) => {
    setYear(y);
    if (m !== null) {
      setMonth(m);
      setPeriodOpen(false);
    }
    clearResult();
  };

  const vatPayer = company.data?.vatPayer;
  const d300State = returnState({ form: "D300", year, month, filings: filings.data ?? [], vatPayer, failure });
  // A filed month shows what its return declared, whether or not it is computed again here.
  const filedD300 = useFiledD300<D300Result>(companyId, range.from, range.to, { enabled: d300State.state === "filed" });
  const shown = result ?? (d300State.state === "filed" ? (filedD300.data ?? null) : null);
  const shownBalance = !shown
    ? null
    : shown.filedResult
      ? filedBalance(shown.filedResult)
      : result
        ? bal
        : balance(shown.totalVat, shown.totalDeductibleVat);
  const d300Chip = dukIssues ? (
    <Chip tone="red" testId="d300-chip">⚠ {t("declarations.chips.dukErrors")}</Chip>
  ) : (
    <ReturnChip state={d300State} testId="d300-chip" />
  );

  return (
    <section className="page flex flex-col gap-4" data-testid="declarations">
      <div className="flex items-start gap-3 flex-wrap">
        <div className="flex-1 min-w-[280px]">
          <h2 className="page-title">{t("declarations.title")}</h2>
          <p className="m-0 text-[12.5px] text-(--text-dim)">{t("declarations.subtitle", { period: periodInText })}</p>
        </div>
        <div className="relative">
          <button type="button" className="btn" aria-expanded={periodOpen} onClick={() => setPeriodOpen((o) => !o)} data-testid="period-button">
            <Icon name="calendar" />
            {monthLabel}
            <Icon name="chevD" size={14} />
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
          <ReturnWhy state={d300State} testId="d300-why" />
          <Kv k={t("declarations.kv.period")}>{monthLabel}</Kv>
          <Kv k={t("declarations.kv.due")}>{formatDue(dueD300(year, month))}</Kv>
          <Kv k={shownBalance !== null && shownBalance < 0 ? t("declarations.kv.vatRecover") : t("declarations.kv.vatPay")}>
            <span data-testid="d300-balance">{shownBalance !== null ? `${money(Math.abs(shownBalance))} RON` : "—"}</span>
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
        <ReportCards companyId={companyId} year={year} month={month} monthLabel={monthLabel} toReports={toReports} filings={filings.data ?? []} vatPayer={vatPayer} />
        <IntrastatCard companyId={companyId} year={now.year} />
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
          monthLabel={periodInText}
          manualDeductible={manualDeductible}
          setManualDeductible={setManualDeductible}
          reg={reg}
          setReg={setReg}
          balance={bal}
        />
      ) : null}

      <FilingsCard companyId={companyId} />

      {dialog && company.data ? (
        <D300Dialog
          mode={dialog}
          company={company.data as CompanyWithRep}
          year={year}
          month={month}
          initial={lastSubmission}
          carried={result && result.carriedNegativeVat !== undefined ? { from: result.periodFrom, value: result.carriedNegativeVat } : undefined}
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
