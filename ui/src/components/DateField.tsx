import { useLayoutEffect, useRef, useState, type CSSProperties, type InputHTMLAttributes, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { nextDigits, typedDay, typedMask } from "../lib/dayTyping";
import { focusNext } from "../lib/focusOrder";
import { datePlaceholder, formatDate } from "../lib/format";

type Props = Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "value" | "onChange"> & {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
};

const COPIED = [
  "paddingLeft",
  "paddingRight",
  "fontFamily",
  "fontSize",
  "fontWeight",
  "fontStyle",
  "letterSpacing",
  "textAlign",
] as const;

/**
 * The native date input with its own text hidden and the day written over it as every screen
 * writes a day (DD.MM.YYYY in Romanian), whatever form the browser's own locale would use.
 * Typed digits are read day first (01122026 is 1 December 2026) by the field itself, not by
 * the browser's segments, which follow its locale (MM/DD in English); the picker stays the
 * browser's. Tab leaves the field as it leaves any other, instead of walking its segments.
 */
export function DateField({ value, onChange, placeholder, style, className, onKeyDown, onBlur, ...rest }: Props) {
  const { i18n } = useTranslation();
  const input = useRef<HTMLInputElement>(null);
  const [overlay, setOverlay] = useState<CSSProperties>({});
  // The digits typed since the field last held a whole day; null when none are pending.
  const [digits, setDigits] = useState<string | null>(null);

  useLayoutEffect(() => {
    if (!input.current) return;
    const computed = getComputedStyle(input.current);
    const copy: Record<string, string> = {};
    for (const key of COPIED) copy[key] = computed[key];
    setOverlay(copy as CSSProperties);
  }, [className, style]);

  const keyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    onKeyDown?.(event);
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === "Tab") {
      if (focusNext(event.currentTarget, event.shiftKey)) event.preventDefault();
      setDigits(null);
      return;
    }
    if (event.key === "Delete" && digits === null) {
      event.preventDefault();
      onChange("");
      return;
    }
    if (event.key === "Backspace" && digits === null) {
      event.preventDefault();
      if (value !== "") onChange("");
      return;
    }
    const next = nextDigits(digits ?? "", event.key);
    if (next === null) return;
    event.preventDefault();
    const day = next.length === 8 ? typedDay(next) : null;
    if (day) {
      setDigits(null);
      onChange(day);
    } else {
      setDigits(next);
    }
  };

  const pending = digits !== null && digits !== "";
  const refused = pending && digits.length === 8;
  const shown = pending ? typedMask(digits, i18n.language) : formatDate(value, i18n.language);
  return (
    <span className="relative inline-block">
      <input
        {...rest}
        ref={input}
        type="date"
        value={value}
        onChange={(event) => {
          setDigits(null);
          onChange(event.target.value);
        }}
        onKeyDown={keyDown}
        onBlur={(event) => {
          // A day typed only in part is dropped: the field keeps the day it had.
          setDigits(null);
          onBlur?.(event);
        }}
        aria-invalid={refused || rest["aria-invalid"] || undefined}
        className={`${className ?? ""} text-transparent ${refused ? "border-(--danger)" : ""}`.trim()}
        style={style}
      />
      <span
        aria-hidden="true"
        className={`inset-0 absolute flex items-center pointer-events-none ${shown ? (refused ? "text-(--danger)" : "text-(--text)") : "text-(--text-dim)"}`}
        // the input's own padding and font, read from it, so the day sits where its text would
        style={overlay}
      >
        {shown || (placeholder ?? datePlaceholder(i18n.language))}
      </span>
    </span>
  );
}
