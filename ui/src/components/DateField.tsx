import { useLayoutEffect, useRef, useState, type CSSProperties, type InputHTMLAttributes } from "react";
import { useTranslation } from "react-i18next";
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
 */
export function DateField({ value, onChange, placeholder, style, className, ...rest }: Props) {
  const { i18n } = useTranslation();
  const input = useRef<HTMLInputElement>(null);
  const [overlay, setOverlay] = useState<CSSProperties>({});

  useLayoutEffect(() => {
    if (!input.current) return;
    const computed = getComputedStyle(input.current);
    const copy: Record<string, string> = {};
    for (const key of COPIED) copy[key] = computed[key];
    setOverlay(copy as CSSProperties);
  }, [className, style]);

  const shown = formatDate(value, i18n.language);
  return (
    <span className="relative inline-block">
      <input
        {...rest}
        ref={input}
        type="date"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        className={className ? `${className} text-transparent` : "text-transparent"}
        style={style}
      />
      <span
        aria-hidden="true"
        className={`inset-0 absolute flex items-center pointer-events-none ${shown ? "text-(--text)" : "text-(--text-dim)"}`}
        // the input's own padding and font, read from it, so the day sits where its text would
        style={overlay}
      >
        {shown || (placeholder ?? datePlaceholder(i18n.language))}
      </span>
    </span>
  );
}
