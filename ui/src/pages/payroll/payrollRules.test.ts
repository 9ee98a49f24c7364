import { describe, expect, it, test } from "vitest";
import type { Employee, PayrollConstants } from "../../lib/api/payroll";
import { createInput, d112FileName, dateRange, draftOf, emptyDraft, employeeChips, hoursPerDay, leaveInput, leaveProblem, emptyLeave, isCaen, matchesSearch, pontajFields, reusedConstantLines, reusedConstantsQuestion, updateInput } from "./payrollRules";

const employee: Employee = {
  id: "e1",
  companyId: "c1",
  cnp: "1800101221144",
  fullName: "Maria Popescu",
  grossSalary: "4500.50",
  personalDeduction: "0",
  deducereSuplimentaraCopii: "0",
  employmentDate: "2025-01-15",
  contractEndDate: "2026-12-31",
  active: true,
  tipAsigurat: "1",
  pensionar: false,
  tipContract: "P4",
  oreNorma: 4,
  exceptieCasMin: "",
  sediuCif: "",
  beneficiarSumaNetaxabila: false,
  functia: "",
  codCor: "",
  createdAt: 0,
  updatedAt: 0,
  persoaneIntretinere: null,
};

test("a cleared date of an existing employee is sent as empty text, so the backend clears it", () => {
  const d = { ...draftOf(employee), contractEndDate: "", persoaneIntretinere: "2" };
  const input = updateInput(d, employee);
  expect(input.contractEndDate).toBe("");
  expect(input.employmentDate).toBe("2025-01-15");
  expect(input.persoaneIntretinere).toBe(2);
  // A date that was never set and stays empty is not sent at all.
  const none = updateInput(draftOf({ ...employee, employmentDate: null }), { ...employee, employmentDate: null });
  expect("employmentDate" in none).toBe(false);
});

test("a new employee leaves out empty dates and has no one in care unless told; hours fall back to 8", () => {
  const input = createInput("c1", { ...emptyDraft(), fullName: "Ion", grossSalary: "4050", oreNorma: "0" });
  expect(input).toMatchObject({ companyId: "c1", fullName: "Ion", grossSalary: "4050", personalDeduction: "0", oreNorma: 8, persoaneIntretinere: 0 });
  expect("employmentDate" in input).toBe(false);
  expect(draftOf(employee).persoaneIntretinere).toBe("0");
  expect(hoursPerDay("")).toBe(8);
  expect(hoursPerDay("6")).toBe(6);
});

test("the chips say the contract, the minimum base of part time and the dependants", () => {
  expect(employeeChips(employee).map((c) => c.key)).toEqual(["payroll.emp.chips.contractHours", "payroll.emp.chips.minBase"]);
  const keys = employeeChips({ ...employee, exceptieCasMin: "ucenic", persoaneIntretinere: 1, active: false }).map((c) => c.key);
  expect(keys).toEqual(["payroll.emp.chips.contractHours", "payroll.emp.chips.exc.ucenic", "payroll.emp.chips.dependents", "payroll.emp.chips.inactive"]);
});

test("search by name or CNP, certificate ranges, maternal risk code and timesheet day counts", () => {
  expect(matchesSearch(employee, " popes")).toBe(true);
  expect(matchesSearch(employee, "221144")).toBe(true);
  expect(matchesSearch(employee, "ion")).toBe(false);
  expect(dateRange("2026-03-10", "2026-03-14")).toBe("10.03.2026 – 14.03.2026");
  expect(dateRange("2026-02-28", "2026-03-03")).toBe("28.02.2026 – 03.03.2026");
  expect(dateRange("2025-12-30", "2026-01-02")).toBe("30.12.2025 – 02.01.2026");
  const leave = leaveInput("c1", "2026-03", { ...emptyLeave(), employeeId: "e1", codIndemnizatie: "15", codBoala: "A09", zileAngajator: "5", procent: "" });
  expect(leave).toMatchObject({ codBoala: "RM", zileAngajator: 5, zileFnuass: 0, bazaCalcul: "0", locPrescriere: 1 });
  expect("procent" in leave).toBe(false);
  expect(pontajFields({ workedDays: "", overtimeHours: "", nightHours: "1.5", absenceDays: "2", leaveDays: "0", notes: "x" })).toEqual({
    workedDays: 0,
    overtimeHours: "0",
    nightHours: "1.5",
    absenceDays: 2,
    leaveDays: 0,
    notes: "x",
  });
});

