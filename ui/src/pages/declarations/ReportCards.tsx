// The Declarations page's cards of the returns computed on the reports page (D390, D394,
// D406, D100, D101, e-TVA): each says its period and due date and leads to its tab there.

import { useTranslation } from "react-i18next";
import type { ReportView } from "../../routes";
import { errorText, notify } from "../../lib/invoke";
import { useD390 } from "../../lib/queries/declarations";
import { dueD100, dueD101, dueD300, dueSaft, formatDue, monthRange, returnState } from "../../lib/declarationRules";
import { Card, Chip, Kv, type Filing } from "./declarationParts";
import { ReturnChip, ReturnWhy } from "./ReturnState";

type Props = {
  companyId: string;
  year: number;
  month: number;
  monthLabel: string;
  toReports: (view: ReportView) => void;
  filings: readonly Filing[];
  vatPayer: boolean | undefined;
};

export function ReportCards({ companyId, year, month, monthLabel, toReports, filings, vatPayer }: Props) {
  const { t } = useTranslation();
  const k = (key: string) => t(`declarations.cards.${key}`);
  // Each return's month as the D300 card reads it: filed, not filed by this company, or to file.
  const stateOf = (form: string) => returnState({ form, year, month, filings, vatPayer });
  // The D390 is filed only for a month with intra-Community operations: the month's statement says whether it has any.
  const range = monthRange(year, month);
  const statement = useD390(companyId, range.from, range.to);
  const d390 = returnState({
    form: "D390",
    year,
    month,
    filings,
    vatPayer,
    failure: statement.error ? errorText(statement.error, t("declarations.why.d390Failed")) : null,
    // A credit note of an earlier month's supply asks for that month's rectifying statement: the card stays to file.
    operations: statement.data ? statement.data.operations.length + statement.data.dropped + (statement.data.rectify?.length ?? 0) : undefined,
  });
  const d394 = stateOf("D394");
  const saft = stateOf("SAFT");
  const inReports = (view: string) => t("declarations.kv.inReports", { view });
  const go = (view: ReportView, label: string) => (
    <button type="button" className="btn" onClick={() => toReports(view)}>
      {label}
    </button>
  );
  const soon = (label: string) => (
    <button type="button" className="btn" onClick={() => notify.info(t("declarations.common.comingSoon"))}>
      {label}
    </button>
  );
  const quarter = Math.ceil(month / 3);
  const incomeYear = year - 1;
  const d390Kinds = [
    ["L", "deliveries"],
    ["T", "triangular"],
    ["A", "acquisitions"],
    ["P", "services"],
    ["S", "servicesReceived"],
    ["R", "adjustments"],
  ] as const;

  return (
    <>
      <Card
        badge="D390"
        title={k("d390.title")}
        desc={
          <>
            {k("d390.descIntro")}{" "}
            {d390Kinds.map(([code, word], i) => (
              <span key={code}>
                {i > 0 ? " · " : ""}
                <b>{code}</b> {k(`d390.${word}`)}
              </span>
            ))}
            . {k("d390.descOutro")}
          </>
        }
        chip={<ReturnChip state={d390} testId="d390-chip" />}
        testId="card-d390"
        actions={
          <>
            {go("d390", t("declarations.common.calc"))}
            {go("d390", t("declarations.common.exportXml"))}
          </>
        }
      >
        <ReturnWhy state={d390} testId="d390-why" />
        <Kv k={t("declarations.kv.period")}>{monthLabel}</Kv>
        <Kv k={t("declarations.kv.due")}>{formatDue(dueD300(year, month))}</Kv>
        <Kv k={t("declarations.kv.calcExport")}>{inReports("D390")}</Kv>
      </Card>

      <Card
        badge="D394"
        title={k("d394.title")}
        desc={k("d394.desc")}
        chip={<ReturnChip state={d394} testId="d394-chip" />}
        testId="card-d394"
        actions={
          <>
            {go("d394", t("declarations.common.calc"))}
            {go("d394", t("declarations.common.exportXml"))}
          </>
        }
      >
        <ReturnWhy state={d394} testId="d394-why" />
        <Kv k={t("declarations.kv.period")}>{monthLabel}</Kv>
        <Kv k={t("declarations.kv.due")}>{formatDue(dueD300(year, month))}</Kv>
        <Kv k={t("declarations.kv.calcExport")}>{inReports("D394")}</Kv>
      </Card>

      <Card
        badge="D406"
        title={k("saft.title")}
        desc={k("saft.desc")}
        chip={<ReturnChip state={saft} testId="saft-chip" />}
        testId="card-saft"
        actions={
          <>
            {go("saft", k("saft.generate"))}
            {go("saft", k("saft.validate"))}
            {go("saft", t("declarations.common.exportXml"))}
          </>
        }
      >
        <Kv k={t("declarations.kv.period")}>{monthLabel}</Kv>
        <Kv k={t("declarations.kv.due")}>{formatDue(dueSaft(year, month))}</Kv>
        <Kv k={k("saft.genValidate")}>{inReports("D406 SAF-T")}</Kv>
      </Card>

      <Card
        badge="D100"
        title={k("d100.title")}
        desc={
          <>
            {k("d100.desc1")} <b>{k("d100.pos5")}</b> {k("d100.desc2")} <b>{k("d100.pos2")}</b>
            {k("d100.desc3")}
          </>
        }
        chip={<Chip tone="neutral">{t("declarations.chips.estimated")}</Chip>}
        testId="card-d100"
        actions={
          <>
            {go("d100", t("declarations.common.calc"))}
            {go("d100", t("declarations.common.exportXml"))}
          </>
        }
      >
        <Kv k={t("declarations.kv.period")}>
          <span data-testid="d100-quarter">{t("declarations.kv.quarterPeriod", { q: quarter, year })}</span>
        </Kv>
        <Kv k={t("declarations.kv.due")}>{formatDue(dueD100(year, month))}</Kv>
        <Kv k={t("declarations.kv.calcExport")}>{inReports("D100")}</Kv>
      </Card>

      <Card
        badge="D101"
        title={k("d101.title")}
        desc={
          <>
            {k("d101.desc1")} <b>70%</b> {k("d101.desc2")}
          </>
        }
        chip={<Chip tone="neutral">{t("declarations.chips.year", { year: incomeYear })}</Chip>}
        testId="card-d101"
        actions={
          <>
            {soon(k("d101.viewReceipt"))}
            {go("d101", k("d101.viewXml"))}
          </>
        }
      >
        <Kv k={t("declarations.kv.period")}>{t("declarations.chips.year", { year: incomeYear })}</Kv>
        <Kv k={t("declarations.kv.due")}>
          <span data-testid="d101-due">{formatDue(dueD101(year))}</span>
        </Kv>
        <Kv k={k("d101.sheet")}>{inReports("D101")}</Kv>
      </Card>

      <Card
        badge="e-TVA"
        title={k("etva.title")}
        desc={
          <>
            {k("etva.desc1")} <b>{k("etva.descBold")}</b> {k("etva.desc2")}
          </>
        }
        chip={<Chip tone="amber">{t("declarations.chips.toReconcile")}</Chip>}
        testId="card-etva"
        actions={
          <>
            {go("etva", k("etva.viewRecon"))}
            {soon(k("etva.sendJustification"))}
          </>
        }
      >
        <Kv k={t("declarations.kv.period")}>{monthLabel}</Kv>
        <Kv k={k("etva.p300")}>{k("etva.p300Download")}</Kv>
        <Kv k={k("etva.recon")}>{inReports("e-TVA")}</Kv>
      </Card>
    </>
  );
}
