import { describe, expect, it } from "vitest";
import { checkPdfBytes, PDF_INVALID_SIGNATURE, PDF_INVALID_SIZE, PDF_MAX_BYTES } from "./pdfFile";

const bytes = (s: string) => new TextEncoder().encode(s);

describe("checkPdfBytes", () => {
  it.each([
    ["empty", new Uint8Array(0), PDF_INVALID_SIZE],
    ["too large", new Uint8Array(PDF_MAX_BYTES + 1), PDF_INVALID_SIZE],
    ["not a PDF", bytes("<html>"), PDF_INVALID_SIGNATURE],
    ["three bytes", bytes("%PD"), PDF_INVALID_SIGNATURE],
  ])("refuses %s", (_name, input, message) => {
    expect(() => checkPdfBytes(input)).toThrow(message);
  });

  it("accepts a PDF header", () => {
    expect(() => checkPdfBytes(bytes("%PDF-1.5\n"))).not.toThrow();
  });
});
