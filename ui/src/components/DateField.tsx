import { useLayoutEffect, useRef, useState, type CSSProperties, type InputHTMLAttributes } from "react";
import { formatDateDots } from "../lib/format";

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

/** The native date input with its own text hidden and the day written DD.MM.YYYY over it. */
export function DateField({ value, onChange, placeholder = "zz.ll.aaaa", style, className, ...rest }: Props) {
  const input = useRef<HTMLInputElement>(null);
  const [overlay, setOverlay] = useState<CSSProperties>({});

  useLayoutEffect(() => {
    if (!input.current) return;
    const computed = getComputedStyle(input.current);
    const copy: Record<string, string> = {};
    for (const key of COPIED) copy[key] = computed[key];
    setOverlay(copy as CSSProperties);
  }, [className, style]);

  const shown = formatDateDots(value);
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
        {shown || placeholder}
      </span>
    </span>
  );
}
