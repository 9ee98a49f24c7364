// The Declarations page: the reporting month of the active company, the D300 computed on the
// spot with its detail and manual figures, its informative extract, its official file through
// the D300 dialog (the validator's verdict, "export anyway"), its preview in the XML viewer,
// the pre-filing checks, the Intrastat position, the history of filed declarations and the
// cards that lead to the other declarations on the reports page.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "@tanstack/react-router";
import { Icon } from "../../components/Icon";
import { MessagePage } from "../../components/ListParts";
import { MonthPopover } from "../../components/MonthPopover";
import { Dialog, tableClass, tdClass, thClass } from "../../components/parts";
import { api } from "../../lib/api";
import type { Company } from "../../lib/api/companies";
import { formatMoney } from "../../lib/format";
import { MONTH_KEYS } from "../../lib/months";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { confirmAction, openPath, saveDialog } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { showXmlText } from "../../lib/xmlViewer";
import {
  adjustmentFigure,
  balance,
  declaredRange,
  dotted,
  dueD100,
  dueD101,
  dueD300,
  dueSaft,
  formatDue,
  intrastatLevel,
  monthRange,
  officialFileName,
  roundedText,
  type Range,
  type ReturnType,
} from "./declarationRules";

type Group = { vatRate: string; vatCategory: string; base: string; vat: string; intraEuKind: string | null };
type D300Result = {
  companyCui: string;
  groups: Group[];
  totalBase: string;
  totalVat: string;
  invoiceCount: number;
  purchaseGroups: Group[];
  totalDeductibleBase: string;
  totalDeductibleVat: string;
  purchaseInvoiceCount: number;
  purchaseUnparsedCount: number;
  regColectataBaza: string;
  regColectataTva: string;
  regDedusaBaza: string;
  regDedusaTva: string;
};
type Issue = { severity: string; code: string; message: string; hint: string };
type ExportResult = { path: string; written: boolean; dukAvailable: boolean; dukPassed: boolean; issues: Issue[] };
type Filing = { id: string; kind: string; period: string; isRectificative: boolean; anafStatus: string; filedAt: number };
type Flow = { ytdRon: string; pct: number; level: string };
type Intrastat = { thresholdRon: string; dispatches: Flow; arrivals: Flow };
type CompanyWithRep = Company & { legalRepLastName?: string | null; legalRepFirstName?: string | null; legalRepFunction?: string | null };

export type Submission = {
  numeDeclar: string;
  prenumeDeclar: string;
  functieDeclar: string;
  caen: string;
  banca: string;
  cont: string;
  tipDecont: ReturnType;
  temei: number;
  depusReprezentant: boolean;
  bifaInterne: boolean;
  bifaCereale: boolean;
  bifaMob: boolean;
  bifaDisp: boolean;
  bifaCons: boolean;
  solicitRamb: boolean;
  nrEvid: string;
  proRata: number;
};

const money = (v: unknown) => formatMoney(v);
const XML_FILTER = [{ name: "XML", extensions: ["xml"] }];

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

function Chip({ tone, children, testId }: { tone: "red" | "amber" | "green" | "neutral"; children: ReactNode; testId?: string }) {
  const colours = {
    red: "bg-(--red-bg) text-(--red)",
    amber: "bg-(--amber-bg) text-(--amber)",
    green: "bg-(--green-bg) text-(--green)",
    neutral: "bg-(--accent-soft) text-(--text-dim)",
  }[tone];
  return (
    <span className={`px-2 py-0.5 rounded-full text-[11.5px] font-semibold ${colours}`} data-testid={testId}>
      {children}
    </span>
  );
}

function Kv({ k, children }: { k: string; children: ReactNode }) {
  return (
    <div className="flex justify-between gap-3 text-[12.5px] py-0.5">
      <span className="text-(--text-dim)">{k}</span>
      <span className="text-right tabular-nums">{children}</span>
    </div>
  );
}

function Card(props: { badge: string; title: string; desc: ReactNode; chip?: ReactNode; children?: ReactNode; actions: ReactNode; testId: string }) {
  return (
    <div className="card p-4 flex flex-col gap-2" data-testid={props.testId}>
      <div className="flex items-center gap-2">
        <span className="mono text-[11px] font-bold px-1.5 py-0.5 rounded bg-(--accent-soft)">{props.badge}</span>
        <strong className="flex-1 text-[14px]">{props.title}</strong>
        {props.chip}
      </div>
      <p className="m-0 text-[12.5px] text-(--text-dim)">{props.desc}</p>
      <div>{props.children}</div>
      <div className="flex flex-wrap gap-1.5 mt-auto">{props.actions}</div>
    </div>
  );
}

