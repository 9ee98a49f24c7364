import { describe, expect, it } from "vitest";
import type { EtransportDeclarationRow } from "../../lib/api/anaf";
import { buildDeclaration, initialForm, partnerInitials, previewFileName, rowChip } from "./etransportRules";

const row = (over: Partial<EtransportDeclarationRow>): EtransportDeclarationRow => ({
  id: "r",
  companyId: "c",
  uit: "U",
  indexIncarcare: "1",
  codTipOperatiune: "30",
  partnerName: "",
  vehicle: "B1",
  testMode: false,
  submittedAt: 0,
  expiresAt: 100_000,
  state: "VALID",
  refDeclarant: "",
  dataTransport: "2026-12-16",
  anafErrors: null,
  statusCheckedAt: null,
  ...over,
});

describe("e-Transport rules", () => {
  it("builds the declaration the backend reads from the form", () => {
    const f = initialForm();
    f.startCounty = "12";
    f.endCounty = "x";
    f.goods[0].greutateBruta = "1020.5";
    const d = buildDeclaration(f, { cui: "RO12345674", legalName: "Alfa SRL" });
    expect(d.codDeclarant).toBe("RO12345674");
    expect(d.transport.denumireOrgTransport).toBe("Alfa SRL");
    expect(d.transport.codOrgTransport).toBe("12345674");
    expect(d.locStart.codJudet).toBe(12);
    expect(d.locFinal.codJudet).toBeNull();
    expect(d.goods[0]).toMatchObject({ cantitate: 0, greutateBruta: 1020.5, greutateNeta: null, codScopOperatiune: "101" });
    // An organiser name the user emptied stays empty.
    expect(buildDeclaration({ ...f, orgName: "" }, { cui: "RO1", legalName: "Alfa" }).transport.denumireOrgTransport).toBe("");
  });

  it("names the preview and the partner", () => {
    expect(previewFileName("B123ABC", "2026-03-05")).toBe("etransport-B123ABC.xml");
    expect(previewFileName("", "2026-03-05")).toBe("etransport-2026-03-05.xml");
    expect(previewFileName("", "")).toBe("etransport-uit.xml");
    expect(partnerInitials("  ")).toBe("—");
    expect(partnerInitials("beta")).toBe("BE");
    expect(partnerInitials("Beta  Comerț SA")).toBe("BC");
  });

  it("shows the state, then the validity by the clock", () => {
    const now = 10_000;
    expect(rowChip(row({ state: "SUBMITTED", expiresAt: now + 90_000 }), now)).toBe("processing");
    expect(rowChip(row({ expiresAt: now + 3600 }), now)).toBe("expiring");
    expect(rowChip(row({ expiresAt: now + 86400 }), now)).toBe("valid");
    expect(rowChip(row({ expiresAt: now - 1 }), now)).toBe("expired");
    expect(rowChip(row({ state: "REJECTED" }), now)).toBe("rejected");
    expect(rowChip(row({ state: "UNCONFIRMED", expiresAt: null }), now)).toBe("unconfirmed");
  });
});
