// A return's state for the month as every card of the Declarations page shows it: the chip
// (filed with its status, not filed by this company, not computed, to file) and, where the
// chip alone does not say why, the reason in words under it.

import { useTranslation } from "react-i18next";
import type { ReturnState } from "../../lib/declarationRules";
import { Chip } from "./declarationParts";

export function ReturnChip({ state, testId }: { state: ReturnState; testId?: string }) {
  const { t } = useTranslation();
  switch (state.state) {
    case "filed":
      return (
        <Chip tone={state.status === "REJECTED" ? "red" : "green"} testId={testId}>
          {t(`declarations.filings.status.${state.status}`, { defaultValue: state.status })}
        </Chip>
      );
    case "notFiled":
      return (
        <Chip tone="neutral" testId={testId}>
          {t("declarations.chips.notFiled")}
        </Chip>
      );
    case "notComputed":
      return (
        <Chip tone="neutral" testId={testId}>
          {t("declarations.chips.notComputed")}
        </Chip>
      );
    case "toFile":
      return (
        <Chip tone="amber" testId={testId}>
          {t("declarations.chips.toFile")}
        </Chip>
      );
  }
}

export function ReturnWhy({ state, testId }: { state: ReturnState; testId?: string }) {
  const { t } = useTranslation();
  const why =
    state.state === "notFiled"
      ? t(`declarations.why.${state.reason}`)
      : state.state === "notComputed"
        ? t("declarations.why.notComputed", { reason: state.reason })
        : null;
  if (!why) return null;
  return (
    <p className="m-0 mb-1 text-[12.5px] text-(--text-dim)" data-testid={testId}>
      {why}
    </p>
  );
}