function IssuesPanel({ issues, testId, children }: { issues: Issue[]; testId: string; children?: ReactNode }) {
  const { t } = useTranslation();
  return (
    <div className="card p-4 flex flex-col gap-2" data-testid={testId}>
      <strong>{t("shared.preflight.title")}</strong>
      {issues.map((issue, i) => (
        <div
          key={`${issue.code}-${i}`}
          className={`p-2.5 rounded-[8px] text-[12.5px] ${issue.severity === "error" ? "bg-(--red-bg) text-(--red)" : "bg-(--amber-bg) text-(--amber)"}`}
          data-code={issue.code}
        >
          <b>{issue.message}</b>
          {issue.hint ? <div className="mt-1">{issue.hint}</div> : null}
        </div>
      ))}
      {children}
    </div>
  );
}

function DeclarationsScreen({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const navigate = useNavigate();
  const now = new Date();
  const [year, setYear] = useState(now.getFullYear());
  const [month, setMonth] = useState(now.getMonth() + 1);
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
  const todayUtc = new Date().toISOString().slice(0, 10);

  const company = useQuery({ queryKey: queryKeys.companies.detail(companyId), queryFn: () => api.companies.get(companyId) });
  const preflight = useQuery({
    queryKey: ["preflight", "d300", companyId, range.from, range.to],
    queryFn: async () => (await api.declarations.preflight(companyId, "D300", range.from, range.to)) as Issue[],
    staleTime: 30_000,
  });
  const intrastat = useQuery({
    queryKey: ["intrastatStatus", companyId, now.getFullYear()],
    queryFn: async () => (await api.declarations.intrastatStatus(companyId, todayUtc)) as Intrastat,
    staleTime: 300_000,
  });
  const filings = useQuery({
    queryKey: ["declaration-filings", companyId],
    queryFn: async () => (await api.declarations.listFilings(companyId)) as Filing[],
    staleTime: 60_000,
  });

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
  const bal = result ? balance(result.totalVat, manualDeductible) : 0;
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
    setFlag({ official: true });
    try {
      const r = (await api.declarations.exportD300Official(companyId, period.from, period.to, dest, withAdjustments(s), skipDukOverride)) as ExportResult;
      if (!r.written) {
        setDukIssues(r.issues);
        notify.error(t("declarations.notify.dukErrors"));
        return;
      }
      setDukIssues(null);
      notify.success(t(r.dukAvailable ? "declarations.notify.d300OfficialSavedDuk" : "declarations.notify.d300OfficialSavedNoDuk", { path: r.path }));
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
      showXmlText(xml, officialFileName(period));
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

  const toReports = (view: string) => void navigate({ to: "/reports", search: { view } } as never);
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
  const reportCard = (badge: string, key: string, view: string, due: string, label: string) => (
    <Card
      badge={badge}
      title={t(`declarations.cards.${key}.title`)}
      desc={t(`declarations.cards.${key}.desc`)}
      chip={<Chip tone="amber">{t("declarations.chips.toFile")}</Chip>}
      testId={`card-${key}`}
      actions={
        <>
          <button type="button" className="btn" onClick={() => toReports(view)}>{t("declarations.common.calc")}</button>
          <button type="button" className="btn" onClick={() => toReports(view)}>{t("declarations.common.exportXml")}</button>
        </>
      }
    >
      <Kv k={t("declarations.kv.period")}>{monthLabel}</Kv>
      <Kv k={t("declarations.kv.due")}>{due}</Kv>
      <Kv k={t("declarations.kv.calcExport")}>{t("declarations.kv.inReports", { view: label })}</Kv>
    </Card>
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
        {reportCard("D390", "d390", "d390", formatDue(dueD300(year, month)), "D390")}
        {reportCard("D394", "d394", "d394", formatDue(dueD300(year, month)), "D394")}
        {reportCard("D406", "saft", "saft", formatDue(dueSaft(year, month)), "D406 SAF-T")}
        {reportCard("D100", "d100", "d100", formatDue(dueD100(year, month)), "D100")}
        {reportCard("D101", "d101", "d101", formatDue(dueD101(year)), "D101")}
        {reportCard("e-TVA", "etva", "etva", "—", "e-TVA")}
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
          <Kv k={`${t("declarations.cards.intrastat.arrivals")} ${now.getFullYear()}`}>
            <span data-testid="intrastat-arrivals">{intrastat.data ? `${money(intrastat.data.arrivals.ytdRon)} lei` : "—"}</span>
          </Kv>
          <Kv k={`${t("declarations.cards.intrastat.dispatches")} ${now.getFullYear()}`}>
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
              <button type="button" className="btn" onClick={() => toReports(k.toUpperCase())}>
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
          onSubmit={(s) => {
            setDialog(null);
            if (dialog === "export") void exportOfficial(s, false);
            else void preview(s);
          }}
        />
      ) : null}
    </section>
  );
}