test("the D112 dialog's CAEN check and suggested file name", () => {
  for (const ok of ["6201", " 6201 "]) expect(isCaen(ok)).toBe(true);
  for (const bad of ["62 01", "620", "62011", "62a1", ""]) expect(isCaen(bad)).toBe(false);
  expect(d112FileName(2026, 7)).toBe("d112-2026-07.xml");
  expect(d112FileName(2026, 12)).toBe("d112-2026-12.xml");
});

describe("salary constants reused past the table", () => {
  // January 2027 as the backend answers it: the figures of 2026-07 to 2026-12.
  const january2027: PayrollConstants = {
    period: "2027-01",
    minWage: "4325.00",
    carveOut: "200.00",
    carveOutCeiling: "4600.00",
    casPercent: "25",
    cassPercent: "10",
    incomeTaxPercent: "10",
    camPercent: "2.25",
    fromPeriod: "2026-07",
    untilPeriod: "2026-12",
    reused: true,
    warnings: ["Salariul minim brut: 4.325 lei (2026 sem. II); actualizați cu noul salariu minim.", "Suma neimpozabilă pentru salariul minim: 200 lei, pentru un brut de cel mult 4.600 lei (2026 sem. II)."],
  };
  const own: PayrollConstants = { ...january2027, period: "2026-12", reused: false, warnings: [] };

  it("lists the reused figures, and none for a month of its own", () => {
    expect(reusedConstantLines(january2027)).toEqual(january2027.warnings);
    expect(reusedConstantLines(own)).toEqual([]);
    expect(reusedConstantLines(undefined)).toEqual([]);
  });

  it("asks before a D112 of reused figures, naming each", () => {
    expect(reusedConstantsQuestion(january2027, "D112 pentru ianuarie 2027 se calculează cu cifre reutilizate:", "Exportați?")).toBe(
      "D112 pentru ianuarie 2027 se calculează cu cifre reutilizate:\n" +
        "• Salariul minim brut: 4.325 lei (2026 sem. II); actualizați cu noul salariu minim.\n" +
        "• Suma neimpozabilă pentru salariul minim: 200 lei, pentru un brut de cel mult 4.600 lei (2026 sem. II).\n" +
        "Exportați?",
    );
    expect(reusedConstantsQuestion(own, "intro", "ask")).toBeNull();
    expect(reusedConstantsQuestion(null, "intro", "ask")).toBeNull();
  });
});

// A day count the field could not read holds "x": sent, it went as 0 days (and a percentage as
// none), so the certificate was stored with figures nobody typed. The form refuses it first.
test.each([
  [{ zileAngajator: "5", zileFnuass: "0", zileBaza: "", procent: "75" }, null],
  [{ zileAngajator: "", zileFnuass: "", zileBaza: "", procent: "" }, null],
  [{ zileAngajator: "x", zileFnuass: "0", zileBaza: "", procent: "" }, "payroll.cmModal.daysInvalid"],
  [{ zileAngajator: "5", zileFnuass: "2.5", zileBaza: "", procent: "" }, "payroll.cmModal.daysInvalid"],
  [{ zileAngajator: "5", zileFnuass: "0", zileBaza: "x", procent: "" }, "payroll.cmModal.daysInvalid"],
  [{ zileAngajator: "5", zileFnuass: "0", zileBaza: "", procent: "x" }, "payroll.cmModal.percentInvalid"],
])("the certificate's form takes %o: %s", (fields, problem) => {
  expect(leaveProblem({ ...emptyLeave(), employeeId: "e1", ...fields })).toBe(problem);
});
