// The dialog that settles an advance against a final invoice, issued or received: the choice
// of the partner's advance, its base (proposed from the advance, read in the Romanian form or
// refused at the field) and the confirmation. Each side gives its advances and its command.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { CancelButton, Modal } from "./kit";
import { readBaseField, roMoney } from "../lib/advanceAmounts";

export type SettlementCandidate = { id: string; number: string; base: string; total: string };

export function SettlementDialog(props: {
  /** The texts' group: advances.detail.<texts>.… */
  texts: "regularizeModal" | "regularizeReceivedModal";
  invoiceNumber: string;
  testIds: { dialog: string; select: string; base: string; go: string };
  candidates: readonly SettlementCandidate[];
  loaded: boolean;
  /** The hint under the choice when there are advances to choose (the received side's). */
  choiceHint?: boolean;
  pending: boolean;
  onSave: (choice: { advanceId: string; base: string }) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const k = (key: string) => t(`advances.detail.${props.texts}.${key}`);
  // The close label and the base's refusal are the same on both sides.
  const shared = (key: string) => t(`advances.detail.regularizeModal.${key}`);
  const [advanceId, setAdvanceId] = useState("");
  const [base, setBase] = useState("");
  const [baseError, setBaseError] = useState(false);
  const none = props.loaded && props.candidates.length === 0;

  const submit = () => {
    // A base that is no number is shown at the field and nothing is sent.
    if (readBaseField(base) === null) {
      setBaseError(true);
      return;
    }
    props.onSave({ advanceId, base });
  };

  return (
    <Modal
      title={k("title")}
      label={k("title")}
      subtitle={`${props.invoiceNumber} · ${k("sub")}`}
      closeLabel={shared("close")}
      testId={props.testIds.dialog}
      width={480}
      busy={props.pending}
      onClose={props.onClose}
    >
      <label className="field">
        <span>
          {k("advanceLabel")} <span className="text-(--danger)">*</span>
        </span>
        <select
          className="input"
          value={advanceId}
          data-testid={props.testIds.select}
          onChange={(e) => {
            const next = props.candidates.find((c) => c.id === e.target.value);
            setAdvanceId(e.target.value);
            // Proposed as the field reads it back: "2.000,00", not the stored "2000".
            setBase(next ? roMoney(next.base) : "");
            setBaseError(false);
          }}
        >
          <option value="">{k("advancePlaceholder")}</option>
          {props.candidates.map((c) => (
            <option key={c.id} value={c.id}>
              {c.number} · {roMoney(c.total)}
            </option>
          ))}
        </select>
        {none ? <small className="text-(--text-dim)">{k("noAdvances")}</small> : props.choiceHint && <small className="text-(--text-dim)">{k("hint")}</small>}
      </label>
      <label className="field">
        <span>{k("amountLabel")}</span>
        <input
          className={`input text-right ${baseError ? "border-(--danger)" : ""}`}
          inputMode="decimal"
          value={base}
          aria-invalid={baseError}
          placeholder={k("amountPlaceholder")}
          data-testid={props.testIds.base}
          onChange={(e) => {
            setBase(e.target.value);
            setBaseError(false);
          }}
        />
        {baseError ? (
          <small role="alert" className="text-(--danger)">
            {shared("amountInvalid")}
          </small>
        ) : (
          <small className="text-(--text-dim)">{k("amountHint")}</small>
        )}
      </label>
      <div className="gap-2 flex items-center flex-wrap">
        <span className="flex-1 text-[12px] text-(--text-dim)">{k("footNote")}</span>
        <CancelButton>{k("cancel")}</CancelButton>
        <button type="button" className="btn primary" disabled={advanceId === "" || props.pending} onClick={submit} data-testid={props.testIds.go}>
          {props.pending ? k("pending") : k("confirm")}
        </button>
      </div>
    </Modal>
  );
}
