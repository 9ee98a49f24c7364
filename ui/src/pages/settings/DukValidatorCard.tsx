// The validator card of the settings page: ANAF's DUKIntegrator kit of this machine, chosen
// with the file dialog, checked by the backend before it is kept (launcher, the forms'
// validators, a Java to run it) and shown with its state. The kit belongs to this machine,
// not to the books: a backup neither carries nor changes it.

import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { Card, Chip, SettingsRow } from "../../components/parts";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { openDialog } from "../../lib/shell";
import { dukChip, dukDetails, javaDescription } from "./dukLogic";
import { storeDukValidator, useDukValidator } from "../../lib/queries/settings";

export function DukValidatorCard() {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`settings.${key}`, values);
  const queryClient = useQueryClient();
  const state = useDukValidator();
  const [busy, setBusy] = useState(false);
  const kit = state.data;

  const save = async (root: string | null, java: string | null, done: string) => {
    setBusy(true);
    try {
      const next = await api.settings.setDukValidator(root, java);
      storeDukValidator(queryClient, next);
      notify.success(k(done));
    } catch (error) {
      notify.error(errorText(error, k("notify.dukSaveFailed")));
    } finally {
      setBusy(false);
    }
  };

  const chooseFolder = async () => {
    const dir = await openDialog({ title: k("dialogs.dukFolderTitle"), directory: true, defaultPath: kit?.root ?? undefined });
    if (typeof dir !== "string") return;
    await save(dir, kit?.javaChosen ? kit.java : null, "notify.dukSaved");
  };

  const chooseJava = async () => {
    if (!kit?.root) return;
    const java = await openDialog({ title: k("dialogs.dukJavaTitle"), defaultPath: kit.java ?? undefined });
    if (typeof java !== "string") return;
    await save(kit.root, java, "notify.dukSaved");
  };

  const check = async () => {
    const fresh = await state.refetch();
    const s = fresh.data;
    if (!s) return;
    if (s.usable) notify.success(k("notify.dukUsable", { details: dukDetails(s, k) }));
    else notify.warn(dukDetails(s, k));
  };

  const chip = dukChip(kit);
  return (
    <Card
      title={k("duk.title")}
      testId="duk-card"
      extra={
        <span data-testid="duk-state">
          <Chip kind={chip.kind}>
            <Icon name={chip.kind === "paid" ? "check" : "dot"} size={12} />
            {k(`duk.state.${chip.key}`)}
          </Chip>
        </span>
      }
    >
      {state.error && <QueryErrorPanel error={state.error} label={k("duk.title")} onRetry={() => void state.refetch()} />}
      <SettingsRow
        title={k("duk.folder.title")}
        description={kit?.root ?? k("duk.folder.none")}
        mono={!!kit?.root}
        testId="duk-row-folder"
      >
        <button type="button" className="btn" data-testid="duk-choose-folder" disabled={busy} onClick={() => void chooseFolder()}>
          <Icon name="docUp" />
          {k("duk.folder.choose")}
        </button>
        {kit?.configured && (
          <button type="button" className="btn" data-testid="duk-off" disabled={busy} onClick={() => void save(null, null, "notify.dukOff")}>
            {k("duk.folder.off")}
          </button>
        )}
      </SettingsRow>
      <SettingsRow title={k("duk.java.title")} description={javaDescription(kit, k)} testId="duk-row-java">
        <button type="button" className="btn" data-testid="duk-choose-java" disabled={busy || !kit?.root} onClick={() => void chooseJava()}>
          {k("duk.java.choose")}
        </button>
        {kit?.javaChosen && kit.root && (
          <button type="button" className="btn" data-testid="duk-java-path" disabled={busy} onClick={() => void save(kit.root, null, "notify.dukSaved")}>
            {k("duk.java.usePath")}
          </button>
        )}
      </SettingsRow>
      {kit?.configured && (
        <SettingsRow title={k("duk.check.title")} description={dukDetails(kit, k)} testId="duk-row-state">
          <button type="button" className="btn" data-testid="duk-check" disabled={busy} onClick={() => void check()}>
            <Icon name="checkC" />
            {k("duk.check.button")}
          </button>
        </SettingsRow>
      )}
    </Card>
  );
}
