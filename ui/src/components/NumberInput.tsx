// The one field for amounts, quantities, prices and rates. It reads the Romanian form and
// the plain form (lib/numberText), refuses at the field a text that reads two ways or not
// at all, and shows the value back in the Romanian form once the field is left; focusing it
// leaves its text alone, so select-all then typing replaces the value. It is a
// text field on purpose: a browser's number field reads "4,9752" by the browser's locale
// and hands the page something else than what was typed.

import { forwardRef, useEffect, useId, useRef, useState, type InputHTMLAttributes } from "react";
import { useTranslation } from "react-i18next";
import { formatNumberText, numberToPlain, readAmountText, readNumberText, type NumberReading } from "../lib/numberText";

export type NumberInputProps = Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "defaultValue" | "onChange" | "type" | "min" | "max" | "step"> & {
  /** Plain decimal text ("4250.50") or a number; empty or null shows an empty field. */
  value: string | number | null | undefined;
  /** Plain decimal text, "" when the field was emptied, null while the typed text is refused. */
  onChange: (value: string | null) => void;
  /** The decimals the field always shows (2 for amounts). */
  minDecimals?: number;
  allowNegative?: boolean;
  /** The most decimals the value may have (2 for a ledger amount); more is refused at the field, not rounded. */
  maxDecimals?: number;
  /** Shows the field's refusal without waiting for the field to be left (after a refused save). */
  showError?: boolean;
  /**
   * A sum of lei: at most two decimals, so a dot before three digits ("4.325") can only group
   * thousands and is read so instead of being refused as two-way.
   */
  amount?: boolean;
  /** The field marks a refused text but leaves the message to its form (which says it in its own words). */
  quiet?: boolean;
};

/** Two plain decimal texts that name the same number ("4250.5" and "4250.50"). */
function samePlain(a: string, b: string): boolean {
  const norm = (v: string) => {
    const [whole, fraction = ""] = v.replace(/^-/, "").split(".");
    const text = `${whole.replace(/^0+(?=\d)/, "")}.${fraction.replace(/0+$/, "")}`.replace(/\.$/, "");
    return text === "0" ? "0" : `${v.startsWith("-") ? "-" : ""}${text}`;
  };
  return norm(a) === norm(b);
}

function plainOf(value: string | number | null | undefined): string | null {
  if (value === null || value === undefined) return null;
  if (typeof value === "number" && !Number.isFinite(value)) return null;
  const text = typeof value === "number" ? numberToPlain(value) : value.trim();
  return /^-?\d*(\.\d*)?$/.test(text) ? text : null;
}

export const NumberInput = forwardRef<HTMLInputElement, NumberInputProps>(function NumberInput(
  { value, onChange, minDecimals = 0, allowNegative = true, maxDecimals: maxDecimalsProp, showError = false, amount = false, quiet = false, className, onFocus, onBlur, ...rest },
  ref,
) {
  const maxDecimals = maxDecimalsProp ?? (amount ? 2 : undefined);
  const read = (typed: string): NumberReading => (amount ? readAmountText(typed) : readNumberText(typed));
  const { t } = useTranslation();
  const messageId = useId();
  const shown = (plain: string | null, grouped: boolean) => (plain === null ? "" : formatNumberText(plain, { minDecimals, grouped }));
  const [text, setText] = useState(() => shown(plainOf(value), true));
  const focused = useRef(false);
  const [reveal, setReveal] = useState(false);
  const textRef = useRef(text);
  textRef.current = text;

  const judge = (reading: NumberReading): string => {
    if (reading.kind === "ambiguous") return t("shared.numberInput.ambiguous", { typed: textRef.current.trim(), thousands: reading.thousands, decimal: reading.decimal });
    if (reading.kind === "invalid") return t("shared.numberInput.invalid");
    if (reading.kind === "ok" && !allowNegative && reading.value.startsWith("-")) return t("shared.numberInput.negative");
    if (reading.kind === "ok" && maxDecimals !== undefined && (reading.value.split(".")[1] ?? "").length > maxDecimals)
      return t("shared.numberInput.tooManyDecimals", { max: maxDecimals });
    return "";
  };
  const problem = judge(read(text));

  // A value set from outside (a product picked, a record loaded) replaces the text. While
  // the field has the focus its text is the user's; a refused value (null, NaN) keeps it.
  useEffect(() => {
    if (focused.current) return;
    const plain = plainOf(value);
    if (plain === null) return;
    const reading = read(textRef.current);
    const same = plain === "" ? reading.kind === "empty" : reading.kind === "ok" && samePlain(reading.value, plain);
    if (same) return;
    setReveal(false);
    setText(shown(plain, true));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value, minDecimals]);

  const refused = problem !== "";
  const visible = refused && (reveal || showError) && !quiet;
  const flagged = visible || (quiet && refused && (reveal || showError)) || rest["aria-invalid"] === true;
  return (
    <span className="relative block w-full">
      <input
        {...rest}
        ref={ref}
        type="text"
        inputMode="decimal"
        autoComplete="off"
        className={`${className ?? "input"} ${flagged ? "border-(--danger)" : ""}`}
        value={text}
        aria-invalid={flagged || undefined}
        aria-describedby={visible ? messageId : rest["aria-describedby"]}
        data-refused={refused || undefined}
        onFocus={(event) => {
          // The text stays as shown: rewriting it here would undo a select-all and move the caret.
          focused.current = true;
          onFocus?.(event);
        }}
        onChange={(event) => {
          const next = event.target.value;
          setText(next);
          textRef.current = next;
          const reading = read(next);
          if (reading.kind === "empty") onChange("");
          else if (reading.kind === "ok" && judge(reading) === "") onChange(reading.value);
          else onChange(null);
        }}
        onBlur={(event) => {
          focused.current = false;
          const reading = read(text);
          if (reading.kind === "ok" && judge(reading) === "") setText(formatNumberText(reading.value, { minDecimals, grouped: true }));
          // An emptied field that the form reads as a value (0, a default) shows that value.
          else if (reading.kind === "empty" && (plainOf(value) ?? "") !== "") setText(shown(plainOf(value), true));
          setReveal(true);
          onBlur?.(event);
        }}
      />
      {visible && (
        <span
          id={messageId}
          role="alert"
          data-testid="number-error"
          className="absolute left-0 top-full z-20 mt-0.5 w-max max-w-[280px] rounded-[6px] border border-(--danger) bg-(--bg-card) px-2 py-1 text-[12px] leading-snug text-(--danger) shadow-md whitespace-normal"
        >
          {problem}
        </span>
      )}
    </span>
  );
});