const CATS: Record<string, string> = { S: "s", Z: "z", E: "e", AE: "ae", K: "k", G: "g", O: "o" };

function GroupTable({ groups, totalBase, totalVat, totalLabel }: { groups: Group[]; totalBase: string; totalVat: string; totalLabel: string }) {
  const { t } = useTranslation();
  return (
    <table className={tableClass}>
      <thead>
        <tr>
          <th className={thClass}>{t("declarations.detail.table.rate")}</th>
          <th className={thClass}>{t("declarations.detail.table.cat")}</th>
          <th className={`${thClass} text-right`}>{t("declarations.detail.table.base")}</th>
          <th className={`${thClass} text-right`}>{t("declarations.detail.table.vat")}</th>
        </tr>
      </thead>
      <tbody>
        {groups.map((g, i) => (
          <tr key={i}>
            <td className={tdClass}>{g.vatRate}%</td>
            <td className={tdClass} title={CATS[g.vatCategory] ? t(`declarations.vatCat.${CATS[g.vatCategory]}`) : undefined}>
              {g.vatCategory}
            </td>
            <td className={`${tdClass} text-right tabular-nums`}>{money(g.base)}</td>
            <td className={`${tdClass} text-right tabular-nums`}>{money(g.vat)}</td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr>
          <td className={tdClass} colSpan={2}>
            <b>{totalLabel}</b>
          </td>
          <td className={`${tdClass} text-right tabular-nums`}>
            <b>{money(totalBase)}</b>
          </td>
          <td className={`${tdClass} text-right tabular-nums`}>
            <b>
              {t("declarations.common.vat")} {money(totalVat)}
            </b>
          </td>
        </tr>
      </tfoot>
    </table>
  );
}

function D300Detail(props: {
  result: D300Result | null;
  computing: boolean;
  monthLabel: string;
  manualDeductible: string;
  setManualDeductible: (v: string) => void;
  reg: { cb: string; cv: string; db: string; dv: string };
  setReg: (r: { cb: string; cv: string; db: string; dv: string }) => void;
  balance: number;
}) {
  const { t } = useTranslation();
  const { result, computing, reg } = props;
  const regShown = !!result && (Number.parseFloat(result.regColectataTva) !== 0 || Number.parseFloat(result.regDedusaTva) !== 0);
  const rounded = result
    ? { cb: roundedText(result.regColectataBaza), cv: roundedText(result.regColectataTva), db: roundedText(result.regDedusaBaza), dv: roundedText(result.regDedusaTva) }
    : null;
  return (
    <div className="flex flex-col gap-3" data-testid="d300-detail">
      <h3 className="m-0 text-[15px]">{t("declarations.detail.title", { period: props.monthLabel })}</h3>
      <div className="grid gap-3 [grid-template-columns:repeat(auto-fit,minmax(340px,1fr))]">
        <div className="card p-4" data-testid="d300-collected">
          <strong className="block mb-2">{t("declarations.detail.collected.title")}</strong>
          {computing ? (
            <p className="m-0 text-(--text-dim)">{t("declarations.common.computing")}</p>
          ) : !result || result.invoiceCount === 0 ? (
            <p className="m-0 text-(--text-dim)">{t("declarations.detail.collected.empty")}</p>
          ) : (
            <>
              <p className="m-0 mb-2 text-[12.5px]">
                {t("declarations.detail.collected.cui")} {result.companyCui} · {t("declarations.detail.collected.invoices")} {result.invoiceCount}
              </p>
              <GroupTable groups={result.groups} totalBase={result.totalBase} totalVat={result.totalVat} totalLabel={t("declarations.detail.collected.total")} />
            </>
          )}
        </div>
        <div className="card p-4 flex flex-col gap-2" data-testid="d300-deductible">
          <strong>{t("declarations.detail.deductible.title")}</strong>
          <p className="m-0 text-[12.5px] text-(--text-dim)">{t("declarations.detail.deductible.desc")}</p>
          {result && result.purchaseGroups.length > 0 ? (
            <GroupTable
              groups={result.purchaseGroups}
              totalBase={result.totalDeductibleBase}
              totalVat={result.totalDeductibleVat}
              totalLabel={t("declarations.detail.deductible.total")}
            />
          ) : (
            <p className="m-0 text-(--text-dim)">
              {computing ? t("declarations.common.computing") : result ? t("declarations.detail.deductible.noneParsed") : t("declarations.detail.deductible.computeFirst")}
            </p>
          )}
          {result && result.purchaseUnparsedCount > 0 ? (
            <p className="m-0 p-2 rounded bg-(--amber-bg) text-(--amber) text-[12.5px]">
              <b>{t("declarations.detail.unparsedVat", { count: result.purchaseUnparsedCount })}</b> {t("declarations.detail.unparsedRest")}
            </p>
          ) : null}
          <label className="block">
            <span className="block text-[12px] text-(--text-dim) mb-1">{t("declarations.detail.deductible.manualLabel")}</span>
            <input
              className="input w-[200px]"
              type="number"
              min={0}
              step={0.01}
              value={props.manualDeductible}
              onChange={(e) => props.setManualDeductible(e.target.value)}
              data-testid="manual-deductible"
            />
          </label>
          <span className="text-[11.5px] text-(--text-dim)">{t("declarations.detail.deductible.manualHint")}</span>
          {result && props.manualDeductible !== result.totalDeductibleVat ? (
            <button type="button" className="btn self-start" title={t("declarations.detail.deductible.resetTitle")} onClick={() => props.setManualDeductible(result.totalDeductibleVat)}>
              {t("declarations.detail.deductible.reset")}
            </button>
          ) : null}
        </div>
      </div>
      {regShown && rounded ? (
        <div className="card p-4 flex flex-col gap-2" data-testid="d300-reg">
          <strong>{t("declarations.detail.reg.title")}</strong>
          <p className="m-0 text-[12.5px] text-(--text-dim)">{t("declarations.detail.reg.desc")}</p>
          <div className="grid gap-3 grid-cols-2">
            {(
              [
                ["r16", "cb", "cv", "collectedVat"],
                ["r30", "db", "dv", "deductedVat"],
              ] as const
            ).map(([title, b, v, vatLabel]) => (
              <div key={title} className="flex flex-col gap-1.5">
                <strong className="text-[13px]">{t(`declarations.detail.reg.${title}`)}</strong>
                <label className="text-[12px]">
                  {t("declarations.detail.reg.base")}
                  <input className="input w-full" type="number" step={1} value={reg[b]} onChange={(e) => props.setReg({ ...reg, [b]: e.target.value })} />
                </label>
                <label className="text-[12px]">
                  {t(`declarations.detail.reg.${vatLabel}`)}
                  <input className="input w-full" type="number" step={1} value={reg[v]} onChange={(e) => props.setReg({ ...reg, [v]: e.target.value })} />
                </label>
                {reg[b] !== rounded[b] || reg[v] !== rounded[v] ? (
                  <button type="button" className="btn self-start" title={t("declarations.detail.reg.resetTitle")} onClick={() => props.setReg({ ...reg, [b]: rounded[b], [v]: rounded[v] })}>
                    {t("declarations.detail.reg.reset")}
                  </button>
                ) : null}
              </div>
            ))}
          </div>
        </div>
      ) : null}
      {result ? (
        <div className={`card p-3 text-[13px] ${props.balance > 0 ? "bg-(--amber-bg)" : "bg-(--green-bg)"}`} data-testid="d300-summary">
          {t("declarations.detail.summary.collected")}: <b>{money(result.totalVat)}</b> · {t("declarations.detail.summary.deductible")}: <b>{money(props.manualDeductible)}</b> ·{" "}
          {props.balance < 0 ? t("declarations.kv.vatRecover") : t("declarations.kv.vatPay")}: <b>{money(Math.abs(props.balance))} RON</b>
        </div>
      ) : null}
    </div>
  );
}

/** The declarant data of an official return: the company's representative and bank proposed. */
function D300Dialog(props: {
  mode: "export" | "preview";
  company: CompanyWithRep;
  year: number;
  month: number;
  initial: Submission | null;
  onClose: () => void;
  onSubmit: (s: Submission) => void;
}) {
  const { t } = useTranslation();
  const c = props.company;
  const [s, setS] = useState<Submission>(
    props.initial ?? {
      numeDeclar: c.legalRepLastName ?? "",
      prenumeDeclar: c.legalRepFirstName ?? "",
      functieDeclar: c.legalRepFunction ?? "",
      caen: "6201",
      banca: c.bankName ?? "",
      cont: c.iban ?? "",
      tipDecont: "L",
      temei: 0,
      depusReprezentant: false,
      bifaInterne: false,
      bifaCereale: false,
      bifaMob: false,
      bifaDisp: false,
      bifaCons: false,
      solicitRamb: false,
      nrEvid: "0",
      proRata: 100,
    },
  );
  const set = (patch: Partial<Submission>) => setS((v) => ({ ...v, ...patch }));
  const period: Range = declaredRange(s.tipDecont, props.year, props.month);
  const repMissing = !s.numeDeclar.trim() || !s.prenumeDeclar.trim() || !s.functieDeclar.trim();
  const caenOk = /^\d{4}$/.test(s.caen);
  const text = (key: keyof Submission, label: string, testId: string) => (
    <label className="block">
      <span className="block text-[12px] text-(--text-dim) mb-1">{label}</span>
      <input className="input w-full" value={String(s[key])} onChange={(e) => set({ [key]: e.target.value } as Partial<Submission>)} data-testid={testId} />
    </label>
  );
  const flag = (key: keyof Submission, label: string) => (
    <label className="flex items-center gap-2 text-[12.5px]">
      <input type="checkbox" checked={Boolean(s[key])} onChange={(e) => set({ [key]: e.target.checked } as Partial<Submission>)} />
      {label}
    </label>
  );
  return (
    <Dialog width={620} label={t("declarations.dialog.title")} onClose={props.onClose}>
      <div data-testid="d300-dialog" className="flex flex-col gap-3">
        <strong className="text-[15px]">{t("declarations.dialog.title")}</strong>
        <p className="m-0 text-[12.5px] text-(--text-dim)">
          {t("declarations.dialog.period")}: {dotted(period.from)} – {dotted(period.to)}
        </p>
        <div className="grid grid-cols-3 gap-2">
          {text("numeDeclar", t("declarations.dialog.lastName"), "rep-last")}
          {text("prenumeDeclar", t("declarations.dialog.firstName"), "rep-first")}
          {text("functieDeclar", t("declarations.dialog.function"), "rep-function")}
        </div>
        {repMissing ? <p className="m-0 text-[12px] text-(--red)">Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei.</p> : null}
        <div className="grid grid-cols-3 gap-2">
          {text("caen", t("declarations.dialog.caen"), "caen")}
          {text("banca", t("declarations.dialog.bank"), "bank")}
          {text("cont", t("declarations.dialog.account"), "account")}
        </div>
        <div className="grid grid-cols-3 gap-2">
          <label className="block">
            <span className="block text-[12px] text-(--text-dim) mb-1">{t("declarations.dialog.type")}</span>
            <select className="input w-full" value={s.tipDecont} onChange={(e) => set({ tipDecont: e.target.value as ReturnType })} data-testid="tip-decont">
              {(["L", "T", "S", "A"] as const).map((v) => (
                <option key={v} value={v}>
                  {t(`declarations.dialog.types.${v}`)}
                </option>
              ))}
            </select>
          </label>
          <label className="block">
            <span className="block text-[12px] text-(--text-dim) mb-1">{t("declarations.dialog.temei")}</span>
            <select className="input w-full" value={s.temei} onChange={(e) => set({ temei: Number(e.target.value) })}>
              <option value={0}>{t("declarations.dialog.temeiStandard")}</option>
              <option value={2}>{t("declarations.dialog.temeiOther")}</option>
            </select>
          </label>
          <label className="block">
            <span className="block text-[12px] text-(--text-dim) mb-1">{t("declarations.dialog.proRata")}</span>
            <input className="input w-full" type="number" min={0} max={100} step={0.01} value={s.proRata} onChange={(e) => set({ proRata: Number(e.target.value) })} />
          </label>
        </div>
        {text("nrEvid", t("declarations.dialog.nrEvid"), "nr-evid")}
        <div className="grid grid-cols-2 gap-1">
          {flag("depusReprezentant", t("declarations.dialog.flags.depusReprezentant"))}
          {flag("bifaInterne", t("declarations.dialog.flags.bifaInterne"))}
          {flag("bifaCereale", t("declarations.dialog.flags.bifaCereale"))}
          {flag("bifaMob", t("declarations.dialog.flags.bifaMob"))}
          {flag("bifaDisp", t("declarations.dialog.flags.bifaDisp"))}
          {flag("bifaCons", t("declarations.dialog.flags.bifaCons"))}
          {flag("solicitRamb", t("declarations.dialog.flags.solicitRamb"))}
        </div>
        <div className="flex justify-end gap-2">
          <button type="button" className="btn" onClick={props.onClose}>
            {t("shared.common.cancel")}
          </button>
          <button type="button" className="btn primary" disabled={repMissing || !caenOk} onClick={() => props.onSubmit(s)} data-testid="d300-dialog-submit">
            {props.mode === "export" ? t("declarations.dialog.export") : t("declarations.dialog.preview")}
          </button>
        </div>
      </div>
    </Dialog>
  );
}
